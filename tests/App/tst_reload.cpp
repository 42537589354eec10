#include "App/Application.h"
#include "components/ui/Modal.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "store/Reload.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;

class TestReload : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro-reload-test"));
    }
    void init() { wipeData(); }
    void cleanupTestCase() { wipeData(); }

    void reloadRebuildsTheInterfaceAndReopensTheDatabase() {
        Application application;
        application.start();
        QTRY_VERIFY(application.database().isOpen());
        application.database().getDatabase().run(
            QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Rania')"));

        QPointer<QWidget> screen = application.window()->centralWidget();
        QPointer<ui::Modal> modal = new ui::Modal(screen);
        modal->open();

        // Asked from inside a screen: nothing is torn down until the caller has returned.
        requestReload();
        QVERIFY(screen);
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(!modal);
        QVERIFY(application.window()->centralWidget());
        QTRY_VERIFY(application.database().isOpen());
        QCOMPARE(application.database().getDatabase().scalar(
                     QStringLiteral("SELECT customer_name FROM customers")),
                 QVariant(QStringLiteral("Rania")));

        // After a reset the reload starts on a fresh, empty database.
        auto reset = application.database().resetDatabase();
        QTRY_VERIFY(reset.isFinished());
        application.reload();
        QTRY_VERIFY(application.database().isOpen());
        QCOMPARE(application.database().getDatabase().scalar(
                     QStringLiteral("SELECT COUNT(*) FROM customers")),
                 QVariant(0));
    }

private:
    static void wipeData() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
};

QTEST_MAIN(TestReload)
#include "tst_reload.moc"
