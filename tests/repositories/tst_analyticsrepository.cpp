/*
 * Tests AnalyticsRepository's insights: revenue, cost, profit and count for sales and repairs, the
 * marketplace figures, the margin, the chart series, the period bounds, refused dates, the
 * dashboard's daily and monthly revenue, and stepped reads through InsightsReader. Shop extends
 * RepositoryFixture with helpers that write rows as the repositories do, at chosen local times,
 * and list each line's time through lineTimes. Each data row of insights is a Setup run on a fresh
 * Shop, and its Figures are compared with getInsights and with stepped reads. initTestCase puts
 * the process one hour ahead of UTC before any row is written, and the day-boundary and period
 * checks depend on it.
 */
#include "RepositoryFixture.h"

#include "db/LineTimes.h"
#include "db/repositories/AnalyticsRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "db/SqlValue.h"
#include "utils/Identifiers.h"

#include <QStandardPaths>

#include <ctime>
#include <functional>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// A shop whose rows are written as the repositories write them, at chosen local times.
struct Shop : RepositoryFixture {
    // Turns a local wall-clock time into the stored timestamp, so rows can be placed on a local
    // day's edges.
    static QString at(const QDate& day, const QTime& time) {
        return isoTimestamp(QDateTime(day, time, Qt::LocalTime));
    }

    // Price is twice the cost; the insights take a product's cost from cost_price, e.g. 7.5 for p1
    // in the first row.
    void product(const QString& id, double cost) {
        db().run(QStringLiteral("INSERT INTO products (id, name, price, cost_price) VALUES "
                                "(?, ?, ?, ?)"),
                 {id, id, cost * 2, cost});
    }

    // A sale of `total` with one line per entry of `lines` (product id or empty, quantity).
    QString sale(double total, const QString& createdAt,
                 const QList<std::pair<QString, int>>& lines = {{QString(), 1}},
                 const QString& status = QStringLiteral("completed")) {
        // The same new id serves as transaction_id, and subtotal equals total.
        const QString id = newId();
        db().run(QStringLiteral("INSERT INTO sales (id, transaction_id, subtotal, total, "
                                "payment_method, status, created_at) VALUES "
                                "(?, ?, ?, ?, 'cash', ?, ?)"),
                 {id, id, total, total, status, createdAt});
        // Each line carries the sale's whole total; revenue must still count the sale once, as the
        // first row checks.
        for (const auto& [product, quantity] : lines) {
            const QString line = newId();
            db().run(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, "
                                    "item_name, unit_price, quantity, total, created_at) VALUES "
                                    "(?, ?, ?, 'product', 'Line', ?, ?, ?, ?)"),
                     {line, id, product.isEmpty() ? db::sqlNull() : QVariant(product),
                      total / quantity, quantity, total, createdAt});
            // Lists the line's time as the repositories do after writing a line; rows written by
            // hand are listed only by rebuildStatements, as the import row does.
            db::lineTimes::recordLineTime(db(), db::lineTimes::Lines::SaleItems, line);
        }
        return id;
    }

    QString repair(double total, const QString& createdAt,
                   const QString& status = QStringLiteral("Pending Review")) {
        const QString id = newId();
        db().run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, status, "
                                "total_amount, created_at, updated_at) VALUES "
                                "(?, ?, 'Amel', ?, ?, ?, ?)"),
                 {id, id, status, total, createdAt, createdAt});
        return id;
    }

    // Lines are written at their repair's time, or when added later at `addedAt`.
    QString lineTime(const QString& repairId, const QString& addedAt) {
        return addedAt.isEmpty()
                   ? db().scalar(QStringLiteral("SELECT created_at FROM repairs WHERE id = ?"),
                                 {repairId})
                         .toString()
                   : addedAt;
    }

    // Selling price is three times the cost; only the cost enters the figures.
    void defect(const QString& repairId, double cost, const QString& addedAt = {}) {
        const QString line = newId();
        db().run(QStringLiteral("INSERT INTO repair_defects (id, repair_id, defect_title, "
                                "selling_price, cost_price, created_at) VALUES "
                                "(?, ?, 'Screen', ?, ?, ?)"),
                 {line, repairId, cost * 3, cost, lineTime(repairId, addedAt)});
        db::lineTimes::recordLineTime(db(), db::lineTimes::Lines::RepairDefects, line);
    }

    // Rate 10 and amount 10 × quantity; the cost is quantity × the product's cost_price, e.g. 2 ×
    // 15 = 30.
    void repairProduct(const QString& repairId, const QString& productId, int quantity,
                       const QString& addedAt = {}) {
        const QString line = newId();
        db().run(QStringLiteral("INSERT INTO repair_products (id, repair_id, product_id, "
                                "item_name, quantity, rate, amount, created_at) VALUES "
                                "(?, ?, ?, 'Part', ?, 10, ?, ?)"),
                 {line, repairId, productId, quantity, 10 * quantity, lineTime(repairId, addedAt)});
        db::lineTimes::recordLineTime(db(), db::lineTimes::Lines::RepairProducts, line);
    }

    // A repair taken in through the repository, as the intake does: its advance, and each
    // payment after it, is recorded as a sale.
    QFuture<Repair> takeIn(double total, double cost, double advance) {
        LoyaltyRepository loyalty(database);
        CreateRepairData data;
        data.customer_name = QStringLiteral("Amel");
        // One defect whose selling price is the repair's total and whose cost is `cost`.
        data.defects = {CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, total, cost}};
        data.advance_payment = advance;
        return RepairRepository(database, loyalty).create(data);
    }
    QFuture<std::optional<Repair>> pay(const QString& repairId, double amount) {
        LoyaltyRepository loyalty(database);
        RepairPayment payment;
        payment.payment_method = QStringLiteral("cash");
        payment.amount = amount;
        return RepairRepository(database, loyalty).processPayment(repairId, payment);
    }

    // A marketplace line with its own ordered_at, which places it in a period apart from its
    // repair.
    void order(const QString& repairId, double supplier, double selling, const QString& status,
               const QString& orderedAt) {
        db().run(QStringLiteral("INSERT INTO repair_marketplace_orders (id, repair_id, item_id, "
                                "item_name, supplier_price, selling_price, status, ordered_at) "
                                "VALUES (?, ?, 'm1', 'Battery', ?, ?, ?, ?)"),
                 {newId(), repairId, supplier, selling, status, orderedAt});
    }
};

