#include "db/LocalDatabase.h"

#include "db/BlobStore.h"
#include "db/DbError.h"
#include "db/JsonExport.h"
#include "db/LineTimes.h"
#include "db/Migrations.h"
#include "db/SearchIndex.h"
#include "db/Transaction.h"
#include "utils/AtomicFile.h"
#include "utils/Identifiers.h"
#include "utils/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPromise>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>

#include <algorithm>

namespace kelvaro::db {

namespace {

template <typename T = void>
QFuture<T> failed(const QString& message) {
    QPromise<T> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(DbError(message)));
    promise.finish();
    return promise.future();
}

QFuture<void> ready() {
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

// Runs `fn` and stores its result or its failure, as a DbError, in `promise`.
template <typename T, typename Fn>
void settle(QPromise<T>& promise, Fn& fn) {
    try {
        if constexpr (std::is_void_v<T>) {
            fn();
        } else {
            promise.addResult(fn());
        }
    } catch (const DbError&) {
        promise.setException(std::current_exception());
    } catch (const std::exception& e) {
        promise.setException(std::make_exception_ptr(DbError(QString::fromUtf8(e.what()))));
    }
}

// Checks an outside file on its own connection and brings it to the current schema; returns
// the image that will replace the stored one.
QByteArray prepareImport(const QString& filePath, Progress* progress) {
    auto advance = [progress](double fraction) {
        if (progress != nullptr) {
            progress->set(fraction);
        }
    };
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw DbError(QStringLiteral("Failed to read file"));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw DbError(QStringLiteral("Failed to read file"));
    }
    advance(0.1);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (bytes.size() < 100 || !bytes.startsWith(magic)) {
        throw DbError(QStringLiteral("The file is not a SQLite database"));
    }
    std::unique_ptr<Database> db = Database::openUntrustedImage(bytes);
    advance(0.15);
    const QList<ResultSet> check = db->exec(QStringLiteral("PRAGMA integrity_check"));
    advance(0.55);
    if (check.isEmpty() || check.first().values.size() != 1 ||
        check.first().values.first().value(0).toString() != QLatin1String("ok")) {
        throw DbError(QStringLiteral("The database file is damaged (integrity check failed)"));
    }
    const qint64 active = db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema "
                                                    "WHERE type IN ('trigger', 'view')"))
                              .toLongLong();
    if (active > 0) {
        throw DbError(QStringLiteral("The database file contains triggers or views"));
    }
    // The program stores no virtual table (its search index lives beside the image, built
    // afresh): one in a file is someone else's code to run on the next open.
    if (db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                                  "sql LIKE 'CREATE VIRTUAL%'"))
            .toLongLong() > 0) {
        throw DbError(QStringLiteral("The database file contains virtual tables"));
    }
    const int version = db->schemaVersion();
    qInfo("Imported database schema version: %d", version);
    if (version < SCHEMA_VERSION) {
        qInfo("Running migrations on imported database...");
        runMigrations(*db, version);
    }
    if (version >= 14) {
        // The list of lines off their parent's time is this program's bookkeeping: built
        // afresh from the rows rather than trusted from the file.
        Transaction transaction(*db);
        for (const QString& statement : lineTimes::rebuildStatements()) {
            db->run(statement);
        }
        transaction.commit();
    }
    advance(0.65);
    QByteArray image = db->exportImage();
    advance(0.7);
    return image;
}

} // namespace

LocalDatabase::LocalDatabase(SettingsStore* settings, QString storeRoot, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(std::make_shared<BlobStore>(std::move(storeRoot))) {
    // One save thread: saves reach the disk in the order they were started.
    m_io.setMaxThreadCount(1);
    m_io.setExpiryTimeout(-1);
    m_autoSave.setInterval(AutoSaveIntervalMs);
    m_lastSave = ready();
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &LocalDatabase::retrySave);
    connect(&m_searchBuild, &QTimer::timeout, this, &LocalDatabase::buildSearchIndex);
    connect(&m_autoSave, &QTimer::timeout, this, [this] {
        if (!m_db || !isDirty()) {
            return;
        }
        persistDatabase()
            .then(this, [] { qInfo("Auto-saved database"); })
            .onFailed(this, [](const DbError& e) {
                qWarning("Auto-save failed: %s", qPrintable(e.message()));
            });
    });
}

