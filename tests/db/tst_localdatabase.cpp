/*
 * Tests LocalDatabase through a RepositoryFixture rooted in a temporary folder. The database keeps
 * its stored image at storeRoot()/database/db. initDatabase creates, loads or migrates that image,
 * and persistDatabase and the auto-save timer write changes back. A restart is simulated by
 * building a second fixture on the same folder after the first has been destroyed; other tests
 * cover JSON export, backup names, download, import checks and reset.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/Database.h"
#include "db/JsonExport.h"
#include "db/LocalDatabase.h"
#include "db/Migrations.h"
#include "utils/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace kelvaro;
using namespace kelvaro::db;

namespace {

// A missing or unreadable file gives empty bytes, so a comparison against it fails instead of
// throwing.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    // Parent folders are created first, so a stored image can be planted before the store has ever
    // been opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Inside a helper, a failing QVERIFY records the failure and returns from this helper only,
    // not from the test.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Builds an image as an older program would have left it: migrations 1..upTo are applied in order
// to an empty database, then one customer with id 'old' is added as the data migration must keep.
QByteArray imageAtVersion(int upTo) {
    auto db = Database::openEmpty();
    for (int version = 1; version <= upTo; ++version) {
        for (const QString& statement : migrations().value(version)) {
            db->run(statement);
        }
    }
    db->run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('old', 'Old')"));
    return db->exportImage();
}

int customerCount(LocalDatabase& db) {
    return db.getDatabase().scalar(QStringLiteral("SELECT count(*) FROM customers")).toInt();
}

} // namespace

class TestLocalDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Before initDatabase, getDatabase and exportDatabase throw, while persistDatabase and
    // importDatabase report failure through their futures. For the import only the failure itself
    // is checked, because file x also does not exist.
    void operationsBeforeInitFail() {
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        try {
            run.database.getDatabase();
            QFAIL("no error");
        } catch (const DbError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Database not initialized. Call initDatabase() first."));
        }
        // The future's message is shorter than the message getDatabase throws.
        QCOMPARE(test::settle(run.database.persistDatabase()).value_or(QString()),
                 QStringLiteral("Database not initialized"));
        QVERIFY_THROWS_EXCEPTION(DbError, run.database.exportDatabase());
        QCOMPARE(test::settle(run.database.importDatabase(dir.filePath(QStringLiteral("x"))))
                     .has_value(),
                 true);
    }

    void firstStartCreatesAndLaterStartsLoad() {
        QTemporaryDir dir;
        QString imagePath;
        {
            test::RepositoryFixture run(dir.path());
            KVERIFY_OK(run.database.initDatabase());
            QCOMPARE(run.database.getDatabase().schemaVersion(), SCHEMA_VERSION);
            // After the first initDatabase the image must already be on disk, before any explicit
            // save.
            imagePath = run.database.storeRoot() + QStringLiteral("/database/db");
            QVERIFY(QFile::exists(imagePath));
            run.database.getDatabase().run(
                QStringLiteral("INSERT INTO customers (id, customer_name) VALUES (?, ?)"),
                {QStringLiteral("c1"), QStringLiteral("Sami")});
            KVERIFY_OK(run.database.persistDatabase());
        }
        const QByteArray before = readFile(imagePath);
        // The first fixture has been destroyed at this point, so this one loads the file as a
        // fresh start would.
        test::RepositoryFixture again(dir.path());
        KVERIFY_OK(again.database.initDatabase());
        QCOMPARE(customerCount(again.database), 1);
        // Nothing to migrate: the stored image is left as it was.
        QCOMPARE(readFile(imagePath), before);
    }

    // A save must carry inserts, updates and deletes, but never a transaction that was rolled
    // back. Two saves started back to back must both succeed, and the later one must hold the
    // change made between them.
    void everyKindOfChangeIsSaved() {
        QTemporaryDir dir;
        {
            test::RepositoryFixture run(dir.path());
            KVERIFY_OK(run.database.initDatabase());
            Database& db = run.database.getDatabase();
            db.run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('a', 'A'), "
                                  "('b', 'B'), ('c', 'C')"));
            KVERIFY_OK(run.database.persistDatabase());
            db.run(QStringLiteral("UPDATE customers SET customer_name = 'B2' WHERE id = 'b'"));
            db.run(QStringLiteral("DELETE FROM customers WHERE id = 'c'"));
            db.run(QStringLiteral("BEGIN"));
            db.run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('r', 'R')"));
            db.run(QStringLiteral("ROLLBACK"));
            // Two saves in flight at once still land in order.
            auto first = run.database.persistDatabase();
            db.run(QStringLiteral("UPDATE customers SET notes = 'n' WHERE id = 'a'"));
            auto second = run.database.persistDatabase();
            KVERIFY_OK(first);
            KVERIFY_OK(second);
        }
        test::RepositoryFixture again(dir.path());
        KVERIFY_OK(again.database.initDatabase());
        // Expected after the restart: a with notes n, and b renamed to B2; c was deleted and r was
        // never committed, so only two rows remain.
        const auto rows = again.database.getDatabase().select(
            QStringLiteral("SELECT id, customer_name, notes FROM customers ORDER BY id"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("notes")).toString(), QStringLiteral("n"));
        QCOMPARE(rows.at(1).value(QStringLiteral("customer_name")).toString(),
                 QStringLiteral("B2"));
    }

    void closeTimeSaveKeepsDirtyChanges() {
        QTemporaryDir dir;
        {
            test::RepositoryFixture run(dir.path());
            KVERIFY_OK(run.database.initDatabase());
            run.database.getDatabase().run(
                QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('d', 'D')"));
            // The raw run does not mark the database dirty by itself here, so the test marks it to
            // give saveBeforeClose something to save.
            run.database.markDirty();
            QVERIFY(run.database.isDirty());
            run.database.saveBeforeClose();
            // Right after saveBeforeClose returns, the settings must already hold the pending-save
            // flag as the text true.
            QCOMPARE(run.settings.value(QLatin1String(LocalDatabase::PendingSaveKey)).value(),
                     QStringLiteral("true"));
            // waitForPendingSaves blocks until the close-time save ends and must report success;
            // only then is the fixture destroyed.
            QVERIFY(run.database.waitForPendingSaves());
        }
        test::RepositoryFixture again(dir.path());
        KVERIFY_OK(again.database.initDatabase());
        QCOMPARE(customerCount(again.database), 1);
    }

    void autoSaveActsOnlyWhenDirty() {
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        // The 50 ms interval is set before initDatabase, so the timer runs with it from the start.
        run.database.setAutoSaveInterval(50);
        KVERIFY_OK(run.database.initDatabase());
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('e', 'E')"));
        run.database.markDirty();
        // QTRY_VERIFY keeps the event loop running until the timer's save clears the dirty flag,
        // or until the macro's own timeout passes.
        QTRY_VERIFY(!run.database.isDirty());
        QVERIFY(run.database.waitForPendingSaves());
        // The file is read directly from disk, so this checks what the auto-save stored and not
        // the open database.
        auto stored = Database::openImage(readFile(run.database.storeRoot() + "/database/db"));
        QCOMPARE(stored->scalar(QStringLiteral("SELECT count(*) FROM customers")).toInt(), 1);
    }

    void storedOlderImageIsMigrated_data() {
        QTest::addColumn<int>("from");
        QTest::newRow("version 7") << 7;
        QTest::newRow("version 11") << 11;
    }
    void storedOlderImageIsMigrated() {
        QFETCH(int, from);
        QTemporaryDir dir;
        // The old image is planted at kelvaro-local-db/database/db, the path where storeRoot()
        // points for this folder, before the program ever starts.
        writeFile(dir.filePath(QStringLiteral("kelvaro-local-db/database/db")),
                  imageAtVersion(from));
        test::RepositoryFixture run(dir.path());
        KVERIFY_OK(run.database.initDatabase());
        // Migration must lift the open database to SCHEMA_VERSION and write the migrated image
        // back to disk, keeping the old row.
        QCOMPARE(run.database.getDatabase().schemaVersion(), SCHEMA_VERSION);
        auto stored = Database::openImage(readFile(run.database.storeRoot() + "/database/db"));
        QCOMPARE(stored->schemaVersion(), SCHEMA_VERSION);
        QCOMPARE(stored->scalar(QStringLiteral("SELECT customer_name FROM customers")).toString(),
                 QStringLiteral("Old"));
        // The index must exist after migrating from either starting version.
        QCOMPARE(stored
                     ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = "
                                             "'idx_repair_inspection_items_repair'"))
                     .toInt(),
                 1);
    }

    void unreadableStoredImageFailsStartWithoutTouchingIt() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kelvaro-local-db/database/db"));
        // 8192 bytes that do not form a SQLite file.
        const QByteArray garbage(8192, '\x5a');
        writeFile(path, garbage);
        test::RepositoryFixture run(dir.path());
        // Start must fail, leave the database closed and leave the bytes on disk exactly as they
        // were, so nothing is overwritten.
        QVERIFY(test::settle(run.database.initDatabase()).has_value());
        QVERIFY(!run.database.isOpen());
        QCOMPARE(readFile(path), garbage);
    }

    void jsonExport() {
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        KVERIFY_OK(run.database.initDatabase());
        Database& db = run.database.getDatabase();
        db.run(QStringLiteral("INSERT INTO products (id, name, price, cost_price) VALUES "
                              "('p', 'Écran \"OLED\"', 19.0, 12.5)"));
        // Dropping a table shows that the export lists the tables present in the database and does
        // not keep a fixed list.
        db.run(QStringLiteral("DROP TABLE repair_inspection_items"));
        auto future = run.database.exportDatabaseAsJSON();
        KVERIFY_OK(future);
        const QByteArray json = future.result();
        // Pins the raw layout: two-space indentation, with _meta written as an array holding one
        // object whose first member is exportedAt.
        QVERIFY(json.contains("\n  \"_meta\": [\n    {\n      \"exportedAt\": \""));
        // The whole number 19.0 is written as 19, while 12.5 keeps its fraction; an unset image
        // column is written as null.
        QVERIFY(json.contains("\"price\": 19,"));
        QVERIFY(json.contains("\"cost_price\": 12.5,"));
        QVERIFY(json.contains("\"image\": null"));
        const QJsonObject root = QJsonDocument::fromJson(json).object();
        QVERIFY(root.value(QStringLiteral("_meta")).isArray());
        QCOMPARE(root.value(QStringLiteral("_meta"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("schemaVersion")),
                 QJsonValue(SCHEMA_VERSION));
        QVERIFY(!root.contains(QStringLiteral("repair_inspection_items")));
        // An empty table is still exported, as an empty array.
        QCOMPARE(root.value(QStringLiteral("users")).toArray().size(), 0);
        // 13 keys are expected: _meta plus twelve tables, with repair_inspection_items dropped
        // above.
        QCOMPARE(root.keys().size(), 13); // _meta and twelve tables
        QCOMPARE(root.value(QStringLiteral("products"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("name")),
                 QJsonValue(QStringLiteral("Écran \"OLED\"")));
        // Members keep the table order.
        QVERIFY(json.indexOf("\"users\"") < json.indexOf("\"customers\""));
        QVERIFY(json.indexOf("\"defect_categories\"") < json.indexOf("\"defects\""));
    }

    void backupNamesUseTheUtcDate() {
        // 00:30 at an offset of one hour is 23:30 UTC on the day before, so the name must carry
        // the earlier day.
        const QDateTime justAfterMidnightInTunis(QDate(2025, 3, 2), QTime(0, 30), QTimeZone(3600));
        // The name is kelvaro-backup-, then the UTC date, then the extension passed in.
        QCOMPARE(LocalDatabase::backupFileName(QStringLiteral("db"), justAfterMidnightInTunis),
                 QStringLiteral("kelvaro-backup-2025-03-01.db"));
        QCOMPARE(LocalDatabase::backupFileName(QStringLiteral("json"), justAfterMidnightInTunis),
                 QStringLiteral("kelvaro-backup-2025-03-01.json"));
    }

    void downloadWritesAnOrdinaryDatabaseFile() {
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        KVERIFY_OK(run.database.initDatabase());
        // Written just before: the copy is taken from the stored image once it holds it.
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Rania')"));
        run.database.markDirty();
        // The out folder does not exist yet, so the download must create it.
        const QString target = dir.filePath(QStringLiteral("out/backup.db"));
        KVERIFY_OK(run.database.downloadDatabase(target));
        // The file must open as an ordinary image with the current schema and hold the row written
        // just before, even though that row was only marked dirty and not saved.
        auto copy = Database::openImage(readFile(target));
        QCOMPARE(copy->schemaVersion(), SCHEMA_VERSION);
        QCOMPARE(copy->scalar(QStringLiteral("SELECT customer_name FROM customers")),
                 QVariant(QStringLiteral("Rania")));
    }

    void badImportsChangeNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QByteArray withTrigger;
        {
            auto db = Database::openImage(imageAtVersion(SCHEMA_VERSION));
            db->run(QStringLiteral("CREATE TRIGGER t AFTER INSERT ON users BEGIN DELETE FROM "
                                   "customers; END"));
            withTrigger = db->exportImage();
        }
        QByteArray withView;
        {
            auto db = Database::openImage(imageAtVersion(SCHEMA_VERSION));
            db->run(QStringLiteral("CREATE VIEW v AS SELECT * FROM customers"));
            withView = db->exportImage();
        }
        // A complete current image from which the truncated case is cut.
        const QByteArray whole = imageAtVersion(SCHEMA_VERSION);
        QTest::newRow("not sqlite")
            << QByteArray("name;price\nscreen;10\n").repeated(20) << "not a SQLite database";
        // An empty expected error matches any message, because every string contains the empty
        // string; only the failure itself is checked here.
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << "";
        // Images with a trigger or a view are refused even when their schema is otherwise current.
        QTest::newRow("trigger") << withTrigger << "triggers or views";
        QTest::newRow("view") << withView << "triggers or views";
    }
    void badImportsChangeNothing() {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        KVERIFY_OK(run.database.initDatabase());
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('k', 'Kept')"));
        KVERIFY_OK(run.database.persistDatabase());
        // Bytes of the stored image before the import, compared below to prove the failed import
        // did not write to disk.
        const QByteArray storedBefore = readFile(run.database.storeRoot() + "/database/db");

        const QString file = dir.filePath(QStringLiteral("import.db"));
        writeFile(file, content);
        const auto failure = test::settle(run.database.importDatabase(file));
        QVERIFY(failure.has_value());
        QVERIFY2(failure->contains(error), qPrintable(*failure));
        // The open database keeps its row, so a failed import neither replaces nor clears it.
        QCOMPARE(customerCount(run.database), 1);
        QCOMPARE(readFile(run.database.storeRoot() + "/database/db"), storedBefore);
        // The open database still saves normally afterwards.
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('l', 'Later')"));
        KVERIFY_OK(run.database.persistDatabase());
    }

    void importOfAnOldBackupReplacesTheDatabase() {
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        KVERIFY_OK(run.database.initDatabase());
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('x', 'Gone')"));
        KVERIFY_OK(run.database.persistDatabase());
        // A query-cache entry is planted so the test can check that a successful import removes
        // it.
        run.settings.setValue(QLatin1String(LocalDatabase::QueryCacheKey), QStringLiteral("{}"));

        const QString file = dir.filePath(QStringLiteral("backup-v5.db"));
        // A version-5 image stands for an old backup and must be migrated as part of the import.
        writeFile(file, imageAtVersion(5));
        KVERIFY_OK(run.database.importDatabase(file));
        QCOMPARE(run.database.getDatabase().schemaVersion(), SCHEMA_VERSION);
        // Only 'old' remains: the import replaces the database instead of merging into it.
        QCOMPARE(run.database.getDatabase()
                     .scalar(QStringLiteral("SELECT group_concat(id) FROM "
                                            "customers"))
                     .toString(),
                 QStringLiteral("old"));
        QVERIFY(!run.settings.contains(QLatin1String(LocalDatabase::QueryCacheKey)));

        // Later changes are saved on top of the imported image.
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('n', 'New')"));
        KVERIFY_OK(run.database.persistDatabase());
        // The stored image must also be at the current schema, with both the imported row and the
        // later one.
        auto stored = Database::openImage(readFile(run.database.storeRoot() + "/database/db"));
        QCOMPARE(stored->scalar(QStringLiteral("SELECT count(*) FROM customers")).toInt(), 2);
        QCOMPARE(stored->schemaVersion(), SCHEMA_VERSION);
    }

    void resetDeletesEverythingAndStartsEmpty() {
        QTemporaryDir dir;
        test::RepositoryFixture run(dir.path());
        KVERIFY_OK(run.database.initDatabase());
        run.database.getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('z', 'Z')"));
        // This save is still in flight when the reset starts; both futures must succeed.
        auto pending = run.database.persistDatabase();
        run.settings.setValue(QLatin1String(LocalDatabase::QueryCacheKey), QStringLiteral("{}"));
        KVERIFY_OK(run.database.resetDatabase());
        KVERIFY_OK(pending);
        // The reset removes the whole store folder, closes the database and clears the query
        // cache.
        QVERIFY(!QFile::exists(run.database.storeRoot()));
        QVERIFY(!run.database.isOpen());
        QVERIFY(!run.settings.contains(QLatin1String(LocalDatabase::QueryCacheKey)));
        // QVERIFY on the optional passes only when a failure message came back: once reset, the
        // database is closed and imports fail.
        QVERIFY(test::settle(run.database.importDatabase(dir.filePath(QStringLiteral("x")))));

        // A new initDatabase after the reset starts from an empty store, so no customers are left.
        KVERIFY_OK(run.database.initDatabase());
        QCOMPARE(customerCount(run.database), 0);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which gives an event loop for the
// futures and timers without any GUI.
QTEST_GUILESS_MAIN(TestLocalDatabase)
#include "tst_localdatabase.moc"
