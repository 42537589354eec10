// Measures what the repair list and the dashboard read on a large shop, before (every repair
// with all its related lists) and now (the lean summaries), and the repair list screen from
// construction until its board shows the 50 newest repairs. Each figure is the median of RUNS:
// wall-clock time and the CPU time of the interface thread; the sqlite3 shell runs the same
// main statement on the same image. The sourcing screen's reads follow, on one marketplace line
// for every twenty repairs. The load average is printed, since the machine may be shared.
//
//   kelvaro_bench_repairlist [REPAIRS] [RUNS]      (defaults 100 000 and 20; build in Release)
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/RepairOrderForm.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "pages/repairs/RepairsPage.h"
#include "pages/sourcing/SourcingPage.h"
#include "pages/sourcing/SourcingTable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// Counts only CPU time used by the calling thread, so work done on other threads is left out and
// the gap to wall time shows how long the interface thread waited; for example tv_sec 2 and
// tv_nsec 500000 give 2000.5 ms.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Keeps the first three fields of /proc/loadavg, the 1, 5 and 15 minute averages, and prints
// "unknown" where the file cannot be opened.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("unknown");
    }
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Holds the medians that measure returns, not single runs.
struct Timing {
    double wall;
    double cpu;
};

// The first call is untimed, so caches are filled before timing starts; the two medians are taken
// separately, so wall and CPU may come from different runs.
Timing measure(int runs, const std::function<void()>& run) {
    run(); // warm
    QList<double> wall;
    QList<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        run();
        wall.append(msSince(timer));
        cpu.append(threadCpuMs() - cpuStart);
    }
    return {median(wall), median(cpu)};
}

} // namespace