void LocalDatabase::startSearchIndex() {
    m_searchBuild.stop();
    m_search.reset();
    if (!m_db) {
        return;
    }
    // Off only to measure the scans, and writes without the index's triggers.
    if (qEnvironmentVariable("KELVARO_SEARCH_INDEX") == QLatin1String("0")) {
        qInfo("Search index off");
        return;
    }
    try {
        m_search = std::make_unique<SearchIndex>(*m_db);
        m_searchRows = 500;
        m_searchBuild.start(0);
    } catch (const DbError& e) {
        // Searches still answer, by scanning.
        qWarning("Search index unavailable: %s", qPrintable(e.message()));
        m_search.reset();
    }
}

void LocalDatabase::buildSearchIndex() {
    if (!m_db || !m_search) {
        m_searchBuild.stop();
        return;
    }
    if (sqlite3_get_autocommit(m_db->handle()) == 0) {
        return; // a write is under way: the next turn
    }
    // Each turn holds the interface thread a few milliseconds, whatever the rows cost.
    constexpr qint64 TurnMs = 6;
    QElapsedTimer timer;
    timer.start();
    try {
        if (!m_search->buildStep(m_searchRows)) {
            m_searchBuild.stop();
            qInfo("Search index built");
            return;
        }
    } catch (const DbError& e) {
        qWarning("Search index build failed: %s", qPrintable(e.message()));
        m_searchBuild.stop();
        m_search.reset();
        return;
    }
    const qint64 elapsed = std::max<qint64>(timer.elapsed(), 1);
    m_searchRows = int(std::clamp<qint64>(m_searchRows * TurnMs / elapsed, 100, 20000));
}

bool LocalDatabase::isSearchIndexed() const {
    return m_search != nullptr && m_search->isComplete();
}

LocalDatabase::~LocalDatabase() {
    m_io.waitForDone();
    // Deliver the continuations already posted to this object while it is still whole: Qt
    // asserts when a continuation finds its context gone.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    endSession();
}

QString LocalDatabase::defaultStoreRoot() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("kelvaro-local-db"));
}

QString LocalDatabase::backupFileName(const QString& extension, const QDateTime& now) {
    return QStringLiteral("kelvaro-backup-") + utcDate(now) + QLatin1Char('.') + extension;
}

QString LocalDatabase::storeRoot() const {
    return m_store->rootDir();
}

template <typename T, typename Fn>
QFuture<T> LocalDatabase::enqueue(Fn&& task) {
    return QtConcurrent::run(
        &m_io, [store = m_store, task = std::forward<Fn>(task)](QPromise<T>& promise) mutable {
            auto bound = [&] { return task(*store); };
            settle(promise, bound);
        });
}

void LocalDatabase::startSession() {
    endSession();
    m_schemaCookie = m_db->scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    if (sqlite3session_create(m_db->handle(), "main", &m_session) != SQLITE_OK ||
        sqlite3session_attach(m_session, nullptr) != SQLITE_OK) {
        // Without change tracking every save falls back to a whole image.
        qWarning("Change tracking unavailable; saving whole images");
        endSession();
    }
}

void LocalDatabase::endSession() {
    if (m_session != nullptr) {
        sqlite3session_delete(m_session);
        m_session = nullptr;
    }
}

QByteArray LocalDatabase::takeChangeset() {
    int size = 0;
    void* data = nullptr;
    if (sqlite3session_changeset(m_session, &size, &data) != SQLITE_OK) {
        sqlite3_free(data);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db->handle())));
    }
    QByteArray changeset(static_cast<const char*>(data), size);
    sqlite3_free(data);
    startSession();
    return changeset;
}