using Setup = std::function<void(Shop&)>;

// Expected figures of one row. Each InsightStats lists revenue, cost, profit and count, and margin
// is profit × 100 / revenue, 0 without revenue.
struct Figures {
    InsightStats sales;
    InsightStats repairs;
    MarketplaceInsights marketplace;
    double margin = 0;
};

// A fixed day for rows written by hand; rows made through the repository use today, since it
// stamps the current time.
const QDate Day(2026, 3, 10);

// The figures read in steps of `days` days, as the interface reads them.
InsightsData readInSteps(Shop& shop, const QDate& first, const QDate& last, int days) {
    // Reads the period `days` days per step until the reader reports its end.
    InsightsReader reader(shop.database, first.toString(Qt::ISODate), last.toString(Qt::ISODate));
    while (!reader.atEnd()) {
        reader.step(days);
    }
    return reader.result();
}

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Figures)

class TestAnalyticsRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // One hour ahead of UTC, so local days and UTC days differ.
        qputenv("TZ", "UTC-1");
        // tzset makes the C library take up the new TZ in this process.
        tzset();
    }

    void insights_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<Figures>("expected");

        const QString noon = Shop::at(Day, QTime(12, 0));
        // Cost is 2 × 7.5 = 15: the deleted product and the line without one cost nothing, so
        // profit and margin are 85.
        QTest::newRow("a sale of three lines counts once; only its products cost")
            << Setup([noon](Shop& s) {
                   s.product(QStringLiteral("p1"), 7.5);
                   s.product(QStringLiteral("gone"), 99);
                   s.db().run(QStringLiteral("DELETE FROM products WHERE id = 'gone'"));
                   s.sale(100, noon,
                          {{QStringLiteral("p1"), 2}, {QStringLiteral("gone"), 1}, {QString(), 1}});
                   // Sales in any other status count nothing, their lines neither.
                   s.sale(40, noon, {{QStringLiteral("p1"), 1}}, QStringLiteral("refunded"));
                   const QString odd = s.sale(40, noon, {{QStringLiteral("p1"), 3}});
                   s.db().run(QStringLiteral("UPDATE sales SET status = NULL WHERE id = ?"), {odd});
               })
            << Day << Day << Figures{{100, 15, 85, 1}, {}, {}, 85};
        // Cost is 20 + 2 × 15 = 50; "marketplace-item" has no product row and costs nothing, so
        // profit is 100.
        QTest::newRow("repair costs: defects plus quantity times product cost")
            << Setup([noon](Shop& s) {
                   s.product(QStringLiteral("p1"), 15);
                   const QString r = s.repair(150, noon);
                   s.defect(r, 20);
                   s.repairProduct(r, QStringLiteral("p1"), 2);
                   s.repairProduct(r, QStringLiteral("marketplace-item"), 1);
               })
            << Day << Day << Figures{{}, {150, 50, 100, 1}, {}, 100.0 * 100 / 150};
        // The later part and defect count on the repair's day, 20 + 30 + 5 = 55; the earlier
        // repair's additions at noon count nowhere, its day being before the period.
        QTest::newRow("a part added days later costs on its repair's day, not its own")
            << Setup([noon](Shop& s) {
                   s.product(QStringLiteral("p1"), 15);
                   const QString r = s.repair(150, noon);
                   s.defect(r, 20);
                   s.repairProduct(r, QStringLiteral("p1"), 2,
                                   Shop::at(Day.addDays(3), QTime(9, 0)));
                   s.defect(r, 5, Shop::at(Day.addDays(4), QTime(9, 0)));
                   // Taken in before the period, given a part and a defect during it.
                   const QString earlier = s.repair(80, Shop::at(Day.addDays(-2), QTime(9, 0)));
                   s.repairProduct(earlier, QStringLiteral("p1"), 1, noon);
                   s.defect(earlier, 9, noon);
               })
            << Day << Day << Figures{{}, {150, 55, 95, 1}, {}, 100.0 * 95 / 150};
        // Sale cost 2 × 15 = 30 from the January line; the repair's line with NULL time costs 15.
        // The other repair's defect and the line of a deleted repair count nothing, giving 250
        // revenue and 205 profit.
        QTest::newRow("lines off their parent's time, listed afresh as an import does")
            << Setup([noon](Shop& s) {
                   s.product(QStringLiteral("p1"), 15);
                   const QString sale = s.sale(100, noon);
                   const QString r = s.repair(150, noon);
                   const QString other = s.repair(70, Shop::at(Day.addDays(-9), QTime(9, 0)));
                   // Written by hand at other times (and a line whose repair is gone).
                   s.db().run(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, "
                                             "item_type, item_name, unit_price, quantity, total, "
                                             "created_at) VALUES ('x1', ?, 'p1', 'product', "
                                             "'Case', 5, 2, 10, '2026-01-01 10:00:00')"),
                              {sale});
                   s.db().run(QStringLiteral("INSERT INTO repair_products (id, repair_id, "
                                             "product_id, item_name, quantity, created_at) VALUES "
                                             "('x2', ?, 'p1', 'Part', 1, NULL)"),
                              {r});
                   s.db().run(QStringLiteral("INSERT INTO repair_defects (id, repair_id, "
                                             "defect_title, cost_price, created_at) VALUES "
                                             "('x3', ?, 'Screen', 4, ?), ('x4', 'gone', 'Screen', "
                                             "1000, ?)"),
                              {other, noon, noon});
                   for (const QString& statement : db::lineTimes::rebuildStatements()) {
                       s.db().run(statement);
                   }
               })
            << Day << Day << Figures{{100, 30, 70, 1}, {150, 15, 135, 1}, {}, 100.0 * 205 / 250};
        QTest::newRow("a cancelled repair gives nothing") << Setup([noon](Shop& s) {
            s.product(QStringLiteral("p1"), 15);
            const QString r = s.repair(150, noon, QStringLiteral("Cancelled"));
            s.defect(r, 20);
            s.repairProduct(r, QStringLiteral("p1"), 2);
            // Nor what was added to it later.
            s.repairProduct(r, QStringLiteral("p1"), 1, Shop::at(Day.addDays(2), QTime(9, 0)));
            s.defect(r, 5, Shop::at(Day.addDays(3), QTime(9, 0)));
        }) << Day << Day << Figures{};
        // The money paid on a repair is inside its amount: counted once, under repairs.
        const QDate today = QDate::currentDate();
        // Today because takeIn stamps the current time; revenue 150, cost 20, profit 130.
        QTest::newRow("an advance counts under repairs only")
            << Setup([](Shop& s) { KVERIFY_OK(s.takeIn(150, 20, 50)); }) << today << today
            << Figures{{}, {150, 20, 130, 1}, {}, 130.0 * 100 / 150};
        // Worked by hand. The drawer took 214.10: two counter sales of 67.10 and 45.00, then
        // 20 + 72 and 10 paid on two repairs owing 92 and 55. Total revenue 259.10
        // (214.10 - 102 + 147), 4 transactions, cost 20 + 30 + 15.
        QTest::newRow("a day of business counts each dinar once")
            << Setup([](Shop& s) {
                   s.product(QStringLiteral("p1"), 20);
                   const QString now = isoTimestamp(QDateTime::currentDateTimeUtc());
                   s.sale(67.10, now, {{QStringLiteral("p1"), 1}});
                   s.sale(45.00,
                          now); // a service: a line without a product, as a repair's sale has
                   // Owes 92 with 20 advanced; paying 72 below settles it.
                   QFuture<Repair> paidInFull = s.takeIn(92, 30, 20);
                   KVERIFY_OK(paidInFull);
                   KVERIFY_OK(s.takeIn(55, 15, 10));
                   KVERIFY_OK(s.pay(paidInFull.result().id, 72));
               })
            << today << today
            << Figures{{112.10, 20, 92.10, 2}, {147, 45, 102, 2}, {}, 194.10 * 100 / 259.10};
        // Two repairs, 150 + 80 revenue and 20 + 10 cost; neither advance sale adds to sales,
        // whether refunded or with its line moved to yesterday.
        QTest::newRow("a repair's sale is left out once, whatever its line's time or status")
            << Setup([](Shop& s) {
                   QFuture<Repair> moved = s.takeIn(150, 20, 50);
                   KVERIFY_OK(moved);
                   QFuture<Repair> refunded = s.takeIn(80, 10, 30);
                   KVERIFY_OK(refunded);
                   // The transaction id of a repair's advance sale, filled with its tracking id.
                   const QString advance = QStringLiteral("S-REP-%1-INIT");
                   // Counted nowhere: there is nothing to take off.
                   s.db().run(QStringLiteral("UPDATE sales SET status = 'refunded' WHERE "
                                             "transaction_id = ?"),
                              {advance.arg(refunded.result().tracking_id)});
                   // A line written on another day, listed as an import lists it.
                   s.db().run(QStringLiteral("UPDATE sale_items SET created_at = ? WHERE sale_id "
                                             "= (SELECT id FROM sales WHERE transaction_id = ?)"),
                              {Shop::at(QDate::currentDate().addDays(-1), QTime(12, 0)),
                               advance.arg(moved.result().tracking_id)});
                   for (const QString& statement : db::lineTimes::rebuildStatements()) {
                       s.db().run(statement);
                   }
               })
            << today << today << Figures{{}, {230, 30, 200, 2}, {}, 200.0 * 100 / 230};
        // 2 + 4 + 8 = 14 over three sales; 1 falls the millisecond before the day and 16 at the
        // next day's first.
        QTest::newRow("the last second of the day belongs to it, the next day's first not")
            << Setup([](Shop& s) {
                   s.sale(1, Shop::at(Day.addDays(-1), QTime(23, 59, 59, 999)));
                   s.sale(2, Shop::at(Day, QTime(0, 0)));
                   s.sale(4, Shop::at(Day, QTime(23, 59, 58)));
                   s.sale(8, Shop::at(Day, QTime(23, 59, 59, 500)));
                   s.sale(16, Shop::at(Day.addDays(1), QTime(0, 0)));
               })
            << Day << Day << Figures{{14, 0, 14, 3}, {}, {}, 100};
        // The only sale is three days before the period, so every figure and the margin stay 0.
        QTest::newRow("an empty period: all 0, margin 0")
            << Setup([](Shop& s) { s.sale(100, Shop::at(Day.addDays(-3), QTime(12, 0))); }) << Day
            << Day.addDays(2) << Figures{};
        QTest::newRow("a reversed period holds nothing")
            << Setup([noon](Shop& s) { s.sale(100, noon); }) << Day.addDays(1) << Day << Figures{};
        // The ordered line counts even on a cancelled repair: 30 paid, 45 - 30 = 15 earned, 1
        // line. The cancelled line is skipped and the received one lies on the next day, and with
        // no revenue the margin is 0.
        QTest::newRow("the order of a cancelled repair counts; a cancelled order does not")
            << Setup([noon](Shop& s) {
                   const QString r = s.repair(150, noon, QStringLiteral("Cancelled"));
                   s.order(r, 30, 45, QStringLiteral("Ordered"), noon);
                   s.order(r, 100, 140, QStringLiteral("Cancelled"), noon);
                   s.order(r, 10, 12, QStringLiteral("Received"),
                           Shop::at(Day.addDays(1), QTime(0, 0)));
               })
            << Day << Day << Figures{{}, {}, {30, 15, 1}, 0};
        // A NULL id still adds its 30: 50 revenue over 2 sales.
        QTest::newRow("a sale without an id still counts") << Setup([noon](Shop& s) {
            s.db().run(QStringLiteral("INSERT INTO sales (id, transaction_id, subtotal, total, "
                                      "payment_method, status, created_at) VALUES "
                                      "(NULL, 'T-0', 30, 30, 'cash', 'completed', ?)"),
                       {noon});
            s.sale(20, noon);
        }) << Day << Day << Figures{{50, 0, 50, 2}, {}, {}, 100};
        // The five known products cost 1 + 2 + 4 + 8 + 16 = 31. The other three ids match no
        // product, including one that differs from `head` only in its last character, so profit is
        // 69.
        QTest::newRow("product ids of any length are told apart, not just by their start")
            << Setup([noon](Shop& s) {
                   const QString head = QStringLiteral("0123456789abcdef0123456789abcdef0123");
                   s.product(QStringLiteral("x"), 1);
                   s.product(head, 2);
                   s.product(head + QStringLiteral("-first"), 4);
                   s.product(head + QStringLiteral("-other"), 8);
                   s.product(QStringLiteral("123456789"), 16);
                   QList<std::pair<QString, int>> lines;
                   const QStringList sold = {QStringLiteral("x"),
                                             head,
                                             head + QStringLiteral("-first"),
                                             head + QStringLiteral("-other"),
                                             QStringLiteral("123456789"),
                                             head + QStringLiteral("-third"),
                                             QStringLiteral("12345678"),
                                             head.left(35) + QStringLiteral("4")};
                   for (const QString& id : sold) {
                       lines.append({id, 1});
                   }
                   s.sale(100, noon, lines);
               })
            << Day << Day << Figures{{100, 31, 69, 1}, {}, {}, 69};
        // Cost 80 on 50 revenue: profit -30, margin -30 × 100 / 50 = -60.
        QTest::newRow("losses give a negative margin") << Setup([noon](Shop& s) {
            s.product(QStringLiteral("p1"), 80);
            s.sale(50, noon, {{QStringLiteral("p1"), 1}});
        }) << Day << Day << Figures{{50, 80, -30, 1}, {}, {}, -60};
    }

    void insights() {
        QFETCH(Setup, setup);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(Figures, expected);
        Shop shop;
        setup(shop);

        const InsightsData data =
            AnalyticsRepository(shop.database)
                .getInsights(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
        QCOMPARE(data.sales, expected.sales);
        QCOMPARE(data.repairs, expected.repairs);
        QCOMPARE(data.marketplace, expected.marketplace);
        // The summary must be the sum of the sales and repair figures, with nothing added to it.
        QCOMPARE(data.summary.totalRevenue, expected.sales.revenue + expected.repairs.revenue);
        QCOMPARE(data.summary.totalCost, expected.sales.cost + expected.repairs.cost);
        QCOMPARE(data.summary.totalProfit, expected.sales.profit + expected.repairs.profit);
        QCOMPARE(data.summary.margin, expected.margin);

        // A day at a time (what a step leaves out is read per step): the same figures.
        QVERIFY(readInSteps(shop, first.addDays(-5), last, 1) ==
                readInSteps(shop, first.addDays(-5), last, InsightsReader::MaxStepDays));
        QVERIFY(readInSteps(shop, first, last, 1) == data);
    }

    // A read in steps goes on over whatever the database holds when each step runs: rows
    // written between steps (enough to move the image in memory), or another database
    // imported meanwhile.
    void stepsReadTheDatabaseAsItIsThen() {
        // One sale is written before the backup, so the backup holds only that sale.
        const QTime noon(12, 0);
        Shop shop;
        shop.sale(100, Shop::at(Day, noon));
        const QString backup = shop.dir.filePath(QStringLiteral("backup.db"));
        QVERIFY(!settle(shop.database.downloadDatabase(backup)));
        shop.sale(50, Shop::at(Day.addDays(1), noon));

        InsightsReader written(shop.database, Day.addDays(-2).toString(Qt::ISODate),
                               Day.addDays(2).toString(Qt::ISODate));
        // Steps one day at a time until the first sale, on Day, has been counted.
        while (!written.atEnd() && written.result().sales.count == 0) {
            written.step(1);
        }
        QCOMPARE(written.result().sales.count, 1); // read up to the first sale's day
        // Written after the read began: a 25 sale inside the period, and a 4,000,000-character
        // description to grow the database.
        shop.sale(25, Shop::at(Day.addDays(2), noon));
        shop.product(QStringLiteral("bulky"), 1);
        shop.db().run(QStringLiteral("UPDATE products SET description = ? WHERE id = 'bulky'"),
                      {QString(4'000'000, QLatin1Char('x'))});
        while (!written.atEnd()) {
            written.step(2);
        }
        // 100 + 50 + 25 = 175 over 3 sales, so the rows written between steps were read.
        QCOMPARE(written.result().sales.revenue, 175.0);
        QCOMPARE(written.result().sales.count, 3);

        InsightsReader imported(shop.database, Day.addDays(-2).toString(Qt::ISODate),
                                Day.addDays(2).toString(Qt::ISODate));
        while (!imported.atEnd() && imported.result().sales.count == 0) {
            imported.step(1);
        }
        // The import happens mid-read; the remaining steps read the backup, which holds no sale
        // after Day.
        QVERIFY(!settle(shop.database.importDatabase(backup)));
        while (!imported.atEnd()) {
            imported.step(2);
        }
        QCOMPARE(imported.result().sales.revenue, 100.0); // of the backup alone
        QCOMPARE(imported.result().sales.count, 1);
    }

    void periodEndsAtTheLastMillisecond() {
        // At one hour ahead of UTC, local midnight of 10 March is 23:00 UTC on the 9th, and the
        // last millisecond of the 11th is 22:59:59.999 UTC.
        const InsightsPeriod period = insightsPeriod(Day, Day.addDays(1));
        QCOMPARE(period.start, QStringLiteral("2026-03-09T23:00:00.000Z"));
        QCOMPARE(period.end, QStringLiteral("2026-03-11T22:59:59.999Z"));
    }

    void invalidDatesAreRefused() {
        Shop shop;
        // Both an empty date and one without zero padding must throw db::DbError.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 AnalyticsRepository(shop.database)
                                     .getInsights(QString(), QStringLiteral("2026-03-10")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, AnalyticsRepository(shop.database)
                                                  .getInsights(QStringLiteral("2026-3-1"),
                                                               QStringLiteral("2026-03-10")));
    }

    // The dashboard's day is the UTC day; its month starts at local midnight.
    void dailyRevenueIsTheUtcDay() {
        const QDateTime now = QDateTime::currentDateTime();
        // In the first local hour both sales would fall on the previous UTC day, so the test is
        // skipped then.
        if (now.time() < QTime(1, 0)) {
            QSKIP("local and UTC dates differ during the first hour of the local day");
        }
        Shop shop;
        // 00:30 local is 23:30 UTC the day before: outside the daily figure, inside the month.
        shop.sale(30, Shop::at(now.date(), QTime(0, 30))); // the previous UTC day
        shop.sale(5, isoTimestamp(now));
        // The money taken, as the drawer sees it: a repair's advance and payment too.
        QFuture<Repair> repair = shop.takeIn(150, 20, 50);
        KVERIFY_OK(repair);
        KVERIFY_OK(shop.pay(repair.result().id, 25));
        LoyaltyRepository loyalty(shop.database);
        const DashboardStats stats = RepairRepository(shop.database, loyalty).getDashboardStats();
        // Daily is 5 + 50 advance + 25 paid = 80; monthly adds the 30 sale for 110.
        QCOMPARE(stats.dailyRevenue, 80.0);
        QCOMPARE(stats.monthlyRevenue, 110.0);
    }

    void chartSeries_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("byMonth");
        QTest::addColumn<QList<QDate>>("starts"); // of the first bars, then of the last
        QTest::addColumn<int>("bars");

        QTest::newRow("a week: seven days")
            << Day << Day.addDays(6) << false << QList<QDate>{Day, Day.addDays(1), Day.addDays(6)}
            << 7;
        // 62 days is the longest period still shown day by day; one more day switches to months.
        QTest::newRow("62 days are still days")
            << Day << Day.addDays(61) << false << QList<QDate>{Day, Day.addDays(1), Day.addDays(61)}
            << 62;
        QTest::newRow("63 days go by month")
            << Day << Day.addDays(62) << true
            << QList<QDate>{Day, QDate(2026, 4, 1), QDate(2026, 5, 1)} << 3;
        // 365 days back from Day starts on 10 March 2025, giving March 2025 through March 2026, 13
        // bars.
        QTest::newRow("a year: thirteen months, partial at both ends")
            << Day.addDays(-365) << Day << true
            << QList<QDate>{QDate(2025, 3, 10), QDate(2025, 4, 1), QDate(2026, 3, 1)} << 13;
    }

    void chartSeries() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, byMonth);
        QFETCH(QList<QDate>, starts);
        QFETCH(int, bars);
        Shop shop;
        shop.product(QStringLiteral("p1"), 4);
        // One sale and one repair on the first day, the second day and the last day.
        for (const QDate& day : {first, first.addDays(1), last}) {
            // At local midnight and at the day's last millisecond, so each bar must hold both
            // edges of its day.
            shop.sale(10, Shop::at(day, QTime(0, 0)), {{QStringLiteral("p1"), 1}});
            const QString r = shop.repair(100, Shop::at(day, QTime(23, 59, 59, 999)));
            shop.defect(r, 30);
        }
        // The next day's first moment, which no bar may take.
        shop.sale(1000, Shop::at(last.addDays(1), QTime(0, 0)));

        const InsightsData data =
            AnalyticsRepository(shop.database)
                .getInsights(first.toString(Qt::ISODate), last.toString(Qt::ISODate));
        const RevenueSeries& series = data.series;
        QCOMPARE(series.byMonth, byMonth);
        QCOMPARE(series.points.size(), bars);
        QCOMPARE(series.points.first().start, starts.first());
        QCOMPARE(series.points.at(1).start, starts.at(1));
        QCOMPARE(series.points.last().start, starts.last());

        double sales = 0;
        double repairs = 0;
        double profit = 0;
        for (const RevenuePoint& point : series.points) {
            sales += point.salesRevenue;
            repairs += point.repairRevenue;
            profit += point.profit();
        }
        QCOMPARE(sales, data.sales.revenue);
        QCOMPARE(repairs, data.repairs.revenue);
        QCOMPARE(profit, data.summary.totalProfit);
        QCOMPARE(data.sales.count, 3);
        // Each day makes 10 - 4 + 100 - 30 = 76, three days 228.
        QCOMPARE(data.summary.totalProfit, 3 * (10 - 4 + 100 - 30.0));
        const RevenuePoint& firstBar = series.points.first();
        // By month the first two days share the first bar: 20 sales, 200 repairs, 152 profit.
        QCOMPARE(firstBar.salesRevenue, byMonth ? 20.0 : 10.0);
        QCOMPARE(firstBar.repairRevenue, byMonth ? 200.0 : 100.0);
        QCOMPARE(firstBar.profit(), byMonth ? 152.0 : 76.0);

        // Read a day at a time, as the interface does over long periods: the same figures.
        QVERIFY(readInSteps(shop, first, last, 1) == data);
        // And the persisted form reads back unchanged.
        QCOMPARE(InsightsData::fromJson(data.toJson()), std::optional(data));
    }
};

// No widgets are built here, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestAnalyticsRepository)
#include "tst_analyticsrepository.moc"
