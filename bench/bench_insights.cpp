// Measures the shop's figures on a large shop: the insights of a month and of a year (whole,
// and the longest single step the interface thread runs), and the dashboard figures. Each is
// quoted beside the very statements it ran (captured with the engine's trace, parameters
// written in) run in the sqlite3 shell on the same image.
//
//   kelvaro_bench_insights [REPAIRS] [SALES] [PRODUCTS] [RUNS]
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/repositories/AnalyticsRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"

#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/dashboard/DashboardPage.h"
#include "pages/insights/InsightsPage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// The statements a read runs, with their parameters written in: on the database's own
// connection, and on each connection opened meanwhile (a read may share its work with other
// connections on other threads), so the shell replays all of it, one statement after another.
class StatementLog {
public:
    explicit StatementLog(sqlite3* db)
        : m_db(db) {
        current = this;
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::trace, this);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::opened));
    }
    ~StatementLog() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementLog::opened));
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        current = nullptr;
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;
    QStringList take() {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_statements, {});
    }

private:
    static int opened(sqlite3* db, const char**, const void*) {
        if (current != nullptr) {
            sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &StatementLog::trace, current);
        }
        return SQLITE_OK;
    }
    static int trace(unsigned, void* context, void* statement, void*) {
        auto* log = static_cast<StatementLog*>(context);
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql != nullptr) {
            const QMutexLocker lock(&log->m_mutex);
            log->m_statements.append(QString::fromUtf8(sql));
            sqlite3_free(sql);
        }
        return 0;
    }

    static inline StatementLog* current = nullptr;
    sqlite3* m_db;
    QMutex m_mutex;
    QStringList m_statements;
};

struct TracedRead {
    const char* name;
    std::function<qsizetype()> run; // returns a count, so nothing is optimised out
    QStringList statements = {};    // filled by a traced run
};

// CPU time of the calling thread: what the read itself cost, whatever else runs on the
// machine (it is shared with builds: wall times vary with the load, printed beside).
double cpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void printLoad(const char* when) {
    double load[3] = {};
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %s: %.2f %.2f %.2f (%d cores)\n", when, load[0], load[1], load[2],
                    QThread::idealThreadCount());
    }
}

QString day(const QDate& date) {
    return date.toString(Qt::ISODate);
}

