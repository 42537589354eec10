/*
 * Checks the automatic database backup. It stays off until a folder is set, writes one copy per
 * calendar day named after that day, and prunes older copies down to the keep count while leaving
 * unrelated files alone. It also reports failures without leaving anything under the final name.
 * Each test builds a fresh RepositoryFixture whose settings and database an AutoBackup reads, and
 * backupNow returns a future that settle turns into an optional error, where nullopt means
 * success. A second AutoBackup on the same settings shows that folder and keep count are stored
 * there.
 */
#include "../repositories/RepositoryFixture.h"

#include "hooks/AutoBackup.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

using namespace kelvaro;
using namespace kelvaro::test;
using kelvaro::hooks::AutoBackup;

class TestAutoBackup : public QObject {
    Q_OBJECT

    static QDateTime day(int d) { return QDateTime(QDate(2026, 12, d), QTime(10, 0), Qt::UTC); }

    static QStringList files(const QString& folder) {
        // Lists plain files only, sorted by name, so the result compares directly to a fixed
        // QStringList; directories are not listed.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void offUntilAFolderIsChosen() {
        RepositoryFixture scratch;
        AutoBackup backup(scratch.settings, scratch.database);
        QVERIFY(!backup.enabled());
        // With no folder chosen nothing is ever due, and an invalid last-backup time counts as
        // stale.
        QVERIFY(!backup.due(day(3)));
        QVERIFY(AutoBackup::isStale(QDateTime(), day(3)));
    }

    void oneFilePerDayAndOnlyTheNewestKept() {
        RepositoryFixture scratch;
        QTemporaryDir folder;
        // An unrelated file in the backup folder; pruning must only count and remove backup files,
        // so this one appears in every listing below.
        QFile other(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        AutoBackup backup(scratch.settings, scratch.database);
        backup.setFolder(folder.path());
        backup.setKeep(2);
        QVERIFY(backup.due(day(1)));
        QCOMPARE(settle(backup.backupNow(day(1))), std::nullopt);
        QVERIFY(!backup.due(day(1)));
        // Being due follows the calendar day of the last backup: after a day-1 backup, day 1 is no
        // longer due but day 2 is.
        QVERIFY(backup.due(day(2)));
        QCOMPARE(settle(backup.backupNow(day(1))), std::nullopt); // same day: same file
        QCOMPARE(files(folder.path()), (QStringList{"kelvaro-backup-2026-12-01.db", "notes.txt"}));
        QCOMPARE(settle(backup.backupNow(day(2))), std::nullopt);
        // With keep 2, the day-3 backup makes three backup files, so the oldest one (day 1) is
        // removed and days 2 and 3 remain.
        QCOMPARE(settle(backup.backupNow(day(3))), std::nullopt);
        QCOMPARE(files(folder.path()), (QStringList{"kelvaro-backup-2026-12-02.db",
                                                    "kelvaro-backup-2026-12-03.db", "notes.txt"}));
        QCOMPARE(backup.lastBackupAt(), day(3));
        // A last backup seven days old is not stale; eight days old is.
        QVERIFY(!AutoBackup::isStale(backup.lastBackupAt(), day(10)));
        QVERIFY(AutoBackup::isStale(backup.lastBackupAt(), day(11)));

        // A backup is an ordinary database file with the data in it.
        QFile copy(folder.filePath(QStringLiteral("kelvaro-backup-2026-12-03.db")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // An SQLite database file begins with this header string, so the copy is a real database
        // file.
        QVERIFY(copy.read(16).startsWith("SQLite format 3"));

        // The settings survive a restart.
        AutoBackup again(scratch.settings, scratch.database);
        QCOMPARE(again.state().folder, folder.path());
        QCOMPARE(again.state().keep, 2);
    }

    void aFailureIsReportedAndLeavesNoFile() {
        RepositoryFixture scratch;
        QTemporaryDir parent;
        // A folder path that is never created, so the first attempt has nowhere to write.
        const QString gone = parent.filePath(QStringLiteral("usb-key"));
        AutoBackup backup(scratch.settings, scratch.database);
        backup.setFolder(gone); // a key that is not plugged in
        const auto failure = settle(backup.backupNow(day(4)));
        QVERIFY(failure.has_value());
        QVERIFY(!backup.state().lastError.isEmpty());
        // A failed attempt records an error and leaves lastBackupAt invalid, and no file appears
        // in the parent folder.
        QVERIFY(!backup.lastBackupAt().isValid());
        QVERIFY(files(parent.path()).isEmpty());

        // A folder that turns out not to be writable: nothing under the final name either.
        QVERIFY(QDir().mkpath(gone));
        // The backup name for the same day is taken by a directory, so writing the file there must
        // fail.
        QFile blocker(QDir(gone).filePath(QStringLiteral("kelvaro-backup-2026-12-04.db")));
        QVERIFY(QDir().mkpath(blocker.fileName())); // a folder where the file should go
        QVERIFY(settle(backup.backupNow(day(4))).has_value());
        // The directory is still there: the failed attempt neither replaced nor removed what sat
        // at the final name.
        QVERIFY(QFileInfo(blocker.fileName()).isDir());

        // Once the folder works again the next backup succeeds and clears the error.
        QVERIFY(QDir(blocker.fileName()).removeRecursively());
        // This is the same day as the failed attempts, so it writes the exact name that was
        // blocked.
        QCOMPARE(settle(backup.backupNow(day(4))), std::nullopt);
        QVERIFY(backup.state().lastError.isEmpty());
    }
};

QTEST_MAIN(TestAutoBackup)
#include "tst_autobackup.moc"
