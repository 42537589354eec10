// Measures the repair detail screen on a large shop (100 000 repairs by default, with the
// schema's indexes): opening a repair (the cached read, then the screen until it shows the
// repair and has painted it), a status change and a payment from the call until durable. Each
// figure is given as wall time and as CPU time of the interface thread, with the load average
// (other builds may share the machine), beside the same statements in the sqlite3 shell: the
// reads on the image in memory, the writes committed to a copy of the image on disk with
// synchronous = FULL.
//
//   kelvaro_bench_repairdetail [REPAIRS] [SALES] [CUSTOMERS] [RUNS]
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "hooks/QueryCache.h"
#include "hooks/QueryObserver.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "pages/repairs/RepairDetailPage.h"
#include "store/Router.h"
#include "utils/Identifiers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("?");
    }
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Runs the event loop until `future` finishes (no polling delay, unlike qWaitFor).
template <typename T>
void waitFor(QFuture<T> future) {
    if (future.isFinished()) {
        return;
    }
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    loop.exec();
}

struct Timing {
    QList<double> wall;
    QList<double> cpu;
};

void report(const char* name, const Timing& t, const QString& shell = {}) {
    std::printf("%-46s %7.2f ms %7.2f ms %7.2f ms %7.2f ms  %s\n", name, median(t.wall),
                maximum(t.wall), median(t.cpu), maximum(t.cpu), qPrintable(shell));
}

// Each run of `statements` (a transaction, say) committed to the image file at `path` in the
// sqlite3 shell with synchronous = FULL: the median of the runs' summed times, in ms.
double shellDurable(const QString& path, const std::function<QStringList(int)>& statements,
                    int runs) {
    QString script = QStringLiteral(".open ") + path +
                     QStringLiteral("\nPRAGMA synchronous = FULL;\n.output /dev/null\n.timer on\n");
    qsizetype perRun = 0;
    for (int i = 0; i < runs; ++i) {
        const QStringList run = statements(i);
        perRun = run.size();
        for (const QString& sql : run) {
            script += sql + QStringLiteral(";\n");
        }
    }
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const QString out = QString::fromUtf8(shell.readAllStandardOutput());
    static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
    QList<double> all;
    for (auto it = timing.globalMatch(out); it.hasNext();) {
        all.append(it.next().captured(1).toDouble() * 1000.0);
    }
    QList<double> sums;
    for (qsizetype r = 0; perRun > 0 && (r + 1) * perRun <= all.size(); ++r) {
        double sum = 0;
        for (qsizetype k = 0; k < perRun; ++k) {
            sum += all.at(r * perRun + k);
        }
        sums.append(sum);
    }
    return median(sums);
}

