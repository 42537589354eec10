/*
 * Keeps the on-disk copy of the database as an ordinary SQLite file under the root directory, and
 * tracks whether it still mirrors the open in-memory database. The m_generation and m_diverged
 * pair carries that state. load and writeImage set the generation, and a failed write sets the
 * diverged flag. applyChangeset, readImage and copyImage refuse to act unless the generation
 * matches and the flag is clear. The connection to the file opens lazily, and is closed before
 * each whole-file operation so that no open handle holds the file while it is replaced or deleted.
 */
#include "db/BlobStore.h"

#include "db/DbError.h"
#include "utils/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace kelvaro::db {

ImageBuffer::~ImageBuffer() {
    // The buffer comes from sqlite3_serialize, so it is freed with the engine's allocator. After
    // release() this frees null, which does nothing.
    sqlite3_free(data);
}

// Hands ownership to the caller, who must then free the buffer with the engine's allocator or pass
// it on.
unsigned char* ImageBuffer::release() {
    unsigned char* out = data;
    data = nullptr;
    return out;
}

BlobStore::BlobStore(QString rootDir)
    : m_root(std::move(rootDir)) {}

BlobStore::~BlobStore() {
    closeFile();
}

QString BlobStore::imagePath() const {
    return QDir(m_root).filePath(QStringLiteral("database/db"));
}

void BlobStore::openFile() {
    if (m_file != nullptr) {
        return;
    }
    const QByteArray path = QFile::encodeName(imagePath());
    sqlite3* raw = nullptr;
    // The file is opened read-write without create, so a missing file is an error rather than a
    // new empty database.
    const int rc = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // The message is read before the close, which discards the handle.
        const QString error = QString::fromUtf8(sqlite3_errmsg(raw));
        sqlite3_close_v2(raw);
        throw DbError(error);
    }
    m_file = raw;
    // Reading once makes the engine roll back a transaction that a crash left half-done.
    char* message = nullptr;
    // FULL synchronous makes each committed changeset reach the disk before the apply returns.
    if (sqlite3_exec(m_file, "PRAGMA synchronous = FULL; SELECT count(*) FROM sqlite_schema;",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        const QString error = QString::fromUtf8(message);
        sqlite3_free(message);
        closeFile();
        throw DbError(error);
    }
}

void BlobStore::closeFile() {
    if (m_file != nullptr) {
        sqlite3_close_v2(m_file);
        m_file = nullptr;
    }
}

std::shared_ptr<ImageBuffer> BlobStore::load(quint64 generation) {
    closeFile();
    // The new generation is taken and divergence cleared before anything can fail. A missing file
    // returns null with the new generation already in place.
    m_generation = generation;
    m_diverged = false;
    if (!QFileInfo::exists(imagePath())) {
        return nullptr;
    }
    openFile();
    sqlite3_int64 size = 0;
    // Flag 0 asks the engine for a copy in a fresh allocation, which ImageBuffer then owns.
    unsigned char* data = sqlite3_serialize(m_file, "main", &size, 0);
    if (data == nullptr) {
        throw DbError(QStringLiteral("Cannot read the stored database: %1")
                          .arg(QString::fromUtf8(sqlite3_errmsg(m_file))));
    }
    return std::make_shared<ImageBuffer>(data, size);
}

namespace {

int abortOnConflict(void*, int, sqlite3_changeset_iter*) {
    // Aborting on any conflict makes the whole apply fail and roll back, so the file never takes
    // part of a save.
    return SQLITE_CHANGESET_ABORT;
}

} // namespace

void BlobStore::applyChangeset(const QByteArray& changeset, quint64 generation) {
    if (generation != m_generation) {
        throw DbError(QStringLiteral("Save skipped: the database was replaced"));
    }
    if (m_diverged) {
        throw DbError(QStringLiteral("Save skipped: an earlier save failed"));
    }
    // An empty changeset changes nothing and returns before any file is opened.
    if (changeset.isEmpty()) {
        return;
    }
    try {
        openFile();
    } catch (const DbError&) {
        // A failure to open also marks the store diverged, because this save's changes then never
        // reach the file.
        m_diverged = true;
        throw;
    }
    const int rc = sqlite3changeset_apply(m_file, int(changeset.size()),
                                          const_cast<char*>(changeset.constData()), nullptr,
                                          abortOnConflict, nullptr);
    if (rc != SQLITE_OK) {
        m_diverged = true;
        // A failed write (a full disk) can make the engine roll the transaction back itself;
        // the apply's clean-up then fails as well and leaves its own message ("no such
        // savepoint") on the connection. The result code names the cause.
        const bool sameCause = (sqlite3_errcode(m_file) & 0xff) == (rc & 0xff);
        const QString error =
            QString::fromUtf8(sameCause ? sqlite3_errmsg(m_file) : sqlite3_errstr(rc));
        closeFile();
        throw DbError(error);
    }
}

void BlobStore::writeImage(const QByteArray& image, quint64 generation) {
    closeFile();
    const QString path = imagePath();
    const QString journal = path + QStringLiteral("-journal");
    // Only a journal that has its database file beside it is settled here; a journal with no
    // database file is left as it is.
    if (QFileInfo::exists(journal) && QFileInfo::exists(path)) {
        // A leftover journal would be replayed onto the new image at the next open: let the
        // engine settle it against the file it belongs to first.
        openFile();
        closeFile();
        // Opening may already have removed the journal, hence the second existence check.
        if (QFileInfo::exists(journal) && !QFile::remove(journal)) {
            throw DbError(QStringLiteral("Cannot clear the journal of the stored database"));
        }
    }
    const QString error = writeFileAtomically(path, image);
    // After a failed write the file can no longer be taken to match, so changesets are refused
    // until a whole image is written again.
    if (!error.isEmpty()) {
        m_diverged = true;
        throw DbError(error);
    }
    m_diverged = false;
    m_generation = generation;
}

QByteArray BlobStore::readImage(quint64 generation) const {
    // Both checks make a stale read fail rather than return the bytes of another database.
    if (generation != m_generation || m_diverged) {
        throw DbError(QStringLiteral("The stored image is not current"));
    }
    QFile file(imagePath());
    if (!file.open(QIODevice::ReadOnly)) {
        throw DbError(file.errorString());
    }
    QByteArray image = file.readAll();
    // readAll returns what it got even after a read error, so the device's error is checked
    // afterwards.
    if (file.error() != QFileDevice::NoError) {
        throw DbError(file.errorString());
    }
    return image;
}

void BlobStore::copyImage(const QString& path, quint64 generation) const {
    if (generation != m_generation || m_diverged) {
        throw DbError(QStringLiteral("The stored image is not current"));
    }
    const QString error = copyFileAtomically(imagePath(), path);
    if (!error.isEmpty()) {
        throw DbError(error);
    }
}

void BlobStore::removeAll() {
    closeFile();
    QDir root(m_root);
    if (root.exists() && !root.removeRecursively()) {
        throw DbError(QStringLiteral("Cannot delete %1").arg(m_root));
    }
    // The generation is left unchanged. The next load finds no file and returns null.
    m_diverged = false;
}

} // namespace kelvaro::db
