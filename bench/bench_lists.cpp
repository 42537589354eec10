// What long catalogue lists cost the interface thread on a large shop: refreshing the merged
// item list (useAllItems), and narrowing it on each keystroke in the one list model, shown by
// a list view, beside the same search as a LIKE statement in the sqlite3 shell on the same
// image (`.open --deserialize`). Every event the interface thread handles is timed, so the
// figures are what the user would feel: the longest single event, which must stay under 16 ms.
// Times are CPU time of the interface thread; the wall-clock time of a whole refresh is given
// too.
//
//   kelvaro_bench_lists [PRODUCTS] [PICTURE_BYTES] [RUNS]
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "components/ui/RecordListModel.h"
#include "db/LocalDatabase.h"
#include "db/repositories/ProductRepository.h"
#include "hooks/CatalogLists.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useDevices.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/OfflineStore.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// CPU time of the calling thread in ms: what the interface thread itself spends, whatever
// else the machine runs meanwhile (wall-clock figures on a busy machine mostly measure waiting
// for a core).
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times every event the interface thread handles while recording (nested deliveries count
// in the event that caused them).
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth > 0 || !m_recording) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        ++m_depth;
        const double start = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const double ms = threadCpuMs() - start;
        m_busy += ms;
        if (ms > m_longest) {
            m_longest = ms;
            if (qEnvironmentVariableIsSet("KELVARO_BENCH_WHICH")) {
                std::fprintf(stderr, "  longest so far: %.2f ms, event %d to %s\n", ms,
                             int(event->type()), receiver->metaObject()->className());
            }
        }
        return handled;
    }

    void record() {
        m_recording = true;
        m_busy = 0;
        m_longest = 0;
    }
    void stop() { m_recording = false; }
    double longest() const { return m_longest; }
    double busy() const { return m_busy; }

private:
    bool m_recording = false;
    int m_depth = 0;
    double m_busy = 0;
    double m_longest = 0;
};

