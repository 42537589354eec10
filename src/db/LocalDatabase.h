#pragma once

#include "db/Database.h"

#include "db/SearchIndex.h"
#include "records/Progress.h"
#include <QDateTime>

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

struct sqlite3_session;

namespace kelvaro {
class SettingsStore;
}

namespace kelvaro::db {

class BlobStore;

// The one open database of the program and its persistence. The database lives in memory;
// each save captures what changed since the previous one (a changeset, a few kilobytes) and a
// background thread applies it to the stored image, so the interface thread never touches the
// disk and the cost of a save does not grow with the size of the database. Saves reach the
// disk in the order they were started; whole images are written only after migrations, an
// import or a failed save.
class LocalDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr auto PendingSaveKey = "kelvaro-db-backup-pending";
    static constexpr auto QueryCacheKey = "kelvaro-query-cache";
    static constexpr int AutoSaveIntervalMs = 30000;

    // `storeRoot` is the blob store's folder ("kelvaro-local-db" in the data folder).
    LocalDatabase(SettingsStore* settings, QString storeRoot, QObject* parent = nullptr);
    ~LocalDatabase() override;

    static QString defaultStoreRoot();
    // "kelvaro-backup-YYYY-MM-DD.<extension>" with the UTC date of `now`.
    static QString backupFileName(const QString& extension,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc());

    QFuture<void> initDatabase();
    Database& getDatabase();
    // Open once the start-up (migrations and their first save included) has finished.
    bool isOpen() const { return m_db != nullptr && !m_opening; }

    // Resolves once everything changed so far is durably stored.
    QFuture<void> persistDatabase();
    void markDirty();
    bool isDirty() const { return m_dirtySequence != m_savedSequence; }

    // Starts the save of a write that has committed. The write is done whatever the disk does:
    // a failed save is a state of the whole program (saveFailure(), saveStateChanged()) and is
    // retried on a back-off, so no caller ever repeats a write because its save failed.
    void saveCommitted();
    // Resolves once every save started so far has finished (failed or not).
    QFuture<void> whenSaved() const;
    // The reason of the last save's failure, empty while saves succeed.
    QString saveFailure() const { return m_saveFailure; }
    // A save now, for the user's "retry": the back-off starts over.
    void retrySave();
    // Milliseconds until the next automatic retry after `failures` failed saves in a row.
    static int retryDelayMs(int failures);

    QFuture<void> resetDatabase();

    QByteArray exportDatabase() const;
    // The backup operations read the stored image on the save thread, after every earlier
    // save, so the interface thread never copies the whole database for them.
    // `progress`, when given, is advanced by the worker as the operation goes.
    QFuture<void> downloadDatabase(const QString& filePath, ProgressPtr progress = {});
    // Runs an import's checks on the file (an SQLite database, intact, no triggers or views, one
    // that migrates) off the interface thread, replacing nothing: a screen asks the user to
    // replace the data only for a file that can be imported.
    QFuture<void> checkImport(const QString& filePath) const;
    QFuture<void> importDatabase(const QString& filePath, ProgressPtr progress = {});
    QFuture<QByteArray> exportDatabaseAsJSON(ProgressPtr progress = {});
    QFuture<void> downloadDatabaseAsJSON(const QString& filePath, ProgressPtr progress = {});

    // The close-time save: starts a last save without waiting for it.
    void saveBeforeClose();
    // Blocks until the started saves have reached the disk, at most `msecs`.
    bool waitForPendingSaves(int msecs = 10000);

    // The typed searches' index of the open database (db/SearchIndex.h), built a few
    // milliseconds at a time once the database is open; null when the engine cannot keep one.
    const SearchIndex* searchIndex() const { return m_search.get(); }
    // Whether every table's index is built, so no search scans any more.
    bool isSearchIndexed() const;

    void setAutoSaveInterval(int msecs);
    QString storeRoot() const;

signals:
    // A save failed, or the first save after failures succeeded.
    void saveStateChanged();
    // The open database was replaced (an import) or deleted (a reset): results read from the
    // previous one are no longer true.
    void replaced();

private:
    template <typename T, typename Fn>
    QFuture<T> enqueue(Fn&& task);
    void startSession();
    void endSession();
    QByteArray takeChangeset();
    void startAutoSave();
    QFuture<QByteArray> snapshotImage();
    void saveFailed(const QString& reason);
    void saveSucceeded();
    void startSearchIndex();
    void buildSearchIndex();

    SettingsStore* m_settings;
    std::shared_ptr<BlobStore> m_store;
    QThreadPool m_io;
    QTimer m_autoSave;
    QTimer m_retry;
    int m_failures = 0;
    QString m_saveFailure;
    QFuture<void> m_lastSave;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<SearchIndex> m_search; // refers to m_db: declared after it, gone before it
    QTimer m_searchBuild;
    int m_searchRows = 500;
    sqlite3_session* m_session = nullptr;
    std::optional<QFuture<void>> m_opening;
    bool m_engineLoaded = false;
    bool m_needFullImage = false;
    quint64 m_generation = 0;
    qint64 m_schemaCookie = -1;
    quint64 m_dirtySequence = 0;
    quint64 m_savedSequence = 0;
    // The changes a failed save left behind: only a save that includes them ends the failure.
    quint64 m_failedSequence = 0;
};

} // namespace kelvaro::db