// Builds the screen on a cache of its own, shows it, waits for its figures and paints it.
template <typename Page>
void printScreen(const char* name, db::LocalDatabase& local, int runs) {
    QList<double> built;
    QList<double> painted;
    QList<double> builtCpu;
    QList<double> paintedCpu;
    for (int i = 0; i < runs; ++i) {
        hooks::QueryCache cache;
        Services services;
        services.database = &local;
        services.queryCache = &cache;
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuMs();
        Page page(services);
        built.append(msSince(timer));
        builtCpu.append(cpuMs() - cpu);
        page.resize(1200, 800);
        page.show();
        while (!page.isLoaded()) {
            QCoreApplication::processEvents();
        }
        (void)page.grab();
        painted.append(msSince(timer));
        paintedCpu.append(cpuMs() - cpu);
    }
    std::printf("%-34s %9.2f ms %9.2f ms %9.2f ms %9.2f ms\n", name, median(built),
                median(builtCpu), median(painted), median(paintedCpu));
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
    shape.products = args.size() > 3 ? args.at(3).toInt() : 20000;
    const int runs = args.size() > 4 ? args.at(4).toInt() : 20;
    shape.customers = 50000;
    shape.pictureBytes = 100;
    shape.marketplaceOrders = shape.repairs / 20;
    // Up to this morning, so today and the current month hold their share. Rows are written
    // oldest first with random ids, as a shop writes them; KELVARO_BENCH_LAYOUT=random gives
    // random times in id order instead (the other benchmarks' layout).
    shape.newest = QDateTime(QDate::currentDate(), QTime(8, 0));
    shape.chronological = qEnvironmentVariable("KELVARO_BENCH_LAYOUT") != QLatin1String("random");
    // KELVARO_BENCH_REPAIR_SALES=1: each repair paid has its sale, as the program records it.
    shape.repairSales = qEnvironmentVariableIntValue("KELVARO_BENCH_REPAIR_SALES") == 1;

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    // KELVARO_BENCH_IMAGE=path reads a kept image (KELVARO_BENCH_KEEP) instead of building one.
    if (const QString kept = qEnvironmentVariable("KELVARO_BENCH_IMAGE"); !kept.isEmpty()) {
        QDir().mkpath(QFileInfo(imagePath).path());
        if (!QFile::copy(kept, imagePath)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(kept));
            return 1;
        }
    } else if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // KELVARO_BENCH_KEEP=path keeps a copy of the image for the sqlite3 shell.
    if (const QString keep = qEnvironmentVariable("KELVARO_BENCH_KEEP"); !keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(imagePath, keep);
    }
    db::LocalDatabase local(nullptr, root);
    settle(local.initDatabase());
    db::Database& db = local.getDatabase();
    std::printf("%d repairs, %d sales, %d products, %d marketplace orders, image %.1f MB, %d runs "
                "each\n",
                shape.repairs, shape.sales, shape.products, shape.marketplaceOrders,
                double(imageSize(db)) / 1e6, runs);

    // KELVARO_BENCH_INDEXES=1: covering indexes for the figures, in memory first (and in the
    // shell), to show what the schema could gain.
    QString indexes;
    if (qEnvironmentVariableIntValue("KELVARO_BENCH_INDEXES") == 1) {
        indexes = QStringLiteral(
            "CREATE INDEX IF NOT EXISTS bench_sales_day ON sales(created_at, status, total, id);"
            "CREATE INDEX IF NOT EXISTS bench_sale_items_cost ON "
            "sale_items(sale_id, product_id, quantity);"
            "CREATE INDEX IF NOT EXISTS bench_repairs_day ON "
            "repairs(created_at, status, total_amount, id);"
            "CREATE INDEX IF NOT EXISTS bench_defects_cost ON repair_defects(repair_id, "
            "cost_price);"
            "CREATE INDEX IF NOT EXISTS bench_repair_products_cost ON "
            "repair_products(repair_id, product_id, quantity);"
            "CREATE INDEX IF NOT EXISTS bench_orders_day ON repair_marketplace_orders(ordered_at);"
            // The dashboard's repair lists load each repair's inspection items.
            "CREATE INDEX IF NOT EXISTS bench_inspection_repair ON "
            "repair_inspection_items(repair_id)");
        db.run(indexes);
        std::printf("with covering indexes for the figures\n");
    }

    AnalyticsRepository analytics(local);
    LoyaltyRepository loyalty(local);
    RepairRepository repairs(local, loyalty);
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    const auto insights = [&](const QDate& first, const QDate& last) {
        return [&analytics, first, last] {
            return qsizetype(analytics.getInsights(day(first), day(last)).sales.count);
        };
    };
    // KELVARO_BENCH_LOOP=N: only the year's read, N times, for a profiler; nothing printed.
    if (const int loops = qEnvironmentVariableIntValue("KELVARO_BENCH_LOOP"); loops > 0) {
        const auto year = insights(today.addDays(-365), today);
        for (int i = 0; i < loops; ++i) {
            (void)year();
        }
        return 0;
    }
    QList<TracedRead> cases = {
        {"getInsights, this month so far", insights(monthStart, today)},
        {"getInsights, last 30 days", insights(today.addDays(-30), today)},
        {"getInsights, last 365 days", insights(today.addDays(-365), today)},
        {"getDashboardStats",
         [&] { return qsizetype(repairs.getDashboardStats().repairs.size()); }},
    };
    for (TracedRead& c : cases) {
        StatementLog log(db.handle());
        (void)c.run();
        c.statements = log.take();
    }

    printLoad("before the reads");
    std::printf("%-34s %8s %12s %12s %12s %5s %12s %12s\n", "read (medians)", "records", "wall",
                "cpu", "max wall", "stmts", "shell wall", "shell cpu");
    for (const TracedRead& c : cases) {
        QList<double> timings;
        QList<double> cpuTimings;
        qsizetype records = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const double cpu = cpuMs();
            records = c.run();
            timings.append(msSince(timer));
            cpuTimings.append(cpuMs() - cpu);
        }
        QStringList statements = c.statements;
        // Opening a connection of its own runs these; the shell has its one connection.
        statements.removeIf([](const QString& statement) {
            return statement.startsWith(QLatin1String("ATTACH x AS")) ||
                   statement.startsWith(QLatin1String("PRAGMA mmap_size"));
        });
        const qsizetype statementCount = statements.size();
        // The shell lacks the program's own aggregates: COUNT() of the built-in max() of the
        // same columns stands in, so the engine still reads every row and column they are
        // given and the statement still gives one row.
        for (QString& statement : statements) {
            static const QRegularExpression own(
                QStringLiteral("kelvaro_figure_[a-z]+\\((.*?)\\) FROM period_days"));
            statement.replace(own, QStringLiteral("COUNT(max(\\1)) FROM period_days"));
        }
        if (!indexes.isEmpty()) {
            statements.prepend(indexes); // built by its first, untimed run
        }
        QList<ShellTime> shellTimes = sqliteShellTimes(imagePath, statements, runs);
        if (!indexes.isEmpty()) {
            shellTimes.removeFirst();
        }
        ShellTime shell;
        for (const ShellTime& t : shellTimes) {
            shell.wall += t.wall;
            shell.cpu += t.cpu;
        }
        std::printf("%-34s %8lld %9.2f ms %9.2f ms %9.2f ms %5lld %9.2f ms %9.2f ms\n", c.name,
                    static_cast<long long>(records), median(timings), median(cpuTimings),
                    maximum(timings), static_cast<long long>(statementCount), shell.wall,
                    shell.cpu);
        // KELVARO_BENCH_PLAN=1 prints the statements with their query plans.
        if (qEnvironmentVariableIntValue("KELVARO_BENCH_PLAN") == 1) {
            for (const QString& statement : c.statements) {
                std::printf("  %s\n", qPrintable(statement.left(400)));
                for (const QVariantMap& row :
                     db.select(QStringLiteral("EXPLAIN QUERY PLAN ") + statement)) {
                    std::printf("    %s\n",
                                qPrintable(row.value(QStringLiteral("detail")).toString()));
                }
            }
        }
    }

    // What the interface thread runs in one go: one step of the reader, each sized as the
    // insights hook sizes them (doubled below half its 8 ms budget, halved above it).
    std::printf("%-34s %8s %12s %12s %12s\n", "insights, stepped as the hook does", "steps",
                "longest", "longest cpu", "total");
    for (const auto& [name, first] : QList<std::pair<const char*, QDate>>{
             {"last 30 days", today.addDays(-30)}, {"last 365 days", today.addDays(-365)}}) {
        QList<double> longest;
        QList<double> longestCpu;
        QList<double> totals;
        int steps = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer total;
            total.start();
            InsightsReader reader(local, day(first), day(today));
            double slowest = 0;
            double slowestCpu = 0;
            steps = 0;
            int days = InsightsReader::DefaultStepDays;
            while (!reader.atEnd()) {
                QElapsedTimer timer;
                timer.start();
                const double cpu = cpuMs();
                reader.step(days);
                const double spent = msSince(timer);
                if (spent * 2 < 8) {
                    days = std::min(days * 2, InsightsReader::MaxStepDays);
                } else if (spent > 8) {
                    days = std::max(days / 2, 1);
                }
                slowest = std::max(slowest, spent);
                slowestCpu = std::max(slowestCpu, cpuMs() - cpu);
                ++steps;
            }
            (void)reader.result();
            totals.append(msSince(total));
            longest.append(slowest);
            longestCpu.append(slowestCpu);
        }
        std::printf("%-34s %8d %9.2f ms %9.2f ms %9.2f ms\n", name, steps, maximum(longest),
                    maximum(longestCpu), median(totals));
    }
    // The dashboard's repair reads, as its hooks run them (the newest few for the recent list,
    // the newest 100 for the overdue alert): the repairs' share of its first paint.
    std::printf("%-34s %8s %12s %12s\n", "dashboard repair reads", "records", "wall", "cpu");
    for (const auto& [name, limit] : QList<std::pair<const char*, int>>{
             {"findSummaries 5 (recent list)", 5}, {"findSummaries 100 (overdue alert)", 100}}) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuMs();
        const qsizetype records = repairs.findSummaries(limit).size();
        std::printf("%-34s %8lld %9.2f ms %9.2f ms\n", name, static_cast<long long>(records),
                    msSince(timer), cpuMs() - cpu);
    }
    // The screens: from construction to the first paint with figures. The constructor's share
    // is what holds the interface thread in one go (the dashboard's reads run in it).
    std::printf("%-34s %12s %12s %12s %12s\n", "screen (medians)", "built", "built cpu", "painted",
                "painted cpu");
    printScreen<pages::DashboardPage>("DashboardPage", local, std::min(runs, 5));
    printScreen<pages::InsightsPage>("InsightsPage (this month)", local, std::min(runs, 5));
    printLoad("at the end");
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    return 0;
}
