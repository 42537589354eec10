/*
 * Runs the real Application against a database kept under the test-mode app data folder, which is
 * wiped before each test and once all tests are done. One test asks for a reload from inside a
 * screen and checks that the screen and an open modal are deleted only afterwards, while the
 * database reopens with its rows intact. A reset followed by a reload gives an empty database, and
 * a query result cached before an import is not served after the reload. The last test reloads
 * while a save is pending, then restarts to prove the row reached storage.
 */
#include "App/Application.h"
#include "components/ui/Modal.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "hooks/QueryCache.h"
#include "hooks/QueryObserver.h"
#include "store/Reload.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class TestReload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The organisation and application names decide the app data folder that wipeData removes,
        // so only this test's folder is deleted.
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro-reload-test"));
    }
    // Every test starts with no stored data, so the database is created anew by start.
    void init() { wipeData(); }
    void cleanupTestCase() { wipeData(); }

    void reloadRebuildsTheInterfaceAndReopensTheDatabase() {
        Application application;
        application.start();
        // The database opens asynchronously after start, hence the retrying check.
        QTRY_VERIFY(application.database().isOpen());
        application.database().getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Rania')"));

        // QPointer becomes null once its object is deleted, which lets the test see the teardown
        // happen.
        QPointer<QWidget> screen = application.window()->centralWidget();
        QPointer<ui::Modal> modal = new ui::Modal(screen);
        modal->open();

        // Asked from inside a screen: nothing is torn down until the caller has returned.
        requestReload();
        // Still alive right after the request: teardown is deferred until the caller has returned
        // and events run.
        QVERIFY(screen);
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(!modal);
        QVERIFY(application.window()->centralWidget());
        QTRY_VERIFY(application.database().isOpen());
        // The row written before the reload survives, so the reload reopened the same stored
        // database.
        QCOMPARE(application.database().getDatabase().scalar(
                     QStringLiteral("SELECT customer_name FROM customers")),
                 QVariant(QStringLiteral("Rania")));

        // After a reset the reload starts on a fresh, empty database.
        auto reset = application.database().resetDatabase();
        QTRY_VERIFY(reset.isFinished());
        // A direct reload this time, once the reset has finished.
        application.reload();
        QTRY_VERIFY(application.database().isOpen());
        QCOMPARE(application.database().getDatabase().scalar(
                     QStringLiteral("SELECT COUNT(*) FROM customers")),
                 QVariant(0));
    }

    // A restore replaces the data: no screen may show what the replaced database held, not
    // even from results cached a moment before (they would count as fresh for minutes).
    void afterAnImportScreensShowTheImportedData() {
        Application application;
        application.start();
        QTRY_VERIFY(application.database().isOpen());
        QTemporaryDir backups;
        const QString backup = backups.filePath(QStringLiteral("empty.db"));
        // The backup is taken before the insert below, so it holds no customers.
        auto saved = application.database().downloadDatabase(backup);
        QTRY_VERIFY(saved.isFinished());
        application.database().getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Old')"));

        QObject screen;
        // Each call builds new options under the same "customerCount" key, so the second watch
        // asks for the same cache entry that held 1.
        auto customers = [&application] {
            return hooks::QueryOptions<int>{
                {QStringLiteral("customerCount")},
                [&application] {
                    return hooks::readNow([&application] {
                        return application.database()
                            .getDatabase()
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM customers"))
                            .toInt();
                    });
                },
                hooks::QueryCodec<int>{
                    [](const int& n) { return QJsonValue(n); },
                    [](const QJsonValue& v) -> std::optional<int> { return v.toInt(); }}};
        };
        hooks::QueryObserver* before = application.queryCache().watch(customers(), &screen);
        QTRY_VERIFY(before->isSuccess());
        // Counts the single row inserted after the backup.
        QCOMPARE(before->data<int>(), 1);

        auto imported = application.database().importDatabase(backup);
        QTRY_VERIFY(imported.isFinished());
        // A cancelled import would leave the old data in place and prove nothing.
        QVERIFY(!imported.isCanceled());
        application.reload();
        QTRY_VERIFY(application.database().isOpen());
        QObject nextScreen;
        hooks::QueryObserver* after = application.queryCache().watch(customers(), &nextScreen);
        QTRY_VERIFY(after->isSuccess());
        // 0 from the imported backup; a cached 1 from before the import would fail here.
        QCOMPARE(after->data<int>(), 0);
    }

    // A reload while a save is still on its way: nothing crashes, and the write is stored.
    void reloadWhileASaveIsPending() {
        {
            // The inner scope destroys this Application before the second one starts on the same
            // folder.
            Application application;
            application.start();
            QTRY_VERIFY(application.database().isOpen());
            application.database().getDatabase().run(
                QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Sami')"));
            // Starts a save and reloads at once, while the save may still be on its way.
            application.database().saveCommitted();
            application.reload();
            QTRY_VERIFY(application.database().isOpen());
            // Waits for the save to finish before the Application is destroyed.
            auto saved = application.database().whenSaved();
            QTRY_VERIFY(saved.isFinished());
        }
        Application restarted;
        restarted.start();
        QTRY_VERIFY(restarted.database().isOpen());
        // Reading the row in a fresh Application proves that the write reached storage.
        QCOMPARE(restarted.database().getDatabase().scalar(
                     QStringLiteral("SELECT customer_name FROM customers")),
                 QVariant(QStringLiteral("Sami")));
    }

private:
    static void wipeData() {
        // Removes the whole app data folder, database included.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
};

QTEST_MAIN(TestReload)
#include "tst_reload.moc"