QString quoted(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

void printRow(const char* what, const QList<double>& timings, const QString& extra = {}) {
    std::printf("  %-46s %7.2f ms %7.2f ms %s\n", what, median(timings), maximum(timings),
                qPrintable(extra));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    ShopShape shape;
    shape.products = args.size() > 1 ? args.at(1).toInt() : 20000;
    shape.pictureBytes = args.size() > 2 ? args.at(2).toInt() : 10000;
    const int runs = args.size() > 3 ? args.at(3).toInt() : 10;
    shape.categories = 20;

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    db::LocalDatabase local(&settings, root);
    auto opened = local.initDatabase();
    (void)QTest::qWaitFor([&] { return opened.isFinished(); }, 600000);
    opened.waitForFinished();
    std::printf("%d products (pictures of %d bytes), image %.1f MB, %d runs each; times on the "
                "interface thread: median, max\n",
                shape.products, shape.pictureBytes, double(imageSize(local.getDatabase())) / 1e6,
                runs);

    // The remote side as a shop without any backend configured: the item list is the local
    // catalogue alone.
    MemoryCredentialVault vault;
    AuthStore auth(settings, vault);
    api::ApiClient erp(auth);
    api::MarketplaceClient marketplace(auth, QStringLiteral("http://127.0.0.1:9"));
    api::BackendFactory backends(auth, erp, marketplace);
    OfflineStore offline(settings);
    hooks::QueryCache cache(&settings);
    cache.restore(); // results are persisted, as in the program
    Services services;
    services.settings = &settings;
    services.database = &local;
    services.queryCache = &cache;
    services.backends = &backends;
    services.offline = &offline;
    services.remoteAuth = &auth;

    // 1. Refreshing the merged item list.
    std::printf("\nmerged item list (useAllItems), %d products\n", shape.products);
    {
        QList<double> before;
        ProductRepository products(local);
        for (int i = 0; i < runs; ++i) {
            const double start = threadCpuMs();
            const QJsonArray merged = hooks::catalog::mergeItems(
                {}, products.findAll(false, ProductRepository::Pictures::Omitted));
            before.append(threadCpuMs() - start);
            Q_ASSERT(merged.size() > 0);
        }
        printRow("before: read, merge and sort in one event", before);
    }
    QList<double> longest, busy, wall, persist;
    QObject owner;
    hooks::QueryObserver* items = hooks::useAllItems(services, &owner);
    (void)QTest::qWaitFor([&] { return items->isSuccess(); }, 120000);
    qsizetype count = 0;
    for (int i = 0; i < runs; ++i) {
        QTest::qWait(1500); // the previous persist has run
        app.record();
        QElapsedTimer timer;
        timer.start();
        cache.invalidateQueries({QStringLiteral("allItems")});
        (void)QTest::qWaitFor([&] { return !items->isFetching(); }, 120000);
        wall.append(msSince(timer));
        app.stop();
        longest.append(app.longest());
        busy.append(app.busy());
        count = items->data<QJsonArray>().size();
        // The query cache persists results at most once a second: that event too.
        app.record();
        QTest::qWait(1300);
        app.stop();
        persist.append(app.longest());
    }
    printRow("now: longest single event", longest);
    printRow("now: all events of the refresh together", busy);
    printRow("now: request to result (wall clock)", wall, QStringLiteral("%1 items").arg(count));
    printRow("then persisting the query cache (longest event)", persist);

    // 2. Keystroke to filtered results: the list model over the merged list, in a list view.
    const QJsonArray merged = items->data<QJsonArray>();
    ui::RecordListModel model;
    model.setSearchKeys(
        {QStringLiteral("item_name"), QStringLiteral("item_code"), QStringLiteral("item_group")});
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(480, 640);
    view.show();
    {
        QList<double> setRecords, loadLongest;
        QList<QJsonObject> objects;
        for (const QJsonValue& value : merged) {
            objects.append(value.toObject());
        }
        for (int i = 0; i < runs; ++i) {
            const double start = threadCpuMs();
            model.setRecords(objects);
            QCoreApplication::processEvents();
            setRecords.append(threadCpuMs() - start);
            app.record();
            QFuture<void> loaded = model.loadRecords(merged);
            (void)QTest::qWaitFor([&] { return loaded.isFinished(); }, 60000);
            QCoreApplication::processEvents();
            app.stop();
            loadLongest.append(app.longest());
        }
        std::printf("\nlist model over %lld items\n", static_cast<long long>(merged.size()));
        printRow("setRecords (folding here)", setRecords);
        printRow("loadRecords (folding on a worker): longest event", loadLongest);
    }

    const QStringList typed = {QStringLiteral("é"),
                               QStringLiteral("éc"),
                               QStringLiteral("écr"),
                               QStringLiteral("écra"),
                               QStringLiteral("écran"),
                               QStringLiteral("écran a"),
                               QStringLiteral("écran ap"),
                               QStringLiteral("écran app"),
                               QStringLiteral("écran appl"),
                               QStringLiteral("écran apple 1"),
                               QStringLiteral("écran apple 12"),
                               QStringLiteral("écran apple 1"),
                               QStringLiteral("écran"),
                               QStringLiteral("sku-01999"),
                               QStringLiteral("zzqx"),
                               QString()};
    const QString search = QStringLiteral(
        "SELECT p.id, p.sku, p.name, p.description, p.category_id, p.price, p.cost_price, "
        "p.stock, p.min_stock, p.is_service, p.is_active, p.created_at, p.updated_at, c.name AS "
        "category_name FROM products p LEFT JOIN product_categories c ON c.id = p.category_id "
        "WHERE p.is_active = 1 AND (p.name LIKE %1 OR p.sku LIKE %1 OR p.description LIKE %1) "
        "ORDER BY p.name");
    QStringList statements;
    for (const QString& text : typed) {
        statements.append(search.arg(quoted(QLatin1Char('%') + text + QLatin1Char('%'))));
    }
    const QList<double> shell = sqliteShellTimings(imagePath, statements, runs);

    std::printf("\nkeystroke to filtered results (setFilterText and the view's update)\n");
    std::printf("  %-46s %10s %10s %6s %14s\n", "typed", "median", "max", "rows", "sqlite3 LIKE");
    QList<QList<double>> timings(typed.size());
    QList<int> rows(typed.size());
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < typed.size(); ++k) {
            const double start = threadCpuMs();
            model.setFilterText(typed.at(k));
            QCoreApplication::processEvents(); // the view lays out and paints
            timings[k].append(threadCpuMs() - start);
            rows[k] = model.rowCount();
        }
    }
    for (int k = 0; k < typed.size(); ++k) {
        const QString label = typed.at(k).isEmpty()
                                  ? QStringLiteral("(cleared)")
                                  : QLatin1Char('"') + typed.at(k) + QLatin1Char('"');
        std::printf("  %-46s %7.2f ms %7.2f ms %6d %11.0f ms\n", qPrintable(label),
                    median(timings.at(k)), maximum(timings.at(k)), rows.at(k), shell.value(k));
    }
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    return 0;
}