QFuture<void> LocalDatabase::initDatabase() {
    // Opening ends when the migrated image is stored, not when the engine holds it.
    if (m_opening) {
        return *m_opening;
    }
    if (m_db) {
        return ready();
    }
    m_engineLoaded = sqlite3_initialize() == SQLITE_OK;
    const quint64 generation = ++m_generation;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_opening = promise->future();
    auto fail = [this, promise](const DbError& e) {
        m_opening.reset();
        m_searchBuild.stop();
        m_search.reset();
        m_db.reset();
        endSession();
        promise->setException(std::make_exception_ptr(e));
        promise->finish();
    };
    enqueue<std::shared_ptr<ImageBuffer>>(
        [generation](BlobStore& store) { return store.load(generation); })
        .then(this,
              [this, promise, fail](const std::shared_ptr<ImageBuffer>& buffer) {
                  try {
                      std::unique_ptr<Database> db;
                      if (buffer) {
                          const qint64 size = buffer->size;
                          db = Database::adoptImage(buffer->release(), size);
                          qInfo("Loaded existing database from storage");
                      } else {
                          db = Database::openEmpty();
                          qInfo("Created new database");
                      }
                      const int version = db->schemaVersion();
                      qInfo("Database schema version: %d, target: %d", version, SCHEMA_VERSION);
                      const bool migrate = version < SCHEMA_VERSION;
                      if (migrate) {
                          qInfo("Running migrations from version %d to %d...", version,
                                SCHEMA_VERSION);
                          runMigrations(*db, version);
                      }
                      m_db = std::move(db);
                      startSession();
                      startSearchIndex();
                      if (!migrate) {
                          m_opening.reset();
                          startAutoSave();
                          promise->finish();
                          return;
                      }
                      m_needFullImage = true;
                      persistDatabase()
                          .then(this,
                                [this, promise] {
                                    qInfo("Migration complete!");
                                    m_opening.reset();
                                    startAutoSave();
                                    promise->finish();
                                })
                          .onFailed(this, fail);
                  } catch (const DbError& e) {
                      fail(e);
                  }
              })
        .onFailed(this, fail);
    return *m_opening;
}

void LocalDatabase::startAutoSave() {
    if (!m_autoSave.isActive()) {
        m_autoSave.start();
    }
}

void LocalDatabase::setAutoSaveInterval(int msecs) {
    m_autoSave.setInterval(msecs);
}

Database& LocalDatabase::getDatabase() {
    if (!m_db) {
        throw DbError(QStringLiteral("Database not initialized. Call initDatabase() first."));
    }
    return *m_db;
}

void LocalDatabase::markDirty() {
    ++m_dirtySequence;
}

QFuture<void> LocalDatabase::persistDatabase() {
    if (!m_db) {
        return failed(QStringLiteral("Database not initialized"));
    }
    const quint64 generation = m_generation;
    const quint64 sequence = m_dirtySequence;
    QFuture<void> written;
    try {
        // A changeset carries rows, not schema: after any schema change store the whole image.
        const qint64 schemaCookie =
            m_db->scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
        if (m_needFullImage || m_session == nullptr || schemaCookie != m_schemaCookie) {
            m_schemaCookie = schemaCookie;
            const QByteArray image = m_db->exportImage();
            m_needFullImage = false;
            if (m_session != nullptr) {
                startSession();
            }
            written = enqueue<void>(
                [image, generation](BlobStore& store) { store.writeImage(image, generation); });
        } else {
            const QByteArray changeset = takeChangeset();
            written = enqueue<void>([changeset, generation](BlobStore& store) {
                store.applyChangeset(changeset, generation);
            });
        }
    } catch (const DbError& e) {
        m_needFullImage = true;
        markDirty();
        saveFailed(e.message());
        return failed(e.message());
    }
    // Two futures: the caller's fails with the save, the one whenSaved() hands out never does.
    auto outcome = std::make_shared<QPromise<void>>();
    outcome->start();
    m_lastSave = written
                     .then(this,
                           [this, generation, sequence, outcome] {
                               if (generation == m_generation && sequence >= m_savedSequence) {
                                   m_savedSequence = std::max(m_savedSequence, sequence);
                                   if (m_settings != nullptr && !isDirty()) {
                                       m_settings->remove(QLatin1String(PendingSaveKey));
                                   }
                               }
                               // A save that was already under way when a later one failed
                               // does not hold the failed changes.
                               if (generation == m_generation && sequence >= m_failedSequence) {
                                   saveSucceeded();
                               }
                               outcome->finish();
                           })
                     .onFailed(this, [this, generation, outcome](const DbError& e) {
                         if (generation == m_generation) {
                             qWarning("Save failed: %s", qPrintable(e.message()));
                             // The stored image no longer mirrors memory: the next save writes
                             // it whole, and the retry runs even if nothing else changes.
                             m_needFullImage = true;
                             markDirty();
                             saveFailed(e.message());
                         }
                         outcome->setException(std::make_exception_ptr(e));
                         outcome->finish();
                     });
    return outcome->future();
}