QString ms(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopShape shape;
    shape.repairs = args.size() > 1 ? args.at(1).toInt() : 100000;
    shape.sales = args.size() > 2 ? args.at(2).toInt() : 300000;
    shape.customers = args.size() > 3 ? args.at(3).toInt() : 50000;
    const int runs = args.size() > 4 ? args.at(4).toInt() : 20;
    shape.products = 2000;
    shape.pictureBytes = 100;
    shape.marketplaceOrders = shape.repairs / 20;

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The shell's durable writes go to a copy, so both sides start from the same image.
    const QString shellCopy = dir.filePath(QStringLiteral("shell-copy.db"));
    QFile::copy(imagePath, shellCopy);

    I18n i18n(nullptr);
    i18n.init({QStringLiteral("en")});
    db::LocalDatabase local(nullptr, root);
    settle(local.initDatabase());
    db::Database& db = local.getDatabase();
    hooks::QueryCache cache;
    Router router(QStringLiteral("/repairs"));
    Services services;
    services.database = &local;
    services.queryCache = &cache;
    services.router = &router;
    std::printf("%d repairs, %d sales, %d customers, %d marketplace orders, image %.1f MB, %d runs "
                "each; load average %s\n",
                shape.repairs, shape.sales, shape.customers, shape.marketplaceOrders,
                double(imageSize(db)) / 1e6, runs, qPrintable(loadAverage()));

    // Repairs spread over the table, a different one for each run (no cached result).
    QRandomGenerator random(7);
    QStringList ids;
    for (int i = 0; i < 4 * runs + 4; ++i) {
        ids.append(db.scalar(QStringLiteral("SELECT id FROM repairs WHERE rowid = ?"),
                             {1 + int(random.bounded(quint32(shape.repairs)))})
                       .toString());
    }
    int next = 0;

    std::printf("%-46s %10s %10s %10s %10s  %s\n", "", "wall med", "wall max", "cpu med", "cpu max",
                "sqlite3 shell");

    // The cached read the screen starts with, on its own.
    Timing read;
    for (int i = 0; i < runs + 1; ++i) {
        const QString id = ids.at(next++);
        QObject owner;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        hooks::QueryObserver* observer = hooks::useRepairOrder(services, &owner, id);
        QEventLoop loop;
        QObject::connect(observer, &hooks::QueryObserver::changed, &loop, [&] {
            if (observer->isSuccess()) {
                loop.quit();
            }
        });
        if (!observer->isSuccess()) {
            loop.exec();
        }
        if (i > 0) { // the first warms the caches
            read.wall.append(msSince(timer));
            read.cpu.append(threadCpuMs() - cpu);
        }
    }
    const QString someId = ids.first();
    QStringList detailSql{QStringLiteral("SELECT * FROM repairs WHERE id = '%1'").arg(someId)};
    for (const char* table : {"repair_devices", "repair_defects", "repair_products",
                              "repair_inspection_items", "repair_marketplace_orders"}) {
        detailSql.append(QStringLiteral("SELECT * FROM %1 WHERE repair_id IN ('%2') ORDER BY rowid")
                             .arg(QLatin1String(table), someId));
    }
    const QList<double> shellReads = sqliteShellTimings(imagePath, detailSql, runs);
    double shellDetail = 0;
    for (double t : shellReads) {
        shellDetail += t;
    }
    report("useRepairOrder (repair and its five lists)", read,
           ms(shellDetail) + QStringLiteral(" (6 statements; the repair by id ") +
               ms(shellReads.first()) + QLatin1Char(')'));

    // The screen: built, the repair read and shown, then painted at 1200 x 800.
    Timing open;
    Timing paint;
    for (int i = 0; i < runs + 1; ++i) {
        const QString id = ids.at(next++);
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        auto* page = new pages::RepairDetailPage(services, id);
        page->resize(1200, 800);
        QEventLoop loop;
        QObject::connect(page, &pages::RepairDetailPage::repairShown, &loop, &QEventLoop::quit);
        page->show();
        if (page->repair().isEmpty()) {
            loop.exec();
        }
        const double shownWall = msSince(timer);
        const double shownCpu = threadCpuMs() - cpu;
        (void)page->grab();
        if (i > 0) {
            open.wall.append(shownWall);
            open.cpu.append(shownCpu);
            paint.wall.append(msSince(timer) - shownWall);
            paint.cpu.append(threadCpuMs() - cpu - shownCpu);
        }
        delete page;
    }
    report("detail screen: built until the repair shows", open);
    report("detail screen: first paint after that", paint);

    // Durable writes through the data-access layer, as the screen and the dialog call them:
    // the interface thread's share (the call returns), then until the change is on disk.
    const QStringList statuses{QStringLiteral("In Progress"), QStringLiteral("On Hold")};
    Timing statusCall;
    Timing statusDurable;
    for (int i = 0; i < runs; ++i) {
        const QString id = ids.at(next++);
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        QFuture<QJsonObject> done = hooks::useUpdateRepairStatus(services, id, statuses.at(i % 2));
        statusCall.wall.append(msSince(timer));
        statusCall.cpu.append(threadCpuMs() - cpu);
        waitFor(done);
        waitFor(local.whenSaved()); // done at commit; durable once its save finished
        statusDurable.wall.append(msSince(timer));
        statusDurable.cpu.append(threadCpuMs() - cpu);
    }
    const QString now = isoTimestamp();
    const double shellStatus = shellDurable(
        shellCopy,
        [&](int i) {
            const QString id = ids.at(i);
            return QStringList{
                QStringLiteral("BEGIN"),
                QStringLiteral("UPDATE repairs SET status = '%1', completed_at = NULL, "
                               "updated_at = '%2' WHERE id = '%3'")
                    .arg(statuses.at(i % 2), now, id),
                QStringLiteral("INSERT INTO repair_status_history (id, repair_id, old_status, "
                               "new_status, created_at) VALUES ('%1', '%2', 'x', '%3', '%4')")
                    .arg(newId(), id, statuses.at(i % 2), now),
                QStringLiteral("COMMIT")};
        },
        runs);
    report("status change: the call (interface thread)", statusCall);
    report("status change: until durable", statusDurable,
           ms(shellStatus) + QStringLiteral(" (update + history row, committed to disk)"));

    Timing payCall;
    Timing payDurable;
    for (int i = 0; i < runs; ++i) {
        const QString id = ids.at(next++);
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        QFuture<QJsonObject> done = hooks::useProcessRepairPayment(
            services, id,
            {{QStringLiteral("payment_method"), QStringLiteral("cash")},
             {QStringLiteral("amount"), 1.0}});
        payCall.wall.append(msSince(timer));
        payCall.cpu.append(threadCpuMs() - cpu);
        waitFor(done);
        waitFor(local.whenSaved()); // done at commit; durable once its save finished
        payDurable.wall.append(msSince(timer));
        payDurable.cpu.append(threadCpuMs() - cpu);
    }
    const double shellPayment = shellDurable(
        shellCopy,
        [&](int i) {
            const QString id = ids.at(i);
            const QString sale = newId();
            return QStringList{
                QStringLiteral("BEGIN"),
                QStringLiteral("UPDATE repairs SET paid_amount = paid_amount + 1, updated_at = "
                               "'%1' WHERE id = '%2'")
                    .arg(now, id),
                QStringLiteral("INSERT INTO sales (id, transaction_id, subtotal, total, "
                               "paid_amount, payment_method, created_at) VALUES ('%1', 'S-%1', "
                               "1, 1, 1, 'cash', '%2')")
                    .arg(sale, now),
                QStringLiteral(
                    "INSERT INTO sale_items (id, sale_id, item_type, item_name, quantity, "
                    "unit_price, total) VALUES ('%1', '%2', 'service', 'Réparation', 1, 1, 1)")
                    .arg(newId(), sale),
                QStringLiteral("COMMIT")};
        },
        runs);
    report("payment: the call (interface thread)", payCall);
    report("payment: until durable", payDurable,
           ms(shellPayment) + QStringLiteral(" (repair, sale and its line, committed to disk)"));
    std::printf("load average at the end %s; peak memory %.0f MB\n", qPrintable(loadAverage()),
                peakMemoryMb());
    return 0;
}
