#include "../repositories/RepositoryFixture.h"
#include "FullDisk.h"

#include "db/BlobStore.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "utils/AtomicFile.h"
#include "utils/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>

using namespace kelvaro;
using namespace kelvaro::db;
using namespace kelvaro::test;

namespace {

void addCustomer(LocalDatabase& db, const QString& id) {
    db.getDatabase().run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES (?, ?)"),
                         {id, QString(QStringLiteral("Customer ") + id)});
}

QString customerIds(Database& db) {
    return db
        .scalar(QStringLiteral("SELECT group_concat(id, ',') FROM (SELECT id FROM customers "
                               "ORDER BY rowid)"))
        .toString();
}

// What a start would read if the program died now: the stored files copied as they are, then
// opened the way a start opens them (a half-done transaction is rolled back first).
std::unique_ptr<Database> storedAsAfterACrash(const QString& storeRoot, const QString& copyRoot) {
    const QString from = QDir(storeRoot).filePath(QStringLiteral("database"));
    const QString to = QDir(copyRoot).filePath(QStringLiteral("database"));
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files)) {
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
    }
    BlobStore store(copyRoot);
    auto image = store.load(1);
    if (!image) {
        return nullptr;
    }
    const qint64 size = image->size;
    return Database::adoptImage(image->release(), size);
}

const QRegularExpression saveFailedOnAFullDisk(
    QStringLiteral("^Save failed: (database or disk is full|No space left on device)$"));

} // namespace

class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        fulldisk::install();
    }
    void cleanup() { setDiskFull(0); }

    // The disk fills up under a save, stays full for the retry, then frees up: the failures
    // are logged, the program carries on, the acknowledged saves stay stored, and the first
    // save after the disk frees up stores everything.
    void aFullDiskFailsTheSaveAndTheNextSaveStoresEverything_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("allowance");
        QTest::newRow("journal refused") << int(SQLITE_OPEN_MAIN_JOURNAL) << 0;
        // The journal is written and synced, then the database file refuses its pages (all,
        // or all but the first): the half-done transaction stays on disk with its journal.
        QTest::newRow("database file refused") << int(SQLITE_OPEN_MAIN_DB) << 0;
        QTest::newRow("database file full after one page") << int(SQLITE_OPEN_MAIN_DB) << 1;
    }
    void aFullDiskFailsTheSaveAndTheNextSaveStoresEverything() {
        QFETCH(int, kind);
        QFETCH(int, allowance);
        QTemporaryDir dir;
        {
            test::RepositoryFixture run(dir.path());
            KVERIFY_OK(run.database.initDatabase());
            addCustomer(run.database, QStringLiteral("a"));
            KVERIFY_OK(run.database.persistDatabase()); // acknowledged

            setDiskFull(kind, allowance);
            fulldisk::refusedWrites = 0;
            addCustomer(run.database, QStringLiteral("b"));
            QTest::ignoreMessage(QtWarningMsg, saveFailedOnAFullDisk);
            const auto failure = test::settle(run.database.persistDatabase());
            QVERIFY(failure.has_value());
            QCOMPARE(*failure, QStringLiteral("database or disk is full"));
            QVERIFY(fulldisk::refusedWrites > 0);
            QVERIFY(run.database.isDirty());

            // Still full: the retry (a whole image now) fails as well and changes nothing.
            addCustomer(run.database, QStringLiteral("c"));
            QTest::ignoreMessage(QtWarningMsg, saveFailedOnAFullDisk);
            QVERIFY(test::settle(run.database.persistDatabase()).has_value());

            // The program carries on: the open database reads and takes changes as before.
            QVERIFY(run.database.isOpen());
            QCOMPARE(customerIds(run.database.getDatabase()), QStringLiteral("a,b,c"));
            addCustomer(run.database, QStringLiteral("d"));

            // Had it died now, the next start would find the acknowledged save, intact.
            setDiskFull(0);
            QTemporaryDir crashCopy;
            auto stored = storedAsAfterACrash(run.database.storeRoot(), crashCopy.path());
            QVERIFY(stored);
            QCOMPARE(stored->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            QCOMPARE(customerIds(*stored), QStringLiteral("a"));

            // Writes work again: the next save stores everything, and saves carry on as usual.
            KVERIFY_OK(run.database.persistDatabase());
            QVERIFY(!run.database.isDirty());
            addCustomer(run.database, QStringLiteral("e"));
            KVERIFY_OK(run.database.persistDatabase());
        }
        test::RepositoryFixture restarted(dir.path());
        KVERIFY_OK(restarted.database.initDatabase());
        QCOMPARE(customerIds(restarted.database.getDatabase()), QStringLiteral("a,b,c,d,e"));
        QCOMPARE(restarted.database.getDatabase()
                     .scalar(QStringLiteral("PRAGMA integrity_check"))
                     .toString(),
                 QStringLiteral("ok"));
        QVERIFY(!QFile::exists(restarted.database.storeRoot() +
                               QStringLiteral("/database/db-journal")));
    }
};

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
