// Measures the counter and the sales history on a large shop: a keystroke in the grid's search
// and in the customer search, adding to the cart with its totals, storing a sale until it is
// durable, the first page of a month of sales, and exporting that month; each beside the same
// SQL in the sqlite3 shell on the same image (loaded into memory with `.open --deserialize`).
//
//   kelvaro_bench_pos [PRODUCTS] [DEFECTS] [CUSTOMERS] [SALES] [RUNS]
//   (defaults 20 000, 2 000, 50 000, 300 000, 20)
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/SalesRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useSales.h"
#include "pages/pos/CustomerSearchModal.h"
#include "pages/pos/PosLogic.h"
#include "pages/pos/POSPage.h"
#include "pages/sales/SalesHistoryPage.h"
#include "pages/sales/SalesTreeModel.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/OfflineStore.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

// One table row: the median and maximum of the timings in ms, beside the shell's time for the same
// SQL. Rows with no shell counterpart pass 0.
void printRow(const char* what, const QList<double>& timings, double shell) {
    std::printf("%-46s %8.2f ms %8.2f ms %10.0f ms\n", what, median(timings), maximum(timings),
                shell);
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication exists, so the benchmark runs without a display whatever the
    // caller's environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Test mode keeps standard paths apart from the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments();
    ShopShape shape;
    // Arguments fill the shape by position. A missing one keeps its default, and toInt turns a
    // non-numeric one into 0. Picture size and category count are fixed.
    shape.products = args.size() > 1 ? args.at(1).toInt() : 20000;
    shape.defects = args.size() > 2 ? args.at(2).toInt() : 2000;
    shape.customers = args.size() > 3 ? args.at(3).toInt() : 50000;
    shape.sales = args.size() > 4 ? args.at(4).toInt() : 300000;
    const int runs = args.size() > 5 ? args.at(5).toInt() : 20;
    shape.pictureBytes = 64;
    shape.categories = 20;

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    // storeShop returns an empty string on success and a message otherwise.
    if (const QString error = storeShop(shape, imagePath); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    db::LocalDatabase local(&settings, root);
    auto opened = local.initDatabase();
    (void)QTest::qWaitFor([&] { return opened.isFinished(); }, 600000);
    opened.waitForFinished();
    std::printf("%d products, %d defects, %d customers, %d sales, image %.1f MB, %d runs each\n",
                shape.products, shape.defects, shape.customers, shape.sales,
                double(imageSize(local.getDatabase())) / 1e6, runs);

    // The remote side with no site configured: the merged lists are the local catalogue.
    MemoryCredentialVault vault;
    // The remote stack is built with no site configured, and the marketplace is given a local
    // address.
    AuthStore auth(settings, vault);
    api::ApiClient erp(auth);
    api::MarketplaceClient marketplace(auth, QStringLiteral("http://127.0.0.1:9"));
    api::BackendFactory backends(auth, erp, marketplace);
    api::NetworkStatusTracker network;
    OfflineStore offline(settings);
    hooks::QueryCache cache;
    // Services gets the seven members set below.
    Services services;
    services.settings = &settings;
    services.database = &local;
    services.queryCache = &cache;
    services.remoteAuth = &auth;
    services.backends = &backends;
    services.network = &network;
    services.offline = &offline;

    // The SQL each step stands beside.
    const QString catalogueSql = QStringLiteral(
        "SELECT p.id, p.sku, p.name, p.description, p.category_id, p.price, p.cost_price, "
        "p.stock, p.min_stock, p.is_service, p.is_active, p.created_at, p.updated_at, c.name AS "
        "category_name FROM products p LEFT JOIN product_categories c ON c.id = p.category_id "
        "WHERE p.is_active = 1 ORDER BY p.name");
    // Matches "batterie 1", the text typed key by key into the grid's search below, against name
    // or sku.
    const QString searchSql = QStringLiteral(
        "SELECT p.id, p.name, p.sku, p.price FROM products p WHERE p.is_active = 1 AND (p.name "
        "LIKE '%batterie 1%' OR p.sku LIKE '%batterie 1%') ORDER BY p.name");
    // A sale's statements: its row, a line, the stock (each its own transaction in the shell).
    const QStringList saleSql{
        QStringLiteral(
            "INSERT INTO sales (id, transaction_id, subtotal, total, paid_amount, "
            "payment_method, status, created_at) VALUES (lower(hex(randomblob(16))), 'SHELL-' || "
            "hex(randomblob(8)), 35, 41.65, 50, 'cash', 'completed', "
            "strftime('%Y-%m-%dT%H:%M:%fZ','now'))"),
        QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, item_name, "
                       "unit_price, quantity, total, created_at) VALUES "
                       "(lower(hex(randomblob(16))), 'x', 'prod-x', 'product', 'Chargeur', 35, 1, "
                       "35, 'now')"),
        QStringLiteral("UPDATE products SET stock = stock - 1 WHERE id = "
                       "'prod0000-0000-4000-8000-000000000007'")};
    const QString monthStart = QStringLiteral("2026-10-31");
    const QString monthEnd = QStringLiteral("2026-11-30");
    // The range starts at monthStart and ends before 2026-12-01, the day after monthEnd. That is
    // the interval the history page is given below.
    const QString range = QStringLiteral(" FROM sales WHERE created_at >= '%1' AND created_at < "
                                         "'2026-12-01'")
                              .arg(monthStart);
    // Count, total, cash share, card share and discounts. A split sale counts half toward each
    // method, so a split sale of 100 adds 50 to cash and 50 to card.
    const QString figuresSql =
        QStringLiteral("SELECT COUNT(*), SUM(total), SUM(CASE payment_method WHEN 'cash' THEN "
                       "total WHEN 'split' THEN total / 2.0 END), SUM(CASE payment_method WHEN "
                       "'card' THEN total WHEN 'split' THEN total / 2.0 END), "
                       "SUM(discount_amount)") +
        range;
    // The newest 20 sales of the range, with rowid breaking ties in created_at: the history's
    // first page.
    const QString pageSql = QStringLiteral("SELECT *") + range +
                            QStringLiteral(" ORDER BY created_at DESC, rowid DESC LIMIT 20");
    const QString exportSql = QStringLiteral("SELECT *") + range +
                              QStringLiteral(" ORDER BY created_at DESC, rowid DESC");
    // One statement per entry (the shell times each statement on its own).
    QStringList statements{catalogueSql, searchSql, figuresSql, pageSql, exportSql};
    // The statement order fixes the timing indices: 0 catalogue, 1 search, 2 figures, 3 page, 4
    // export, and 5 onward the sale's statements.
    statements += saleSql;
    const QList<double> timings = sqliteShellTimings(imagePath, statements, runs);
    double saleShell = 0;
    // The sale's three statements are summed into one figure, since the program stores a sale in
    // one step.
    for (qsizetype i = 5; i < timings.size(); ++i) {
        saleShell += timings.at(i);
    }
    // Shell figures in table order: counter opening, keystroke, sale, first page (figures plus
    // page), export. value() gives 0 where the shell returned fewer timings.
    const QList<double> shell{timings.value(0), timings.value(1), saleShell,
                              timings.value(2) + timings.value(3), timings.value(4)};

    std::printf("%-46s %11s %11s %13s\n", "step", "median", "max", "sqlite3 shell");

    // The counter opening: the catalogue read and the grid's entries built.
    QElapsedTimer timer;
    // The timing covers building and showing the window and page until the catalogue model holds
    // entries, waiting up to 60 s.
    timer.start();
    QWidget window;
    window.resize(1280, 860);
    auto* pos = new pages::POSPage(services, &window);
    pos->resize(window.size());
    window.show();
    (void)QTest::qWaitFor([&] { return pos->catalogue()->totalCount() > 0; }, 60000);
    const double openMs = msSince(timer);
    std::printf("%-46s %8.2f ms %11s %10.0f ms   (%d entries)\n", "counter opens, catalogue built",
                openMs, "", shell.at(0), pos->catalogue()->totalCount());

    // What the opening is made of.
    {
        QList<double> read, build, fold;
        // Each part runs outside the page so it is timed alone, runs / 5 times and at least once:
        // the repository reads without pictures, the grid entries, and setRecords on a model
        // searching name and sku.
        for (int i = 0; i < std::max(1, runs / 5); ++i) {
            timer.restart();
            const QList<Product> products =
                ProductRepository(local).findAll(false, ProductRepository::Pictures::Omitted);
            const QList<Defect> defects = DefectRepository(local).findAll();
            read.append(msSince(timer));
            timer.restart();
            const QList<QJsonObject> entries = pos::gridEntries(products, defects, {}, {});
            build.append(msSince(timer));
            ui::RecordListModel model;
            model.setSearchKeys({QStringLiteral("name"), QStringLiteral("sku")});
            timer.restart();
            model.setRecords(entries);
            fold.append(msSince(timer));
        }
        printRow("  local products and defects read", read, 0);
        printRow("  grid entries made", build, 0);
        printRow("  search texts folded", fold, 0);
    }

    // Keystrokes in the grid's search: the event, the filtering and the page's layout.
    auto* search = pos->findChild<ui::SearchInput*>(QStringLiteral("posSearch"));
    auto* grid = pos->findChild<QListView*>(QStringLiteral("posGrid"));
    QList<double> keystrokes;
    // Each round clears the search and types "batterie 1" one key at a time. Each timing covers
    // the key event, the events it queues, and a forced repaint of the grid's viewport. toLatin1
    // works because every character is ASCII.
    for (int r = 0; r < std::max(1, runs / 5); ++r) {
        search->clear();
        QApplication::processEvents();
        for (const QChar c : QStringLiteral("batterie 1")) {
            timer.restart();
            QTest::keyClick(search, c.toLatin1());
            QApplication::processEvents();
            grid->viewport()->repaint();
            keystrokes.append(msSince(timer));
        }
    }
    printRow("keystroke in the grid's search", keystrokes, shell.at(1));

    // Keystrokes in the customer search dialog: the key's own event (the search runs in later
    // stretches of at most hooks::CustomerSearch::StepBudgetMs), and the time until the matches
    // of the text typed so far show.
    {
        pos::CustomerSearchModal* customers = pos->customerModal();
        auto* query = customers->findChild<QLineEdit*>(QStringLiteral("customerSearchField"));
        QList<double> keys;
        QList<double> answers;
        for (int r = 0; r < std::max(1, runs / 5); ++r) {
            // Each key is timed on its own, then the wait runs until searching stops. Both figures
            // start from the same instant, so a match time includes its key's time.
            customers->openSearch();
            QApplication::processEvents();
            for (const QChar c : QStringLiteral("amine")) {
                timer.restart();
                QTest::keyClick(query, c.toLatin1());
                keys.append(msSince(timer));
                (void)QTest::qWaitFor([&] { return !customers->isSearching(); }, 60000);
                answers.append(msSince(timer));
            }
            customers->close();
        }
        printRow("keystroke in the customer search", keys, 0);
        printRow("  until its matches show", answers, 0);
    }

    // Adding to the cart and recomputing the totals (new lines and repeated ones).
    search->clear();
    QApplication::processEvents();
    QList<double> adds;
    const QList<QJsonObject> records = pos->catalogue()->records();
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        // Picks step by 7919 modulo the record count to spread over the catalogue; with 20 000
        // records, i = 3 picks 23757 % 20000 = 3757. Each entry is added twice in a row, so the
        // second add always finds the line the first one made.
        pos->addEntry(records.at((i * 7919) % records.size()));
        adds.append(msSince(timer));
        timer.restart();
        pos->addEntry(records.at((i * 7919) % records.size()));
        adds.append(msSince(timer));
    }
    printRow("add to cart, totals recomputed", adds, 0);
    QList<double> figures;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        // The totals alone, computed on the cart the adds above filled. The row's label shows how
        // many lines that cart holds.
        const auto f = pos->figures();
        figures.append(msSince(timer));
        Q_UNUSED(f);
    }
    printRow(qPrintable(QStringLiteral("  totals alone (%1 lines)").arg(pos->cart().lines.size())),
             figures, 0);

    // Storing a sale until the change is on disk.
    QList<double> stores;
    for (int i = 0; i < runs; ++i) {
        // Sale i sells records.at(i) once at 35, paid 50 in cash, so the catalogue must hold at
        // least `runs` records.
        CreateSaleData data;
        data.items.append({records.at(i).value("id").toString(), QStringLiteral("product"),
                           records.at(i).value("name").toString(), std::nullopt, 35, 1,
                           std::nullopt, 0, std::nullopt});
        data.paymentMethod = QStringLiteral("cash");
        data.paidAmount = 50;
        timer.restart();
        // The timing runs until the sale's future finishes and then until the save pending at that
        // point finishes. Each wait is capped at 10 s.
        QFuture<Sale> stored = hooks::useCreateSale(services, data);
        (void)QTest::qWaitFor([&] { return stored.isFinished(); }, 10000);
        // The sale resolves once it committed; durable is when its save has finished.
        QFuture<void> durable = local.whenSaved();
        (void)QTest::qWaitFor([&] { return durable.isFinished(); }, 10000);
        stores.append(msSince(timer));
    }
    printRow("sale stored and durable", stores, shell.at(2));
    // The counter page is deleted before the history page is built in the same window.
    delete pos;

    // The history: a month of sales (about 25 000), its figures and first page.
    auto* history = new pages::SalesHistoryPage(services, &window);
    QList<double> firstPage;
    for (int i = 0; i < runs; ++i) {
        timer.restart();
        // Only setting the range is timed. Switching to Today afterwards means each timed call
        // moves to the month from another period.
        history->setCustomRange(monthStart, monthEnd);
        firstPage.append(msSince(timer));
        history->setPeriod(sales::Period::Today);
    }
    // The range is set once more, so the count in the row's label is the month's.
    history->setCustomRange(monthStart, monthEnd);
    printRow(qPrintable(QStringLiteral("month's figures and first page (%1 sales)")
                            .arg(history->figures().count)),
             firstPage, shell.at(3));

    // The export: total time, and the longest the interface thread was held at once.
    QList<double> exports;
    QList<double> exportCpu;
    QList<double> slices;
    for (int i = 0; i < std::max(1, runs / 5); ++i) {
        // `done` is set by exportFinished. The probe's zero-interval timer fires whenever the
        // event loop gets a turn and records the gap since its last firing, so the longest gap is
        // the longest stretch the interface thread was held.
        bool done = false;
        const auto connection =
            QObject::connect(history, &pages::SalesHistoryPage::exportFinished, history,
                             [&done](const QString&, bool) { done = true; });
        QElapsedTimer slice;
        double longest = 0;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            longest = std::max(longest, msSince(slice));
            slice.restart();
        });
        timer.restart();
        // CPU time is taken for the whole process, so work on other threads counts too.
        const double cpuBefore = processCpuMs();
        slice.start();
        probe.start();
        history->exportTo(dir.filePath(QStringLiteral("ventes.csv")));
        // Covers the stretch inside exportTo itself, before the event loop first runs again.
        longest = std::max(longest, msSince(slice));
        slice.restart();
        (void)QTest::qWaitFor([&] { return done; }, 60000);
        probe.stop();
        exports.append(msSince(timer));
        exportCpu.append(processCpuMs() - cpuBefore);
        slices.append(longest);
        // Disconnected so later rounds' exports do not write to this round's `done`. The probe and
        // its connection end with the loop body.
        QObject::disconnect(connection);
    }
    printRow("month exported to CSV", exports, shell.at(4));
    printRow("  CPU time of it, all threads", exportCpu, 0);
    printRow("  longest interface-thread slice of it", slices, 0);
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    delete history;
    // Waits for saves still pending before the temporary folder is removed on return.
    local.waitForPendingSaves();
    return 0;
}
