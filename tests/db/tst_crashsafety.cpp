/*
 * Runs the child program at SAVE_LOOP_PATH against one store folder for six rounds, killing it
 * each time at a random point in its save loop. After each kill the stored image is loaded and
 * checked. The child prints each row number once that row's save has completed, and it numbers new
 * rows from the current row count. So every round continues the same numbering, and the last
 * printed number bounds what must have survived.
 */
#include "db/BlobStore.h"
#include "db/Database.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro::db;

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    // A process killed at random moments while saving leaves a stored image that opens, passes
    // the integrity check and holds every change whose save had completed.
    void killedWhileSavingLosesNothingCompleted() {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
        // -1 means no save has completed yet, so the first target is 5 to 59 rows in.
        int lastCompleted = -1;
        for (int round = 0; round < 6; ++round) {
            QProcess child;
            child.start(QStringLiteral(SAVE_LOOP_PATH), {root});
            QVERIFY(child.waitForStarted());
            QByteArray output;
            // bounded(5, 60) yields 5..59, so with lastCompleted at 10 the child is killed once it
            // has printed some number from 16 to 70.
            const int target = lastCompleted + 1 + QRandomGenerator::global()->bounded(5, 60);
            int seen = lastCompleted;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             output += child.readAllStandardOutput();
                             const QList<QByteArray> lines = output.trimmed().split('\n');
                             if (!output.trimmed().isEmpty()) {
                                 seen = lines.last().toInt();
                             }
                             // The wait also stops if the child has exited by itself, and the next
                             // check then fails the round because the kill must hit a running
                             // child.
                             return seen >= target || child.state() == QProcess::NotRunning;
                         },
                         60000),
                     "the saving child made no progress");
            QCOMPARE(child.state(), QProcess::Running);
            child.kill(); // SIGKILL: no handler, no flush, no goodbye
            QVERIFY(child.waitForFinished());
            output += child.readAllStandardOutput();
            const QList<QByteArray> lines = output.trimmed().split('\n');
            // Output read after the kill may hold a few more completed saves, so the last line is
            // taken again.
            lastCompleted = lines.last().toInt();

            BlobStore store(root);
            auto image = store.load(1);
            QVERIFY(image);
            const qint64 size = image->size;
            auto db = Database::adoptImage(image->release(), size);
            QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            const int stored = db->scalar(QStringLiteral("SELECT count(*) FROM customers")).toInt();
            // More rows than completed saves is allowed, because a save can reach the disk before
            // the child has printed its number.
            QVERIFY2(stored >= lastCompleted + 1,
                     qPrintable(QStringLiteral("%1 rows stored, %2 saves completed")
                                    .arg(stored)
                                    .arg(lastCompleted + 1)));
            // Rows are numbered without gaps: nothing completed went missing in between.
            QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM customers WHERE "
                                               "CAST(substr(id, 2) AS INTEGER) < ?"),
                                {lastCompleted + 1})
                         .toInt(),
                     lastCompleted + 1);
            // The child numbers new rows from count(*), so the next round's baseline is the last
            // stored row and not the last printed one.
            lastCompleted = stored - 1;
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