int main(int argc, char** argv) {
    // Set unconditionally, so the widgets below are built and painted without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopShape shape;
    // toInt gives 0 for an argument that is not a number, so a mistyped count becomes an empty
    // shop rather than the default.
    shape.repairs = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int runs = args.size() > 2 ? args.at(2).toInt() : 20;
    shape.customers = 20000;
    shape.sales = 1000;
    shape.products = 200;
    shape.pictureBytes = 100;
    // With the default 100 000 repairs this gives 5 000 marketplace lines.
    shape.marketplaceOrders = shape.repairs / 20; // a part sourced for one repair in twenty

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    // The shop is written as an image file under root before LocalDatabase is opened on root.
    if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    db::LocalDatabase local(nullptr, root);
    settle(local.initDatabase());
    db::Database& db = local.getDatabase();
    std::printf("%d repairs, image %.1f MB, schema version %d, %d runs each, load average %s\n",
                shape.repairs, double(imageSize(db)) / 1e6, db.schemaVersion(), runs,
                qPrintable(loadAverage()));

    LoyaltyRepository loyalty(local);
    RepairRepository repairs(local, loyalty);
    // The %1 limit is applied inside the subquery first, so the device and first-defect lookups
    // run only for the newest N repairs; the outer ORDER BY restores newest-first order after the
    // join.
    const QString summaries50 = QStringLiteral(
        "SELECT r.id, r.tracking_id, r.customer_name, r.status, r.priority, r.total_amount, "
        "r.paid_amount, r.estimated_completion, r.created_at, d.brand, d.device_name, "
        "d.device_type, d.serial_number, (SELECT f.defect_title FROM repair_defects f WHERE "
        "f.repair_id = r.id ORDER BY f.rowid LIMIT 1) AS first_defect FROM (SELECT * FROM repairs "
        "ORDER BY created_at DESC LIMIT %1) r LEFT JOIN repair_devices d ON d.rowid = (SELECT "
        "MIN(x.rowid) FROM repair_devices x WHERE x.repair_id = r.id) ORDER BY r.created_at DESC");
    // Row 477 replaces every "50" in this text, and the limit is the only "50" in it, so that copy
    // reads LIMIT 100.
    const QString oldList =
        QStringLiteral("SELECT * FROM repairs ORDER BY created_at DESC LIMIT 50 OFFSET 0");

    // Pairs a label, the statement the sqlite3 shell times for comparison, and the closure that
    // measure times.
    struct Row {
        const char* name;
        QString sql;
        std::function<void()> run;
    };
    // Each closure stores its count here, so the result of the timed work is used.
    QList<QJsonObject> sink;
    const QList<Row> rows{
        {"before: findAll(50) + repair-order form", oldList,
         [&] {
             qsizetype n = 0;
             for (const Repair& repair : repairs.findAll()) {
                 n += hooks::toRepairOrder(repair).size();
             }
             sink = {QJsonObject{{"n", n}}};
         }},
        {"list: findSummaries(50) + lean form", summaries50.arg(50),
         [&] {
             qsizetype n = 0;
             for (const RepairSummary& summary : repairs.findSummaries(50)) {
                 n += hooks::toRepairSummary(summary).size();
             }
             sink = {QJsonObject{{"n", n}}};
         }},
        {"dashboard recent: findSummaries(5)", summaries50.arg(5),
         [&] {
             sink = {QJsonObject{{"n", repairs.findSummaries(5).size()}}};
         }},
        {"before: overdue, findAll(100) + form",
         QString(oldList).replace(QStringLiteral("50"), QStringLiteral("100")),
         [&] {
             const QDateTime now = QDateTime::currentDateTimeUtc();
             qsizetype n = 0;
             for (const Repair& repair : repairs.findAll({}, 100)) {
                 n += hooks::isOverdue(hooks::toRepairOrder(repair), now) ? 1 : 0;
             }
             sink = {QJsonObject{{"n", n}}};
         }},
        {"overdue: findSummaries(100) + test", summaries50.arg(100),
         [&] {
             const QDateTime now = QDateTime::currentDateTimeUtc();
             qsizetype n = 0;
             for (const RepairSummary& summary : repairs.findSummaries(100)) {
                 n += hooks::isOverdue(hooks::toRepairSummary(summary), now) ? 1 : 0;
             }
             sink = {QJsonObject{{"n", n}}};
         }},
    };
    QStringList statements;
    for (const Row& row : rows) {
        statements.append(row.sql);
    }
    // One timing comes back for each statement, in order, so shell.at(i) lines up with rows.at(i).
    const QList<double> shell = sqliteShellTimings(imagePath, statements, runs);
    std::printf("%-42s %10s %10s %14s\n", "read", "wall", "thread CPU", "sqlite3 shell");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Timing t = measure(runs, rows.at(i).run);
        std::printf("%-42s %7.2f ms %7.2f ms %11.2f ms\n", rows.at(i).name, t.wall, t.cpu,
                    shell.at(i));
    }

    // The screen on a fresh query cache each time: construction until the board holds the 50
    // newest repairs (the event that opens it), then its first layout and paint (the next one).
    Services services;
    services.database = &local;
    QList<double> buildWall, buildCpu, paintWall, paintCpu;
    // runs + 1 passes; the first is dropped below as warm-up.
    for (int i = 0; i <= runs; ++i) {
        // A new cache on every pass makes the page read from the database instead of reusing the
        // previous pass's result.
        hooks::QueryCache cache(nullptr);
        services.queryCache = &cache;
        QElapsedTimer timer;
        double cpu = threadCpuMs();
        timer.start();
        pages::RepairsPage page(services);
        page.resize(1200, 800);
        // Events are processed until the board holds 50 repairs, so this loop ends only when the
        // shop holds at least 50.
        while (page.shownRepairs().size() < 50) {
            QCoreApplication::processEvents();
        }
        const double built = msSince(timer);
        const double builtCpu = threadCpuMs() - cpu;
        // CPU and wall clocks are restarted here, so the paint figure excludes construction.
        cpu = threadCpuMs();
        timer.restart();
        // Rendering into a pixmap forces the offscreen layout and paint that are timed.
        page.grab();
        if (i > 0) { // the first run warms up
            buildWall.append(built);
            buildCpu.append(builtCpu);
            paintWall.append(msSince(timer));
            paintCpu.append(threadCpuMs() - cpu);
        }
    }
    // Set beside shell.at(1), the lean list statement that the page's read matches.
    std::printf("%-42s %7.2f ms %7.2f ms %11.2f ms\n", "RepairsPage built with the 50 newest",
                median(buildWall), median(buildCpu), shell.at(1));
    std::printf("%-42s %7.2f ms %7.2f ms\n", "  its first layout and paint (1200x800)",
                median(paintWall), median(paintCpu));

    // The sourcing screen: every line read and shown at once (before), then its first page and
    // its searches as the screen reads them now, and the screen until its table holds the page.
    const QString allLines = QStringLiteral(
        "SELECT * FROM repair_marketplace_orders ORDER BY ordered_at DESC, rowid DESC");
    // With arg, '%%1%' becomes '%batterie%', a substring match on either column; LIMIT 201 reads
    // one line past the 200-line page.
    const QString linesLike =
        QStringLiteral("SELECT * FROM repair_marketplace_orders WHERE item_name LIKE '%%1%' OR "
                       "repair_id LIKE '%%1%' ORDER BY ordered_at DESC, rowid DESC LIMIT 201");
    const QList<Row> sourcing{
        {"before: sourcing, every line", allLines,
         [&] {
             sink = {QJsonObject{{"n", repairs.getAllMarketplaceOrders().size()}}};
         }},
        {"sourcing: first page (200)", allLines + QStringLiteral(" LIMIT 201"),
         [&] {
             sink = {QJsonObject{{"n", repairs.findMarketplaceOrders({}, {}, 200).orders.size()}}};
         }},
        {"sourcing: search \"batterie\"", linesLike.arg(QStringLiteral("batterie")),
         [&] {
             sink = {QJsonObject{
                 {"n", repairs.findMarketplaceOrders(QStringLiteral("batterie"), {}, 200)
                           .orders.size()}}};
         }},
        {"sourcing: search with no match", linesLike.arg(QStringLiteral("zzzz")),
         [&] {
             sink = {QJsonObject{
                 {"n",
                  repairs.findMarketplaceOrders(QStringLiteral("zzzz"), {}, 200).orders.size()}}};
         }},
    };
    statements.clear();
    for (const Row& row : sourcing) {
        statements.append(row.sql);
    }
    const QList<double> sourcingShell = sqliteShellTimings(imagePath, statements, runs);
    std::printf("%d marketplace lines\n", shape.marketplaceOrders);
    for (qsizetype i = 0; i < sourcing.size(); ++i) {
        const Timing t = measure(runs, sourcing.at(i).run);
        std::printf("%-42s %7.2f ms %7.2f ms %11.2f ms\n", sourcing.at(i).name, t.wall, t.cpu,
                    sourcingShell.at(i));
    }
    QList<double> sourcingWall, sourcingCpu;
    for (int i = 0; i <= runs; ++i) {
        hooks::QueryCache cache(nullptr);
        services.queryCache = &cache;
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        pages::SourcingPage page(services);
        page.resize(1200, 800);
        // Capped at the line count, so a shop with fewer than 200 lines still ends the wait: 5 000
        // lines wait for 200 rows, 100 repairs (5 lines) wait for 5.
        const int expected = std::min(shape.marketplaceOrders, 200);
        while (page.model()->rowCount() < expected) {
            QCoreApplication::processEvents();
        }
        // The first pass warms up and is not recorded.
        if (i > 0) {
            sourcingWall.append(msSince(timer));
            sourcingCpu.append(threadCpuMs() - cpu);
        }
    }
    std::printf("%-42s %7.2f ms %7.2f ms\n", "SourcingPage built with its first page",
                median(sourcingWall), median(sourcingCpu));
    // Compared with the load average printed at the start, this shows whether other work on the
    // machine may have affected the figures.
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