void LocalDatabase::saveCommitted() {
    // The failure, if any, is reported through the save state and retried from there.
    (void)persistDatabase();
}

QFuture<void> LocalDatabase::whenSaved() const {
    return m_lastSave;
}

int LocalDatabase::retryDelayMs(int failures) {
    // 2 s, 4 s, 8 s ... at most a minute: soon after a brief hiccup, quiet on a disk that
    // stays full.
    const int exponent = std::clamp(failures - 1, 0, 5);
    return std::min(2000 << exponent, 60000);
}

void LocalDatabase::retrySave() {
    m_retry.stop();
    if (m_db && isDirty()) {
        saveCommitted();
    }
}

void LocalDatabase::saveFailed(const QString& reason) {
    ++m_failures;
    m_failedSequence = m_dirtySequence;
    // A save queued behind a failed one is skipped: the first failure says why.
    const bool consequence = reason.startsWith(QLatin1String("Save skipped"));
    const QString cause = consequence && !m_saveFailure.isEmpty() ? m_saveFailure
                          : reason.isEmpty()                      ? QStringLiteral("Save failed")
                                                                  : reason;
    const bool changed = cause != m_saveFailure;
    m_saveFailure = cause;
    m_retry.start(retryDelayMs(m_failures));
    if (changed || m_failures == 1) {
        emit saveStateChanged();
    }
}

void LocalDatabase::saveSucceeded() {
    m_failures = 0;
    m_retry.stop();
    if (!m_saveFailure.isEmpty()) {
        m_saveFailure.clear();
        qInfo("Saving works again; every change is on disk");
        emit saveStateChanged();
    }
}

QFuture<void> LocalDatabase::resetDatabase() {
    m_autoSave.stop();
    endSession();
    m_searchBuild.stop();
    m_search.reset();
    m_db.reset();
    m_opening.reset();
    m_engineLoaded = false;
    m_needFullImage = false;
    m_savedSequence = m_dirtySequence;
    ++m_generation;
    if (m_settings != nullptr) {
        m_settings->remove(QLatin1String(PendingSaveKey));
        m_settings->remove(QLatin1String(QueryCacheKey));
    }
    // What was not on disk is deleted with the rest: nothing is left to retry.
    saveSucceeded();
    emit replaced();
    // Queued behind every pending save, so nothing written earlier lands after the deletion.
    return enqueue<void>([](BlobStore& store) { store.removeAll(); }).then(this, [] {
        qInfo("Database deleted successfully");
    });
}

QByteArray LocalDatabase::exportDatabase() const {
    if (!m_db) {
        throw DbError(QStringLiteral("Database not initialized"));
    }
    return m_db->exportImage();
}

QFuture<QByteArray> LocalDatabase::snapshotImage() {
    if (!m_db) {
        return failed<QByteArray>(QStringLiteral("Database not initialized"));
    }
    // Queue the latest changes first; the stored image then equals memory when it is read, and
    // reading it on the save thread spares the interface a copy of the whole database.
    (void)persistDatabase();
    const quint64 generation = m_generation;
    return enqueue<QByteArray>(
               [generation](BlobStore& store) { return store.readImage(generation); })
        .onFailed(this, [this](const DbError&) {
            // The stored image is behind memory (a save failed): copy memory instead.
            return exportDatabase();
        });
}

