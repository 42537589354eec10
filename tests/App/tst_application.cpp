/*
 * Starts the full Application on a test data folder and checks start-up end to end. It covers the
 * first window and its save on close, and the quit prompt when saves fail on a simulated full
 * disk. It also covers the chosen language and direction during setup, and the start-up error
 * screen with its Retry. Each test begins with the data folder wiped and ends with the disk-full
 * setting put back to 0, so no test depends on another. Helpers write the language choice straight
 * into the settings file before the application starts.
 */
#include "../db/FullDisk.h"

#include "App/Application.h"
#include "components/ui/ScriptedDialogs.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "hooks/SaveStatus.h"
#include "i18n/I18n.h"
#include "pages/auth/SetupPage.h"
#include "store/Notices.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    // Test mode and these names give the test its own data folder, separate from real data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro-test"));
    }
    void init() { wipeData(); }
    void cleanup() { test::setDiskFull(0); }
    void cleanupTestCase() { wipeData(); }

    void firstStartShowsTheMainWindowAndSavesOnClose() {
        {
            Application application;
            application.start();
            MainWindow* window = application.window();
            QCOMPARE(window->windowTitle(), QStringLiteral("Kelvaro"));
            QCOMPARE(window->size(), QSize(1200, 800));
            QCOMPARE(window->minimumSize(), QSize(0, 0));
            QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            QCOMPARE(window->windowIcon().availableSizes().value(0), QSize(512, 512));
            // Polled because the database opens asynchronously after start.
            QTRY_VERIFY(application.database().isOpen());

            application.database().getDatabase().run(
                QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Rania')"));
            application.database().markDirty();
            window->close(); // the close-time save must land before the process could end
        }
        // A fresh settings store and database on the default paths read what the closed
        // application left. Finding the customer shows the close-time save completed.
        SettingsStore settings(SettingsStore::defaultPath());
        db::LocalDatabase reopened(&settings, db::LocalDatabase::defaultStoreRoot());
        auto opened = reopened.initDatabase();
        QTRY_VERIFY(opened.isFinished());
        QCOMPARE(
            reopened.getDatabase().scalar(QStringLiteral("SELECT customer_name FROM customers")),
            QVariant(QStringLiteral("Rania")));
    }

    // Quitting while changes are not on disk asks first: keep working, save a copy of the
    // database elsewhere (then quit), or quit anyway.
    void quittingWithChangesNotOnDiskAsksFirst() {
        // Installs the full-disk simulation; setDiskFull then picks which SQLite file fails, here
        // the main journal.
        test::fulldisk::install();
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath(QStringLiteral("copy.db"));
        {
            Application application;
            application.start();
            QPointer<MainWindow> window = application.window();
            QTRY_VERIFY(application.database().isOpen());
            ui::ScriptedDialogs dialogs;
            test::setDiskFull(SQLITE_OPEN_MAIN_JOURNAL);
            application.database().getDatabase().run(
                QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c', 'Rania')"));
            application.database().saveCommitted();
            // The save fails on the simulated full disk, and failing() is polled until the save
            // status reports it.
            QTRY_VERIFY(application.saveStatus().failing());

            // Answers are queued before close so the scripted dialogs use them when asked; choice
            // 2 keeps the window open.
            dialogs.answerChoice(2); // keep working
            window->close();
            QTRY_COMPARE(dialogs.asked().size(), 1);
            QVERIFY(dialogs.asked().first().contains(QStringLiteral("Disk full")));
            // A short wait lets a delayed close happen, if any, before visibility is checked.
            QTest::qWait(50);
            QVERIFY(window && window->isVisible());

            // A copy that cannot be written either is said so, and the window stays.
            QSignalSpy notices(&Notices::instance(), &Notices::posted);
            // Choice 0 asks for a file, answered with a path in the temporary folder. The disk is
            // still full, so the copy fails and exactly one error notice is posted.
            dialogs.answerChoice(0);
            dialogs.answerFile(copy);
            window->close();
            QTRY_COMPARE(notices.size(), 1);
            QCOMPARE(notices.first().at(0).value<NoticeKind>(), NoticeKind::Error);
            QVERIFY(window && window->isVisible());

            dialogs.answerChoice(1); // quit without saving
            window->close();
            // QPointer clears when the window is deleted, which is how the quit is seen. Four
            // questions were asked by then: three prompts plus the file choice.
            QTRY_VERIFY(!window);
            QCOMPARE(dialogs.asked().size(), 4);
        }
    }

    // A shop that chose Arabic sets up and signs in in Arabic, right to left; the window
    // follows a later change of language too.
    void setupReadsTheChosenLanguage() {
        // Written before start so the application reads it at start-up; the code carries a region.
        storeLanguage(QStringLiteral("ar-TN"));
        Application application;
        application.start();
        QTRY_VERIFY(application.window()->findChild<pages::SetupPage*>());
        auto* setup = application.window()->findChild<pages::SetupPage*>();
        auto* start = setup->findChild<QPushButton*>(QStringLiteral("startSetupButton"));
        // The start button must show the Arabic label, and both the window and the setup page run
        // right to left.
        QCOMPARE(start->text(), QStringLiteral("بدء الإعداد"));
        QCOMPARE(application.window()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(setup->layoutDirection(), Qt::RightToLeft);

        // Switching to French flips direction at once, while the label text updates later, hence
        // QTRY_COMPARE.
        i18n().setLanguage(QStringLiteral("fr"));
        QCOMPARE(setup->layoutDirection(), Qt::LeftToRight);
        QTRY_COMPARE(start->text(), QStringLiteral("Commencer la configuration"));
    }

    void unreadableStoredImageIsReportedPlainly() {
        storeLanguage(QStringLiteral("ar")); // the error reads in Arabic, right to left
        // Writes 4096 bytes of '<' where the database image is stored, so opening it fails at
        // start-up.
        const QString path = db::LocalDatabase::defaultStoreRoot() + QStringLiteral("/database/db");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '<'));
        file.close();

        Application application;
        application.start();
        QTRY_VERIFY(application.window()->findChild<QLabel*>(QStringLiteral("startupErrorTitle")));
        auto* title = application.window()->findChild<QLabel*>(QStringLiteral("startupErrorTitle"));
        QCOMPARE(title->text(), QStringLiteral("خطأ في النظام"));
        // Plain text keeps the error title from being read as markup.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(application.window()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(title->layoutDirection(), Qt::RightToLeft);
        QVERIFY(!application.database().isOpen());
    }

    void unopenableDatabaseShowsTheErrorAndRetryStartsOver() {
        // The same unreadable image as above, here to check the error details and Retry.
        const QString path = db::LocalDatabase::defaultStoreRoot() + QStringLiteral("/database/db");
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '<'));
        file.close();

        Application application;
        application.start();
        QTRY_VERIFY(
            application.window()->findChild<QPlainTextEdit*>(QStringLiteral("startupErrorDetail")));
        auto* detail =
            application.window()->findChild<QPlainTextEdit*>(QStringLiteral("startupErrorDetail"));
        QVERIFY(!detail->toPlainText().isEmpty());
        QCOMPARE(
            application.window()->findChild<QLabel*>(QStringLiteral("startupErrorLine"))->text(),
            QStringLiteral("Failed to initialize database."));

        // Once the stored image is gone, Retry runs the whole start-up again: first-run setup.
        QVERIFY(QFile::remove(path));
        // With the image removed, Retry runs start-up from the beginning, finds no database and
        // shows first-run setup.
        auto* retry = application.window()->findChild<QPushButton*>(QStringLiteral("retryButton"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(application.window()->findChild<pages::SetupPage*>());
        QVERIFY(application.database().isOpen());
        QVERIFY(!application.window()->findChild<QPlainTextEdit*>(
            QStringLiteral("startupErrorDetail")));
    }

private:
    QTemporaryDir m_home;

    static void storeLanguage(const QString& code) {
        SettingsStore settings(SettingsStore::defaultPath());
        // Stored as JSON text, so the code is wrapped in quotes, e.g. ar becomes "ar". flush waits
        // so the file exists before the application reads it.
        settings.setValue(QString::fromLatin1(I18n::ChoiceKey), QLatin1Char('"') + code + '"');
        QVERIFY(settings.flush());
    }

    // Removes the whole application data folder, so each test starts with no settings or database.
    static void wipeData() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
};

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
