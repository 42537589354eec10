#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct sqlite3;

namespace kelvaro::db {

// A database image held in an engine-allocated buffer, handed to Database::adoptImage without
// a copy.
struct ImageBuffer {
    ImageBuffer(unsigned char* data, qint64 size)
        : data(data)
        , size(size) {}
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer&) = delete;
    ImageBuffer& operator=(const ImageBuffer&) = delete;
    unsigned char* release();

    unsigned char* data = nullptr;
    qint64 size = 0;
};

// The durable side of the database: the stored image, an ordinary SQLite database file at
// <root>/database/db. Small changes arrive as changesets and are applied to that file in one
// engine transaction (crash-safe through the engine's rollback journal); whole images replace
// it by temporary file and rename. Used only from the single background save thread.
class BlobStore {
public:
    explicit BlobStore(QString rootDir);
    ~BlobStore();
    BlobStore(const BlobStore&) = delete;
    BlobStore& operator=(const BlobStore&) = delete;

    QString rootDir() const { return m_root; }
    QString imagePath() const;

    // The stored image, or null when none is stored. Rolls back a write a crash interrupted.
    // `generation` names the open database the loaded image becomes.
    std::shared_ptr<ImageBuffer> load(quint64 generation);

    // Applies the changes of one save. Fails when the stored image no longer mirrors the open
    // database (an earlier save failed or the database was replaced); the caller then saves a
    // whole image.
    void applyChangeset(const QByteArray& changeset, quint64 generation);

    // Replaces the stored image; `generation` names the open database it belongs to.
    void writeImage(const QByteArray& image, quint64 generation);

    // The stored bytes, when they mirror the open database of `generation`.
    QByteArray readImage(quint64 generation) const;
    // Copies the stored bytes to `path` as writeFileAtomically writes, a stretch at a time,
    // when they mirror the open database of `generation`.
    void copyImage(const QString& path, quint64 generation) const;

    // Deletes the whole store.
    void removeAll();

private:
    void openFile();
    void closeFile();

    QString m_root;
    sqlite3* m_file = nullptr;
    bool m_diverged = false;
    quint64 m_generation = 0;
};

} // namespace kelvaro::db