QFuture<void> LocalDatabase::downloadDatabase(const QString& filePath, ProgressPtr progress) {
    if (!m_db) {
        return failed<void>(QStringLiteral("Database not initialized"));
    }
    // The latest changes are queued first, so the stored image equals memory when the save
    // thread copies it to the file, a stretch at a time: no second copy of the whole database
    // is ever held in memory.
    (void)persistDatabase();
    const quint64 generation = m_generation;
    return enqueue<bool>([generation, filePath](BlobStore& store) {
               try {
                   store.copyImage(filePath, generation);
                   return true;
               } catch (const DbError& e) {
                   qWarning("Copying the stored database failed: %s", qPrintable(e.message()));
                   return false;
               }
           })
        .then(this,
              [this](bool copied) {
                  // The stored image is behind memory (a save failed) or could not be copied:
                  // memory's image is written instead.
                  return copied ? QByteArray() : exportDatabase();
              })
        .then(QtFuture::Launch::Async, [filePath, progress](const QByteArray& image) {
            if (progress) {
                progress->set(0.5);
            }
            const QString error = image.isNull() ? QString() : writeFileAtomically(filePath, image);
            if (progress) {
                progress->set(1.0);
            }
            if (!error.isEmpty()) {
                throw DbError(error);
            }
        });
}

QFuture<QByteArray> LocalDatabase::exportDatabaseAsJSON(ProgressPtr progress) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Rows are read from a private copy on a worker thread so the interface stays responsive.
    return snapshotImage().then(QtFuture::Launch::Async, [now, progress](const QByteArray& image) {
        std::unique_ptr<Database> copy = Database::openImage(image);
        return exportAsJson(*copy, now, progress.get());
    });
}

QFuture<void> LocalDatabase::downloadDatabaseAsJSON(const QString& filePath, ProgressPtr progress) {
    return exportDatabaseAsJSON(progress).then(
        QtFuture::Launch::Async, [filePath, progress](const QByteArray& json) {
            const QString error = writeFileAtomically(filePath, json);
            if (!error.isEmpty()) {
                throw DbError(error);
            }
        });
}

QFuture<void> LocalDatabase::checkImport(const QString& filePath) const {
    return QtConcurrent::run([filePath](QPromise<void>& p) {
        auto check = [&] { prepareImport(filePath, nullptr); };
        settle(p, check);
    });
}

QFuture<void> LocalDatabase::importDatabase(const QString& filePath, ProgressPtr progress) {
    if (!m_engineLoaded) {
        return failed(QStringLiteral("Database engine not initialized"));
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto fail = [promise](const DbError& e) {
        qWarning("Failed to import database: %s", qPrintable(e.message()));
        promise->setException(std::make_exception_ptr(e));
        promise->finish();
    };
    QtConcurrent::run([filePath, progress](QPromise<QByteArray>& p) {
        auto prepare = [&] { return prepareImport(filePath, progress.get()); };
        settle(p, prepare);
    })
        .then(this,
              [this, promise, fail, progress](const QByteArray& image) {
                  // The open database stays in place until the new image is safely stored.
                  const quint64 generation = m_generation + 1;
                  enqueue<void>([image, generation](BlobStore& store) {
                      store.writeImage(image, generation);
                  })
                      .then(this,
                            [this, promise, image, generation, progress] {
                                m_generation = generation;
                                endSession();
                                m_searchBuild.stop();
                                m_search.reset();
                                m_db = Database::openImage(image);
                                startSession();
                                startSearchIndex();
                                m_opening.reset();
                                m_needFullImage = false;
                                m_savedSequence = m_dirtySequence;
                                if (m_settings != nullptr) {
                                    m_settings->remove(QLatin1String(QueryCacheKey));
                                    m_settings->remove(QLatin1String(PendingSaveKey));
                                }
                                startAutoSave();
                                // The new image is stored whole: memory and disk agree again.
                                saveSucceeded();
                                qInfo("Database imported successfully");
                                emit replaced();
                                if (progress) {
                                    progress->set(1.0);
                                }
                                promise->finish();
                            })
                      .onFailed(this, fail);
              })
        .onFailed(this, fail);
    return promise->future();
}

void LocalDatabase::saveBeforeClose() {
    if (!m_db) {
        return;
    }
    if (isDirty() && m_settings != nullptr) {
        m_settings->setValue(QLatin1String(PendingSaveKey), QStringLiteral("true"));
    }
    persistDatabase().onFailed(this, [](const DbError& e) {
        qWarning("pagehide save failed: %s", qPrintable(e.message()));
    });
}

bool LocalDatabase::waitForPendingSaves(int msecs) {
    return m_io.waitForDone(msecs);
}

} // namespace kelvaro::db
