/*
 * Replaces files so that a crash leaves either the old content or the new. Both public writers
 * fill content inside one shared frame: it creates the folder, writes through QSaveFile, commits,
 * then fsyncs the folder. Each writer returns an empty string on success or an error text. A
 * process-wide atomic flag lets tests make every write fail once its temporary file is open.
 */
#include "utils/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace kelvaro {

namespace {
// Atomic because a test thread sets it while writer threads read it.
std::atomic<bool> writesFail{false};
} // namespace

void testing::setAtomicWritesFail(bool fail) {
    writesFail = fail;
}

bool syncDirectory(const QString& dirPath) {
    // O_DIRECTORY makes open fail unless the path is a folder; the descriptor exists only for
    // fsync.
    const int fd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

// The frame both writers share: the folder, a temporary file fsynced and renamed into place by
// QSaveFile, then the folder synced. `fill` writes the content and returns an error text.
QString replaceAtomically(const QString& path, const std::function<QString(QSaveFile&)>& fill) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("Cannot create folder %1").arg(info.absolutePath());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // Checked after open, so a temporary file exists; cancelWriting discards it and the target
    // keeps its content.
    if (writesFail) {
        file.cancelWriting();
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
    if (const QString error = fill(file); !error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    // Only a successful commit puts the new content at path.
    if (!file.commit()) {
        return file.errorString();
    }
    // Without this sync the rename itself could be lost on power failure, even though the data was
    // flushed.
    if (!syncDirectory(info.absolutePath())) {
        return QStringLiteral("Cannot sync folder %1").arg(info.absolutePath());
    }
    return {};
}

} // namespace

QString writeFileAtomically(const QString& path, const QByteArray& data) {
    return replaceAtomically(path, [&data](QSaveFile& file) {
        // A short write counts as a failure, so a partial temporary is cancelled instead of
        // committed.
        return file.write(data) == data.size() ? QString() : file.errorString();
    });
}

QString copyFileAtomically(const QString& source, const QString& path) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return input.errorString();
    }
    return replaceAtomically(path, [&input](QSaveFile& file) {
        // Reads in pieces of 1 << 20 = 1 048 576 bytes. Uninitialized skips zeroing, since only
        // the bytes each read fills are written.
        QByteArray stretch(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 read = input.read(stretch.data(), stretch.size());
            if (read < 0) {
                return input.errorString();
            }
            // Zero bytes read marks the end of the source, and the empty error text tells the
            // frame to commit.
            if (read == 0) {
                return QString();
            }
            if (file.write(stretch.constData(), read) != read) {
                return file.errorString();
            }
        }
    });
}

} // namespace kelvaro
