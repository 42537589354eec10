#include "utils/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace kelvaro {

namespace {
std::atomic<bool> writesFail{false};
} // namespace

void testing::setAtomicWritesFail(bool fail) {
    writesFail = fail;
}

bool syncDirectory(const QString& dirPath) {
    const int fd = ::open(QFile::encodeName(dirPath).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

QString writeFileAtomically(const QString& path, const QByteArray& data) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("Cannot create folder %1").arg(info.absolutePath());
    }
    // QSaveFile writes a temporary file and fsyncs it before renaming it into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (writesFail) {
        file.cancelWriting();
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    if (!syncDirectory(info.absolutePath())) {
        return QStringLiteral("Cannot sync folder %1").arg(info.absolutePath());
    }
    return {};
}

QString copyFileAtomically(const QString& source, const QString& path) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        return input.errorString();
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("Cannot create folder %1").arg(info.absolutePath());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (writesFail) {
        file.cancelWriting();
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    }
    QByteArray stretch(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = input.read(stretch.data(), stretch.size());
        if (read < 0) {
            const QString error = input.errorString();
            file.cancelWriting();
            return error;
        }
        if (read == 0) {
            break;
        }
        if (file.write(stretch.constData(), read) != read) {
            const QString error = file.errorString();
            file.cancelWriting();
            return error;
        }
    }
    if (!file.commit()) {
        return file.errorString();
    }
    if (!syncDirectory(info.absolutePath())) {
        return QStringLiteral("Cannot sync folder %1").arg(info.absolutePath());
    }
    return {};
}

} // namespace kelvaro
