// Measures the repair and sales repositories on a large shop: repair lists with and without
// search, one repair with its related lists, the dashboard figures, the figures of a day, and
// the durable writes (a counter sale, an intake with 20 inspection items, a repair payment).
// Each read is quoted beside the same SQL run in the sqlite3 shell on the same image.
//
//   kelvaro_bench_repairs [REPAIRS] [SALES] [CUSTOMERS] [RUNS]
#include "BenchSupport.h"
#include "SqliteShell.h"
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/Migrations.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "db/repositories/SalesRepository.h"
#include "utils/AtomicFile.h"
#include "utils/Identifiers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace kelvaro;
using namespace kelvaro::bench;

// Builds or reuses a synthetic shop image and opens it through LocalDatabase. It then times each
// read case beside the same SQL in the sqlite3 shell, and times each durable write until its save
// has finished. The positional arguments default to 100000 repairs, 300000 sales, 50000 customers
// and 20 runs; text that is not a number reads as 0 through toInt.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ShopShape shape;
    shape.repairs = args.size() > 1 ? args.at(1).toInt() : 100000;
    shape.sales = args.size() > 2 ? args.at(2).toInt() : 300000;
    shape.customers = args.size() > 3 ? args.at(3).toInt() : 50000;
    const int runs = args.size() > 4 ? args.at(4).toInt() : 20;
    shape.products = 2000;
    shape.pictureBytes = 100;

    // QTemporaryDir removes the folder with everything in it when main returns, so every run
    // starts from a fresh root.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));
    // This is the stored image under root that the LocalDatabase below opens; the shell timings
    // read the same file.
    const QString imagePath = QDir(root).filePath(QStringLiteral("database/db"));
    // KELVARO_BENCH_IMAGE names an image kept from an earlier run of the same shape (made
    // there the first time): a shop of ten years takes minutes to make.
    const QString kept = qEnvironmentVariable("KELVARO_BENCH_IMAGE");
    QElapsedTimer making;
    making.start();
    // The shop is made only when no kept image exists. With no variable set, it is written
    // straight to imagePath; otherwise it goes to the kept path, so later runs skip this step.
    if (kept.isEmpty() || !QFile::exists(kept)) {
        const QString made = kept.isEmpty() ? imagePath : kept;
        if (const QString error = storeShop(shape, made); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("shop made in %.1f s\n", msSince(making) / 1000.0);
    }
    // A kept image is copied rather than opened in place, so the writes measured below never touch
    // it. QFile::copy refuses an existing destination, and the fresh temporary folder holds none.
    if (!kept.isEmpty()) {
        QDir().mkpath(QFileInfo(imagePath).absolutePath());
        if (!QFile::copy(kept, imagePath)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(kept));
            return 1;
        }
    }
    // KELVARO_SEARCH_INDEX=0 opens without the search index: searches scan, writes run no
    // index trigger.
    const bool indexed = qEnvironmentVariable("KELVARO_SEARCH_INDEX") != QLatin1String("0");
    // KELVARO_BENCH_WRITES_ONLY=1 measures the durable writes alone.
    const bool writesOnly = qEnvironmentVariableIntValue("KELVARO_BENCH_WRITES_ONLY") == 1;
    double load[3] = {0, 0, 0};
    // getloadavg returns how many averages it filled. They are printed only when all three came,
    // to help judge how noisy the timings are.
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
    db::LocalDatabase local(nullptr, root);
    QElapsedTimer opening;
    opening.start();
    // settle blocks until the open's future finishes, so openMs covers the open alone, without
    // waiting for the search index.
    settle(local.initDatabase());
    const double openMs = msSince(opening);
    // The search index is built after opening, a few milliseconds per pass of the event loop.
    if (indexed) {
        (void)QTest::qWaitFor([&] { return local.isSearchIndexed(); }, 600000);
        std::printf("opened in %.0f ms; search index built %.0f ms later\n", openMs,
                    msSince(opening) - openMs);
    } else {
        std::printf("opened in %.0f ms; search index off (searches scan)\n", openMs);
    }
    db::Database& db = local.getDatabase();
    std::printf("%d repairs, %d sales, %d customers, image %.1f MB, %d runs each\n", shape.repairs,
                shape.sales, shape.customers, double(imageSize(db)) / 1e6, runs);

    LoyaltyRepository loyalty(local);
    settle(loyalty.setLoyaltyEnabled(true));
    RepairRepository repairs(local, loyalty);
    SalesRepository sales(local, loyalty);

    // With the default 100000 repairs this picks rowid 50000, a repair from the middle of the
    // table.
    const QString someId =
        db.scalar(QStringLiteral("SELECT id FROM repairs WHERE rowid = ?"), {shape.repairs / 2})
            .toString();
    const QString someCustomer =
        db.scalar(QStringLiteral("SELECT customer_id FROM repairs WHERE rowid = ?"),
                  {shape.repairs / 3})
            .toString();
    // The first 10 characters of created_at are the date of an ISO timestamp. nextDay is the day
    // after, used as the exclusive upper bound in dayLines.
    const QString someDay = db.scalar(QStringLiteral("SELECT substr(created_at, 1, 10) FROM sales "
                                                     "WHERE rowid = ?"),
                                      {shape.sales / 2})
                                .toString();
    const QString nextDay =
        QDate::fromString(someDay, Qt::ISODate).addDays(1).toString(Qt::ISODate);
    const auto search = [&](const QString& text) {
        RepairFilters filters;
        filters.search = text;
        return filters;
    };
    // This is the shell counterpart of findAll with no filters: the first page of the 50 newest
    // repairs.
    const QString list = QStringLiteral("SELECT * FROM repairs ORDER BY created_at DESC LIMIT 50 "
                                        "OFFSET 0");
    // The column and the value are pasted into the text. They come only from the fixed names and
    // ids used in the cases below.
    const QString filtered = QStringLiteral(
        "SELECT * FROM repairs WHERE %1 = '%2' ORDER BY created_at DESC LIMIT 50 OFFSET 0");
    const auto withStatus = [](const QString& status) {
        RepairFilters filters;
        filters.status = status;
        return filters;
    };
    const auto ofCustomer = [](const QString& id) {
        RepairFilters filters;
        filters.customerId = id;
        return filters;
    };
    // arg replaces %1 and keeps the % around it as LIKE wildcards: 'amel' becomes LIKE '%amel%'.
    // The unary + on created_at keeps SQLite from using an index on that column for the ordering.
    const QString searchSql = QStringLiteral(
        "SELECT * FROM repairs WHERE (tracking_id LIKE '%%1%' OR customer_name LIKE '%%1%' OR "
        "contact_number LIKE '%%1%') ORDER BY +created_at DESC LIMIT 50 OFFSET 0");
    // The EXISTS over repair_devices lets a brand, device name or serial match the repair that
    // owns the device.
    const QString deviceSearchSql = QStringLiteral(
        "SELECT * FROM repairs r WHERE (tracking_id LIKE '%%1%' OR customer_name LIKE '%%1%' OR "
        "contact_number LIKE '%%1%' OR EXISTS (SELECT 1 FROM repair_devices d WHERE d.repair_id "
        "= r.id AND (d.brand LIKE '%%1%' OR d.device_name LIKE '%%1%' OR d.serial_number LIKE "
        "'%%1%'))) ORDER BY +created_at DESC LIMIT 50 OFFSET 0");
    // firstDay and lastDay span every sale, so the history cases search all days.
    const QString firstDay = db.scalar(QStringLiteral("SELECT substr(min(created_at), 1, 10) "
                                                      "FROM sales"))
                                 .toString();
    const QString lastDay = db.scalar(QStringLiteral("SELECT substr(max(created_at), 1, 10) "
                                                     "FROM sales"))
                                .toString();
    // firstDay fills %1 now, leaving %2 as the lowest placeholder, so each case's later arg fills
    // the search text. The bound '9999' sorts above any timestamp that starts with a four-digit
    // year.
    const QString historySql =
        QStringLiteral("SELECT * FROM sales WHERE created_at >= '%1' AND created_at < '9999' AND "
                       "(transaction_id LIKE '%%2%' OR customer_name LIKE '%%2%') ORDER BY "
                       "created_at DESC, rowid DESC LIMIT 50")
            .arg(firstDay);
    // Runs the repository's history search over every day, with one page of 50 at offset 0, and
    // returns how many sales came back.
    const auto history = [&](const QString& text) {
        SalesFilter filter;
        filter.startDate = firstDay;
        filter.endDate = lastDay;
        filter.search = text;
        return sales.findFiltered(filter, 50, 0).size();
    };
    // Takes the first 7 characters of a device serial from the middle of repair_devices, as the
    // case label says.
    const QString someSerial =
        db.scalar(QStringLiteral("SELECT substr(serial_number, 1, 7) FROM repair_devices WHERE "
                                 "rowid = ?"),
                  {shape.repairs / 2})
            .toString();
    // substr from position 5 drops the first four characters, so the search matches inside the
    // transaction number, not from its start.
    const QString someTransaction =
        db.scalar(QStringLiteral("SELECT substr(transaction_id, 5) FROM sales WHERE rowid = ?"),
                  {shape.sales / 2})
            .toString();
    // dayLines is the FROM and WHERE part shared by a day's completed-sale lines, from someDay
    // inclusive to nextDay exclusive.
    const QString dayLines =
        QStringLiteral(
            " FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE s.created_at >= '%1' AND "
            "s.created_at < '%2' AND s.status = 'completed'")
            .arg(someDay, nextDay);

    // Each case holds a label, the SQL the shell times beside it, and a call that runs it through
    // the repository and returns the number of records.
    const QList<Case> cases = {
        {"findAll, 50 newest with related lists", list, [&] { return repairs.findAll().size(); }},
        {"findAll, search name 'amel'", searchSql.arg(QStringLiteral("amel")),
         [&] { return repairs.findAll(search(QStringLiteral("amel"))).size(); }},
        {"findAll, search phone '98 000'", searchSql.arg(QStringLiteral("98 000")),
         [&] { return repairs.findAll(search(QStringLiteral("98 000"))).size(); }},
        {"findAll, tracking-id prefix 'rep-2601'", searchSql.arg(QStringLiteral("rep-2601")),
         [&] { return repairs.findAll(search(QStringLiteral("rep-2601"))).size(); }},
        {"findAll, search no match", searchSql.arg(QStringLiteral("zzqx")),
         [&] { return repairs.findAll(search(QStringLiteral("zzqx"))).size(); }},
        {"findAll, serial number (7 characters)", deviceSearchSql.arg(someSerial),
         [&] { return repairs.findAll(search(someSerial)).size(); }},
        {"  the device search beside: 'amel'", deviceSearchSql.arg(QStringLiteral("amel")),
         [&] { return repairs.findAll(search(QStringLiteral("amel"))).size(); }},
        {"sales history, name 'amel', all days", historySql.arg(QStringLiteral("amel")),
         [&] { return history(QStringLiteral("amel")); }},
        {"sales history, transaction number", historySql.arg(someTransaction),
         [&] { return history(someTransaction); }},
        {"sales history, no match", historySql.arg(QStringLiteral("zzqx")),
         [&] { return history(QStringLiteral("zzqx")); }},
        {"findAll, status 'Completed'",
         filtered.arg(QStringLiteral("status"), QStringLiteral("Completed")),
         [&] { return repairs.findAll(withStatus(QStringLiteral("Completed"))).size(); }},
        {"findAll, repairs of one customer",
         filtered.arg(QStringLiteral("customer_id"), someCustomer),
         [&] { return repairs.findAll(ofCustomer(someCustomer)).size(); }},
        {"findById with related lists",
         QStringLiteral("SELECT * FROM repair_inspection_items WHERE repair_id IN ('%1')")
             .arg(someId),
         [&] { return qsizetype(repairs.findById(someId)->inspection_items.size()); }},
        {"getStatusCounts",
         QStringLiteral("SELECT status, COUNT(*) AS n FROM repairs GROUP BY status"),
         [&] { return qsizetype(repairs.getStatusCounts().size()); }},
        {"getDashboardStats",
         QStringLiteral("SELECT COALESCE(SUM(total), 0) FROM sales WHERE status = 'completed' "
                        "AND created_at >= '%1'")
             .arg(isoTimestamp(
                 QDateTime(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1),
                           QTime(0, 0)))),
         [&] { return qsizetype(repairs.getDashboardStats().repairs.size()); }},
        {"getDailySummary (a busy day)",
         QStringLiteral("SELECT si.item_name, SUM(si.quantity) AS quantity, SUM(si.total)") +
             dayLines + QStringLiteral(" GROUP BY si.item_name ORDER BY quantity DESC LIMIT 5"),
         [&] { return qsizetype(sales.getDailySummary(someDay).transactionCount); }},
    };

    // In writes-only mode the shell is never run. The empty list is never indexed either, because
    // the read loop below stops at once.
    const QList<double> shell = writesOnly ? QList<double>() : shellTimings(imagePath, cases, runs);
    std::printf("%-44s %8s %8s %8s %14s\n", "read", "records", "median", "max", "sqlite3 shell");
    for (int c = 0; c < cases.size() && !writesOnly; ++c) {
        QList<double> timings;
        qsizetype records = 0;
        // One untimed run comes first, so that every timed run starts from the same warmed state.
        records = cases.at(c).run(); // warm
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            records = cases.at(c).run();
            timings.append(msSince(timer));
        }
        // The record count shown is the one from the last timed run.
        std::printf("%-44s %8lld %6.2f ms %6.2f ms %9.2f ms\n", cases.at(c).name,
                    static_cast<long long>(records), median(timings), maximum(timings),
                    shell.at(c));
    }

    // Durable writes: from the call until the change is on disk.
    const auto durable = [&](const char* name, const std::function<void()>& write) {
        // Each run is timed from the call until the save that follows the commit has settled.
        QList<double> timings;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            write();
            // A write resolves once it committed; durable is when its save has finished.
            settle(local.whenSaved());
            timings.append(msSince(timer));
        }
        std::printf("%-44s %8s %6.2f ms %6.2f ms\n", name, "", median(timings), maximum(timings));
    };
    std::printf("%-44s %8s %8s %8s\n", "durable write", "", "median", "max");
    // Each run builds a new sale of three lines, each of quantity 2 at 12.5, paid in cash with
    // 100.
    durable("sale of 3 lines with a customer", [&] {
        CreateSaleData sale;
        for (int l = 0; l < 3; ++l) {
            CreateSaleItem item;
            item.productId = QStringLiteral("prod-%1").arg(l);
            item.itemName = QStringLiteral("Line %1").arg(l);
            item.unitPrice = 12.5;
            item.quantity = 2;
            sale.items.append(item);
        }
        // The customer lookup runs inside each timed write, so its cost is part of the figure.
        sale.customerId = db.scalar(QStringLiteral("SELECT id FROM customers LIMIT 1")).toString();
        sale.paymentMethod = QStringLiteral("cash");
        sale.paidAmount = 100;
        settle(sales.create(sale));
    });
    // lastRepair keeps the newest intake for the payment case, and intakes keeps every intake's id
    // for the removal case.
    QString lastRepair;
    QStringList intakes;
    durable("repair intake with 20 inspection items", [&] {
        CreateRepairData data;
        data.customer_name = QStringLiteral("Bench");
        data.brand = QStringLiteral("Apple");
        data.device_type = QStringLiteral("Smartphone");
        data.defects = {CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, 80.0, 30.0}};
        for (int k = 0; k < 20; ++k) {
            data.device_inspection.append(CreateInspectionItem{
                QStringLiteral("Check %1").arg(k), {}, {}, false, false, {}, {}});
        }
        data.advance_payment = 20;
        // settle returns the created repair; only its id is kept.
        lastRepair = settle(repairs.create(data)).id;
        intakes.append(lastRepair);
    });
    // Every payment run pays 1 toward the same repair: the last intake made above.
    durable("repair payment (recorded as a sale)", [&] {
        RepairPayment payment;
        payment.payment_method = QStringLiteral("cash");
        payment.amount = 1;
        (void)settle(repairs.processPayment(lastRepair, payment));
    });
    // The intake case ran runs times and added one id each time, so taking one per run empties the
    // list exactly on the last removal.
    durable("repair removal with its child rows",
            [&] { (void)settle(repairs.remove(intakes.takeLast())); });
    std::printf("peak memory %.0f MB\n", peakMemoryMb());
    return 0;
}
