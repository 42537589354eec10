// The crash test as a stress run, by hand: starts the saving child (kelvaro_save_loop) again and
// again on the same store, kills it with SIGKILL at a random moment (during start-up, a whole
// image write after migrations, or a save), and checks the stored image the way the next start
// reads it. Every `FRESH_EVERY` kills the store starts empty, so start-up and the first whole
// image are hit as well as the ordinary saves.
//
//   kelvaro_stress_crash [KILLS] [MAX_DELAY_MS] [FRESH_EVERY]   (defaults 1000, 400, 50)
//
// Save n of the child inserts row "n<n>" and adds 1 to visit_count of every row whose rowid is
// n modulo 5, in one save. So an image that holds rows 0..S-1 must also hold exactly the
// visit counts of saves 0..S-1: a save applied in part shows up as a wrong count.
#include "db/BlobStore.h"
#include "db/Database.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

using namespace kelvaro::db;

namespace {

struct Tally {
    int kills = 0;
    int noImageYet = 0; // killed before the first image of a fresh store was written
    int opened = 0;
    int integrityOk = 0;
    int heldAcknowledged = 0;
    int wholeSaves = 0; // the image holds each save whole, none in part
    int killedBeforeFirstAck = 0;
    qint64 acknowledged = 0;
};

// The last number the child printed on a complete line: its last acknowledged save.
int lastAcknowledged(const QByteArray& output, int fallback) {
    const qsizetype end = output.lastIndexOf('\n');
    if (end < 0) {
        return fallback;
    }
    const qsizetype start = output.lastIndexOf('\n', end - 1) + 1;
    bool ok = false;
    const int n = output.mid(start, end - start).toInt(&ok);
    return ok ? n : fallback;
}

// Checks that rows 0..count-1 carry the visit counts of saves 0..count-1, applied whole.
bool savesAreWhole(Database& db, int count) {
    const QList<QVariantMap> rows = db.select(
        QStringLiteral("SELECT rowid AS r, id, visit_count AS v FROM customers ORDER BY rowid"));
    if (rows.size() != count) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        const QVariantMap& row = rows.at(k);
        const qint64 rowid = row.value(QStringLiteral("r")).toLongLong();
        if (rowid != k + 1 ||
            row.value(QStringLiteral("id")).toString() != QStringLiteral("n%1").arg(k)) {
            return false;
        }
        qint64 expected = 0;
        for (int m = k; m < count; ++m) {
            expected += (m % 5 == rowid % 5) ? 1 : 0;
        }
        if (row.value(QStringLiteral("v")).toLongLong() != expected) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int kills = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int maxDelayMs = args.size() > 2 ? args.at(2).toInt() : 400;
    const int freshEvery = args.size() > 3 ? args.at(3).toInt() : 50;

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    QRandomGenerator random(20260301);
    Tally tally;
    int mustHold = -1; // every row up to this number was acknowledged or already stored
    QElapsedTimer clock;
    clock.start();

    for (int round = 0; round < kills; ++round) {
        if (round % freshEvery == 0) {
            QDir(root).removeRecursively();
            mustHold = -1;
        }
        QProcess child;
        child.start(QStringLiteral(SAVE_LOOP_PATH), {root});
        if (!child.waitForStarted()) {
            std::fprintf(stderr, "cannot start %s\n", SAVE_LOOP_PATH);
            return 1;
        }
        const int delay = int(random.bounded(quint32(maxDelayMs) + 1));
        QElapsedTimer waited;
        waited.start();
        QByteArray output;
        while (waited.elapsed() < delay && child.state() == QProcess::Running) {
            child.waitForReadyRead(qMax<qint64>(1, delay - waited.elapsed()));
            output += child.readAllStandardOutput();
        }
        if (child.state() != QProcess::Running) {
            std::fprintf(stderr, "round %d: the child stopped by itself: %s\n", round,
                         child.readAllStandardError().constData());
            return 1;
        }
        child.kill(); // SIGKILL: no handler, no flush, no goodbye
        child.waitForFinished();
        output += child.readAllStandardOutput();
        ++tally.kills;

        const int acknowledged = lastAcknowledged(output, -1);
        tally.acknowledged += output.count('\n');
        if (acknowledged < 0) {
            ++tally.killedBeforeFirstAck;
        } else {
            mustHold = qMax(mustHold, acknowledged);
        }

        // What the next start reads: the engine settles a half-done transaction first.
        std::unique_ptr<Database> db;
        try {
            BlobStore store(root);
            auto image = store.load(1);
            if (!image) {
                if (mustHold < 0) {
                    ++tally.noImageYet;
                    continue;
                }
                std::printf("round %d: no image although save %d was acknowledged\n", round,
                            mustHold);
                continue;
            }
            const qint64 size = image->size;
            db = Database::adoptImage(image->release(), size);
            (void)db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
        } catch (const DbError& e) {
            std::printf("round %d: the image does not open: %s\n", round, qPrintable(e.message()));
            continue;
        }
        ++tally.opened;
        const QString integrity = db->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity == QLatin1String("ok")) {
            ++tally.integrityOk;
        } else {
            std::printf("round %d: integrity_check: %s\n", round, qPrintable(integrity));
        }
        const int stored = db->scalar(QStringLiteral("SELECT count(*) FROM customers")).toInt();
        const int held = db->scalar(QStringLiteral("SELECT count(*) FROM customers WHERE "
                                                   "CAST(substr(id, 2) AS INTEGER) <= ?"),
                                    {mustHold})
                             .toInt();
        if (held == mustHold + 1) {
            ++tally.heldAcknowledged;
        } else {
            std::printf("round %d: %d of the %d acknowledged saves held\n", round, held,
                        mustHold + 1);
        }
        if (savesAreWhole(*db, stored)) {
            ++tally.wholeSaves;
        } else {
            std::printf("round %d: a save is stored in part\n", round);
        }
        // The next child starts from what is stored: those rows count as kept from now on.
        mustHold = qMax(mustHold, stored - 1);
        if ((round + 1) % 100 == 0) {
            std::fprintf(stderr, "%d kills, %.0f s\n", round + 1, double(clock.elapsed()) / 1000);
        }
    }

    std::printf("kills                                  %d\n", tally.kills);
    std::printf("  before the child's first save        %d\n", tally.killedBeforeFirstAck);
    std::printf("  no image yet (fresh store)           %d\n", tally.noImageYet);
    std::printf("images opened                          %d\n", tally.opened);
    std::printf("passed integrity_check                 %d\n", tally.integrityOk);
    std::printf("held every acknowledged save           %d\n", tally.heldAcknowledged);
    std::printf("held every save whole (none in part)   %d\n", tally.wholeSaves);
    std::printf("acknowledged saves in all              %lld\n",
                static_cast<long long>(tally.acknowledged));
    std::printf("elapsed                                %.0f s\n", double(clock.elapsed()) / 1000);
    const int checked = tally.kills - tally.noImageYet;
    return tally.opened == checked && tally.integrityOk == checked &&
                   tally.heldAcknowledged == checked && tally.wholeSaves == checked
               ? 0
               : 1;
}
