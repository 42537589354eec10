/*
 * Tests RepairRepository together with LoyaltyRepository on a fresh fixture database per test,
 * built through the Workshop helper. An intake through create writes the repair with its devices,
 * defects, products, inspection items, ordered parts and a first status history row. It may also
 * write an advance sale and loyalty points for the customer, and the tests check these rows
 * directly with SQL. Later tests cover status changes, payments that complete a repair once the
 * balance is reached, parts ordered and received, additions that raise the total, partial updates,
 * search, dashboard figures, deletion and default inspection checklists, with refused input
 * leaving every table untouched.
 */
#include "RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "db/Transaction.h"
#include "store/InspectionChecklists.h"
#include "utils/Identifiers.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// Per-test bundle of fixture and repositories; members are built in declaration order, so the
// loyalty repository exists before the repair repository that receives it.
struct Workshop {
    RepositoryFixture f;
    LoyaltyRepository loyalty{f.database};
    RepairRepository repairs{f.database, loyalty};

    // Counts rows of a table; the default condition 1 matches every row, and the table and
    // condition are spliced into the SQL while only params are bound.
    int count(const QString& table, const QString& where = QStringLiteral("1"),
              const QVariantList& params = {}) {
        return f
            .scalar(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") +
                        where,
                    params)
            .toInt();
    }

    // Settles a write and aborts the run with qFatal on failure, so callers can use the result
    // without checking for errors.
    template <typename T>
    T take(QFuture<T> future) {
        const auto failure = settle(future);
        if (failure) {
            qFatal("write failed: %s", qPrintable(*failure));
        }
        return future.result();
    }

    Repair create(CreateRepairData data) { return take(repairs.create(data)); }
    // One walk-in repair with a single Screen defect whose price sets the total. The default 50.10
    // leaves a fractional balance for the payment tests, and a non-zero advance also writes an
    // advance sale.
    Repair simple(double total = 50.10, double advance = 0) {
        CreateRepairData data;
        data.customer_name = QStringLiteral("Walk-in");
        data.defects = {CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, total, 10.0}};
        data.advance_payment = advance;
        return create(data);
    }
    // Pays with the given method, or cash when none is given, with cashier u1; it resolves to
    // empty for an unknown repair id.
    std::optional<Repair> pay(const QString& id, double amount, const QString& method = {}) {
        RepairPayment payment;
        payment.payment_method = method.isEmpty() ? QStringLiteral("cash") : method;
        payment.amount = amount;
        payment.cashier_id = QStringLiteral("u1");
        return take(repairs.processPayment(id, payment));
    }
};

// Full intake for customer c1. The priority charge of 25, defects of 30 and 45.5 and a product
// line of 20 give a total of 120.5, and the optional marketplace order adds nothing to it. The
// empty contact number checks that empty text is stored as null.
CreateRepairData intake(bool withOrder) {
    CreateRepairData data;
    data.customer_id = QStringLiteral("c1");
    data.customer_name = QStringLiteral("Amel");
    data.contact_number = QStringLiteral("");
    data.priority = QStringLiteral("Urgent");
    data.priority_charge = 25;
    data.brand = QStringLiteral("Apple");
    data.device = QStringLiteral("iPhone 12");
    data.device_type = QStringLiteral("Smartphone");
    data.device_password = QStringLiteral("1234");
    // The second defect has no title in the second slot but Battery in the third, which becomes
    // its title.
    data.defects = {CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, 30.0, 12.0},
                    CreateRepairDefect{{}, {}, QStringLiteral("Battery"), {}, 45.5, {}}};
    data.products = {CreateRepairProduct{QStringLiteral("p1"), QStringLiteral("Glass"), 2, 10, 20}};
    // The first item has no status and is stored as Not Tested; the second is marked defective.
    data.device_inspection = {CreateInspectionItem{QStringLiteral("Power button functions"),
                                                   QStringLiteral("Buttons & Ports"),
                                                   {},
                                                   false,
                                                   true,
                                                   {},
                                                   {}},
                              CreateInspectionItem{QStringLiteral("Charging port works"),
                                                   {},
                                                   QStringLiteral("Fail"),
                                                   true,
                                                   true,
                                                   QStringLiteral("loose"),
                                                   {}}};
    if (withOrder) {
        data.marketplace_orders = {
            CreateMarketplaceOrder{QStringLiteral("mk-1"), QStringLiteral("LCD"), 60, 80}};
    }
    data.technician_id = QStringLiteral("tech");
    data.technician_name = QStringLiteral("Sami");
    return data;
}

} // namespace

class TestRepairRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A tracking id is REP-, the date as yyMMdd, and the number padded to four digits: 5 March
    // 2026 with 42 gives REP-260305-0042.
    void trackingIdFormat() {
        QCOMPARE(RepairRepository::trackingIdFor(QDate(2026, 3, 5), 42),
                 QStringLiteral("REP-260305-0042"));
        QCOMPARE(RepairRepository::trackingIdFor(QDate(2027, 1, 1), 7),
                 QStringLiteral("REP-270101-0007"));
        // Only the shape of generateTrackingId's result is checked: the date part followed by four
        // digits.
        QVERIFY(QRegularExpression(QStringLiteral("^REP-270101-\\d{4}$"))
                    .match(RepairRepository::generateTrackingId(QDate(2027, 1, 1)))
                    .hasMatch());
    }

    // Points follow the default earn rate of 1.0 on the 120.5 total with the fraction dropped,
    // giving 120; an ordered part switches the start status to Waiting for Parts.
    void creation_data() {
        QTest::addColumn<bool>("loyaltyOn");
        QTest::addColumn<double>("advance");
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("status");

        QTest::newRow("loyalty on, no advance")
            << true << 0.0 << false << qint64(120) << "Pending Review";
        QTest::newRow("loyalty off, advance 50")
            << false << 50.0 << false << qint64(0) << "Pending Review";
        QTest::newRow("marketplace part ordered")
            << true << 0.0 << true << qint64(120) << "Waiting for Parts";
    }
    void creation() {
        QFETCH(bool, loyaltyOn);
        QFETCH(double, advance);
        QFETCH(bool, withOrder);
        QFETCH(qint64, points);
        QFETCH(QString, status);
        Workshop w;
        // Customer c1 starts with 5 points, so the loyalty entry's balance_after is 5 + 120 = 125.
        w.f.addCustomer(QStringLiteral("c1"), 5);
        KVERIFY_OK(w.loyalty.setLoyaltyEnabled(loyaltyOn));
        CreateRepairData data = intake(withOrder);
        data.advance_payment = advance;

        const Repair created = w.create(data);
        QCOMPARE(created.total_amount, 120.5); // 25 + 30 + 45.5 + 20; the order adds nothing yet
        QCOMPARE(created.loyalty_points_earned, points);
        QCOMPARE(created.status, status);
        QCOMPARE(created.paid_amount, advance);

        const Repair stored = *w.repairs.findById(created.id);
        QCOMPARE(stored.status, status);
        QCOMPARE(stored.contact_number, std::nullopt); // empty optional text is stored as NULL
        QCOMPARE(stored.devices.size(), 1);
        // Without a device list, the intake's brand, device and device_type make one device row.
        QCOMPARE(stored.devices.at(0).device_name, std::optional(QStringLiteral("iPhone 12")));
        QCOMPARE(stored.defects.size(), 2);
        QCOMPARE(stored.defects.at(1).defect_title, QStringLiteral("Battery"));
        QCOMPARE(stored.defects.at(1).status, QStringLiteral("Pending"));
        QCOMPARE(stored.products.size(), 1); // ordered parts are not product lines
        QCOMPARE(stored.inspection_items.at(0).status, QStringLiteral("Not Tested"));
        QVERIFY(stored.inspection_items.at(1).is_defective);
        QCOMPARE(stored.marketplace_orders.size(), withOrder ? 1 : 0);

        // Creation writes exactly one history row, with no old status and the start status as its
        // new status.
        QCOMPARE(
            w.count(QStringLiteral("repair_status_history"), QStringLiteral("old_status IS NULL")),
            1);
        QCOMPARE(w.count(QStringLiteral("repair_status_history")), 1);
        QCOMPARE(
            w.f.scalar(QStringLiteral("SELECT new_status FROM repair_status_history")).toString(),
            status);

        // Only a positive advance writes a sale. It gets transaction id S-REP-<tracking id>-INIT,
        // method cash because the intake names none, the technician as cashier and one service
        // line.
        QCOMPARE(w.count(QStringLiteral("sales")), advance > 0 ? 1 : 0);
        if (advance > 0) {
            const auto sale = *w.f.db().selectOne(QStringLiteral("SELECT * FROM sales"));
            QCOMPARE(sale.value(QStringLiteral("transaction_id")).toString(),
                     QStringLiteral("S-REP-") + created.tracking_id + QStringLiteral("-INIT"));
            QCOMPARE(sale.value(QStringLiteral("total")).toDouble(), 50.0);
            QCOMPARE(sale.value(QStringLiteral("payment_method")).toString(),
                     QStringLiteral("cash"));
            QCOMPARE(sale.value(QStringLiteral("cashier_id")).toString(), QStringLiteral("tech"));
            QCOMPARE(w.count(QStringLiteral("sale_items"), QStringLiteral("item_type = 'service'")),
                     1);
        }

        const auto customer =
            *w.f.db().selectOne(QStringLiteral("SELECT * FROM customers WHERE id = 'c1'"));
        QCOMPARE(customer.value(QStringLiteral("loyalty_points")).toLongLong(), 5 + points);
        // Spend and visits on the customer row change only when the programme is on.
        QCOMPARE(customer.value(QStringLiteral("total_spent")).toDouble(), loyaltyOn ? 120.5 : 0.0);
        QCOMPARE(customer.value(QStringLiteral("visit_count")).toInt(), loyaltyOn ? 1 : 0);
        QCOMPARE(w.count(QStringLiteral("loyalty_transactions")), loyaltyOn ? 1 : 0);
        if (loyaltyOn) {
            const auto entry =
                *w.f.db().selectOne(QStringLiteral("SELECT * FROM loyalty_transactions"));
            QCOMPARE(entry.value(QStringLiteral("balance_after")).toLongLong(), 125);
            QCOMPARE(entry.value(QStringLiteral("repair_tracking_id")).toString(),
                     created.tracking_id);
            QCOMPARE(entry.value(QStringLiteral("description")).toString(),
                     QStringLiteral("Points gagnés pour la réparation ") + created.tracking_id);
        }
    }

    // Shows the defaults for sparse intake. An explicit device list replaces brand and
    // device_type, and an empty defect becomes Unknown Defect. No prices give a zero total, and no
    // priority gives Normal.
    void defectTitlesAndDeviceLists() {
        Workshop w;
        CreateRepairData data;
        data.customer_name = QString();
        data.brand = QStringLiteral("Ignored");
        data.device_type = QStringLiteral("Tablet");
        data.devices = {CreateRepairDevice{QStringLiteral("Samsung"),
                                           {},
                                           QStringLiteral("Tablet"),
                                           QStringLiteral("SN1"),
                                           {},
                                           QStringLiteral("m1")}};
        data.defects = {CreateRepairDefect{},
                        CreateRepairDefect{{}, QString(), QStringLiteral("Port"), {}, {}, {}}};
        const Repair stored = *w.repairs.findById(w.create(data).id);
        QCOMPARE(stored.defects.at(0).defect_title, QStringLiteral("Unknown Defect"));
        QCOMPARE(stored.defects.at(1).defect_title, QStringLiteral("Port"));
        QCOMPARE(stored.devices.size(), 1);
        QCOMPARE(stored.devices.at(0).brand, QStringLiteral("Samsung"));
        QCOMPARE(stored.devices.at(0).device_model_id, std::optional(QStringLiteral("m1")));
        QCOMPARE(stored.total_amount, 0.0);
        QCOMPARE(stored.priority, QStringLiteral("Normal"));
    }

    void badCreationInputWritesNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative advance") << "advance"
                                          << "Advance payment must be a number";
        QTest::newRow("advance not a number") << "advanceNaN"
                                              << "Advance payment must be a number";
        QTest::newRow("negative defect price") << "defect"
                                               << "Defect price must be a number";
        QTest::newRow("zero quantity") << "quantity"
                                       << "Quantity must be a whole number";
        QTest::newRow("unknown advance method") << "method"
                                                << "CHECK constraint failed";
    }
    // Each row spoils one input of an otherwise valid intake with an ordered part and an advance
    // of 10. The first four are refused with their own message. cheque is only rejected by a
    // database CHECK constraint, yet still no row may remain, so the whole intake must be undone.
    void badCreationInputWritesNothing() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        Workshop w;
        CreateRepairData data = intake(true);
        data.advance_payment = 10;
        if (field == QLatin1String("advance")) {
            data.advance_payment = -10;
        } else if (field == QLatin1String("advanceNaN")) {
            data.advance_payment = qQNaN();
        } else if (field == QLatin1String("defect")) {
            data.defects[0].selling_price = -1;
        } else if (field == QLatin1String("quantity")) {
            data.products[0].quantity = 0;
        } else {
            data.payment_method = QStringLiteral("cheque");
        }
        const auto failure = settle(w.repairs.create(data));
        QVERIFY(failure);
        QVERIFY2(failure->contains(message), qPrintable(*failure));
        // None of the rows an intake would write, including the advance sale, may remain.
        for (const char* table : {"repairs", "repair_devices", "repair_status_history", "sales"}) {
            QCOMPARE(w.count(QLatin1String(table)), 0);
        }
    }

    void takenTrackingIdsAreNotReused() {
        Workshop w;
        // Every number of today taken: the intake fails cleanly instead of clashing.
        const QString prefix = QStringLiteral("REP-") +
                               QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                               QLatin1Char('-');
        // Fills REP-<today>-0000 through 9999, leaving create no free number; it must fail and
        // leave the 10000 rows and no devices.
        f_fillTrackingIds(w, prefix);
        KVERIFY_FAILS(w.repairs.create(intake(false)), "Could not draw a free tracking id");
        QCOMPARE(w.count(QStringLiteral("repairs")), 10000);
        QCOMPARE(w.count(QStringLiteral("repair_devices")), 0);
    }

    // Moving to Delivered sets completed_at, and moving back to In Progress clears it. With the
    // creation row that makes three history rows, and an unknown id returns empty and adds none.
    void statusChangesFollowCompletion() {
        Workshop w;
        const Repair repair = w.simple();
        auto delivered = w.take(w.repairs.updateStatus(repair.id, QStringLiteral("Delivered"),
                                                       QStringLiteral("u1"), QStringLiteral("ok")));
        QVERIFY(delivered && delivered->completed_at);
        auto again = w.take(w.repairs.updateStatus(repair.id, QStringLiteral("In Progress")));
        QCOMPARE(again->status, QStringLiteral("In Progress"));
        QCOMPARE(again->completed_at, std::nullopt);
        QCOMPARE(w.count(QStringLiteral("repair_status_history"),
                         QStringLiteral("old_status = 'Delivered' AND new_status = 'In Progress'")),
                 1);
        QCOMPARE(w.count(QStringLiteral("repair_status_history")), 3);
        QCOMPARE(
            w.take(w.repairs.updateStatus(QStringLiteral("nope"), QStringLiteral("Completed"))),
            std::nullopt);
        QCOMPARE(w.count(QStringLiteral("repair_status_history")), 3);
    }

    // Each row starts from a status forced by SQL. A payment that reaches the 50.10 balance,
    // counting any advance, moves the repair to Completed from Delivered, Cancelled or Ready for
    // Pickup and adds one history row; below the balance the status stays. For example, an advance
    // of 40.30 plus 9.80 must count as the full 50.10, and 60 on a Cancelled repair overpays yet
    // still completes.
    void payments_data() {
        QTest::addColumn<QString>("startStatus");
        QTest::addColumn<double>("advance");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("endStatus");
        QTest::addColumn<int>("historyRows");

        QTest::newRow("below balance, in progress")
            << "In Progress" << 0.0 << 20.0 << "In Progress" << 0;
        QTest::newRow("at balance to the millime, delivered")
            << "Delivered" << 40.30 << 9.80 << "Completed" << 1;
        QTest::newRow("above balance, cancelled") << "Cancelled" << 0.0 << 60.0 << "Completed" << 1;
        QTest::newRow("at balance, ready for pickup")
            << "Ready for Pickup" << 0.0 << 50.10 << "Completed" << 1;
        QTest::newRow("below balance, on hold") << "On Hold" << 10.0 << 0.5 << "On Hold" << 0;
    }
    void payments() {
        QFETCH(QString, startStatus);
        QFETCH(double, advance);
        QFETCH(double, amount);
        QFETCH(QString, endStatus);
        QFETCH(int, historyRows);
        Workshop w;
        const Repair repair = w.simple(50.10, advance);
        // The status is set by raw SQL, so no history row is written; the history count is taken
        // after this.
        w.f.db().run(QStringLiteral("UPDATE repairs SET status = ? WHERE id = ?"),
                     {startStatus, repair.id});
        const int historyBefore = w.count(QStringLiteral("repair_status_history"));
        const int salesBefore = w.count(QStringLiteral("sales"));

        const auto paid = w.pay(repair.id, amount, QStringLiteral("card"));
        QVERIFY(paid);
        QCOMPARE(paid->status, endStatus);
        // The paid sum is compared with a tolerance, as 40.30 + 9.80 in doubles need not match the
        // stored sum exactly.
        QVERIFY(qAbs(paid->paid_amount - (advance + amount)) < 1e-9);
        QCOMPARE(bool(paid->completed_at), endStatus == QLatin1String("Completed"));
        QCOMPARE(w.count(QStringLiteral("repair_status_history")) - historyBefore, historyRows);
        QCOMPARE(w.count(QStringLiteral("sales")) - salesBefore, 1);
        // The pattern alone also fits an advance sale's -INIT id, since INIT fills the four _
        // wildcards; the notes IS NULL condition narrows the match to the payment's sale.
        const auto sale = *w.f.db().selectOne(
            QStringLiteral("SELECT * FROM sales WHERE transaction_id LIKE ? AND notes IS NULL"),
            {QString(QStringLiteral("S-REP-") + repair.tracking_id + QStringLiteral("-____"))});
        QCOMPARE(sale.value(QStringLiteral("total")).toDouble(), amount);
        QCOMPARE(sale.value(QStringLiteral("payment_method")).toString(), QStringLiteral("card"));
        QCOMPARE(sale.value(QStringLiteral("payment_details")).toString(),
                 QStringLiteral("Paiement pour réparation ") + repair.tracking_id);
        QCOMPARE(w.count(QStringLiteral("sale_items"), QStringLiteral("item_name = ?"),
                         {QString(QStringLiteral("Réparation ") + repair.tracking_id)}),
                 1);
    }

    // Amounts of -5, 0, NaN and infinity are refused by validation, while cheque passes it and
    // fails at a CHECK constraint. paid_amount stays 0, and an unknown repair returns empty with
    // no sale.
    void refusedPaymentsWriteNothing() {
        Workshop w;
        const Repair repair = w.simple(50);
        RepairPayment payment;
        payment.payment_method = QStringLiteral("cash");
        for (double amount : {-5.0, 0.0, qQNaN(), qInf()}) {
            payment.amount = amount;
            KVERIFY_FAILS(w.repairs.processPayment(repair.id, payment),
                          "Payment amount must be a number above 0");
        }
        payment.amount = 10;
        payment.payment_method = QStringLiteral("cheque");
        KVERIFY_FAILS(w.repairs.processPayment(repair.id, payment), "CHECK constraint failed");
        QCOMPARE(w.repairs.findById(repair.id)->paid_amount, 0.0);
        QCOMPARE(w.pay(QStringLiteral("unknown"), 10), std::nullopt);
        QCOMPARE(w.count(QStringLiteral("sales")), 0);

        // Every sale number of this repair taken: the payment is refused as a whole.
        for (int n = 0; n < 10000; ++n) {
            // Builds REP-000101-NNNN and swaps the prefix for S-REP-<tracking id>, taking every id
            // from S-REP-<tracking id>-0000 to -9999 that the payment could draw.
            w.f.db().run(QStringLiteral("INSERT INTO sales (id, transaction_id, total, "
                                        "payment_method) VALUES (?, ?, 0, 'cash')"),
                         {newId(), RepairRepository::trackingIdFor(QDate(2000, 1, 1), n)
                                       .replace(QStringLiteral("REP-000101"),
                                                QStringLiteral("S-REP-") + repair.tracking_id)});
        }
        payment.payment_method = QStringLiteral("cash");
        payment.amount = 50;
        // A payment of 50 would reach the balance and complete the repair. The unchanged paid
        // amount, the Pending Review status and the single history row therefore show that nothing
        // of the payment was kept.
        KVERIFY_FAILS(w.repairs.processPayment(repair.id, payment), "Could not draw a free sale");
        const Repair after = *w.repairs.findById(repair.id);
        QCOMPARE(after.paid_amount, 0.0);
        QCOMPARE(after.status, QStringLiteral("Pending Review"));
        QCOMPARE(w.count(QStringLiteral("repair_status_history")), 1);
    }

    // Ordering a part keeps Ready for Pickup but moves an In Progress repair to Waiting for Parts,
    // with a history note. An unknown repair returns empty, and getAllMarketplaceOrders lists the
    // orders of every repair.
    void orderingParts() {
        Workshop w;
        const Repair ready = w.simple();
        w.f.db().run(QStringLiteral("UPDATE repairs SET status = 'Ready for Pickup' WHERE id = ?"),
                     {ready.id});
        const CreateMarketplaceOrder lcd{QStringLiteral("mk-1"), QStringLiteral("LCD"), 60, 80};
        QCOMPARE(w.take(w.repairs.addMarketplaceOrder(ready.id, lcd))->status,
                 QStringLiteral("Ready for Pickup"));
        QCOMPARE(w.repairs.findById(ready.id)->marketplace_orders.size(), 1);

        const Repair working = w.simple();
        w.f.db().run(QStringLiteral("UPDATE repairs SET status = 'In Progress' WHERE id = ?"),
                     {working.id});
        QCOMPARE(w.take(w.repairs.addMarketplaceOrder(working.id, lcd))->status,
                 QStringLiteral("Waiting for Parts"));
        QCOMPARE(w.count(QStringLiteral("repair_status_history"),
                         QStringLiteral("notes = 'Marketplace part ordered'")),
                 1);

        QCOMPARE(w.take(w.repairs.addMarketplaceOrder(QStringLiteral("ghost"), lcd)), std::nullopt);
        QCOMPARE(w.count(QStringLiteral("repair_marketplace_orders")), 2);
        QCOMPARE(w.repairs.getAllMarketplaceOrders().size(), 2);
    }

    // Receiving adds the part as a product line once, priced at the figure passed on first
    // receipt, 90. Later updates change the order's selling price to 100 but neither add a second
    // line nor change the first. The total is 50 + 90 = 140, and with the programme on the points
    // are recomputed to 140.
    void receivingAPartAddsItOnce() {
        Workshop w;
        KVERIFY_OK(w.loyalty.setLoyaltyEnabled(true));
        const Repair repair = w.simple(50);
        w.take(w.repairs.addMarketplaceOrder(
            repair.id, {QStringLiteral("mk-1"), QStringLiteral("LCD"), 60, 80}));
        const QString orderId = w.repairs.findById(repair.id)->marketplace_orders.at(0).id;

        KVERIFY_OK(w.repairs.updateMarketplaceOrder(orderId, QStringLiteral("Received"), 90.0));
        KVERIFY_OK(w.repairs.updateMarketplaceOrder(orderId, QStringLiteral("Received")));
        KVERIFY_OK(w.repairs.updateMarketplaceOrder(orderId, QStringLiteral("Shipped"), 100.0));
        KVERIFY_OK(w.repairs.updateMarketplaceOrder(orderId, QStringLiteral("Received")));

        const Repair after = *w.repairs.findById(repair.id);
        QCOMPARE(after.total_amount, 140.0);
        QCOMPARE(after.loyalty_points_earned, 140);
        QCOMPARE(after.products.size(), 1);
        QCOMPARE(after.products.at(0).product_id, std::optional(QStringLiteral("mk-1")));
        QCOMPARE(after.products.at(0).amount, 90.0);
        QCOMPARE(after.marketplace_orders.at(0).selling_price, 100.0);
        QVERIFY(after.marketplace_orders.at(0).received_at);
        QCOMPARE(after.status, QStringLiteral("Waiting for Parts")); // receiving never moves it

        // An unknown order id is accepted without error, while a status the database CHECK does
        // not allow fails.
        KVERIFY_OK(
            w.repairs.updateMarketplaceOrder(QStringLiteral("ghost"), QStringLiteral("Received")));
        KVERIFY_FAILS(w.repairs.updateMarketplaceOrder(orderId, QStringLiteral("Lost")),
                      "CHECK constraint failed");
    }

    // A product of 3 at 2.5 adds 7.5 and a defect adds 10, taking 50 to 57.5 and then 67.5. Points
    // stay as they are while the programme is off and are recomputed once it is on: 67.5 gives 67.
    void addingItemsRaisesTheTotal() {
        Workshop w;
        const Repair repair = w.simple(50);
        auto withProduct = w.take(w.repairs.addProduct(
            repair.id, {QStringLiteral("Cable"), 3, 2.5, QStringLiteral("p9")}));
        QCOMPARE(withProduct->total_amount, 57.5);
        QCOMPARE(withProduct->loyalty_points_earned, 0); // programme off: kept
        QCOMPARE(withProduct->products.at(0).amount, 7.5);
        KVERIFY_OK(w.loyalty.setLoyaltyEnabled(true));
        auto withDefect = w.take(w.repairs.addDefect(
            repair.id, {QStringLiteral("Cleaning"), 10, {}, QStringLiteral("dust")}));
        QCOMPARE(withDefect->total_amount, 67.5);
        QCOMPARE(withDefect->loyalty_points_earned, 67);
        QCOMPARE(withDefect->defects.size(), 2);
        QCOMPARE(
            w.take(w.repairs.addProduct(QStringLiteral("ghost"), {QStringLiteral("X"), 1, 1, {}})),
            std::nullopt);
        // The refused product adds no row, so repair_products still holds only the Cable.
        KVERIFY_FAILS(w.repairs.addProduct(repair.id, {QStringLiteral("X"), 1, -1, {}}),
                      "Product price must be a number");
        QCOMPARE(w.count(QStringLiteral("repair_products")), 1);
    }

    void updateWritesOnlyGivenFields() {
        Workshop w;
        const Repair repair = w.simple(50);
        // updated_at is forced to then, so an empty change set can be seen to write nothing, while
        // a real change replaces it.
        w.f.db().run(QStringLiteral("UPDATE repairs SET updated_at = 'then' WHERE id = ?"),
                     {repair.id});
        QCOMPARE(w.take(w.repairs.update(repair.id, {}))->updated_at, QStringLiteral("then"));

        RepairChanges changes;
        // A null QString is a present value, so the email comes back as an optional holding empty
        // text rather than as unset.
        changes.email = QString();
        changes.priority_charge = 50;
        changes.estimated_completion = QStringLiteral("2030-01-01T10:00:00.000Z");
        const auto updated = w.take(w.repairs.update(repair.id, changes));
        QCOMPARE(updated->email, std::optional(QString()));
        QCOMPARE(updated->priority_charge, 50.0);
        QCOMPARE(updated->total_amount, 50.0); // nothing is recomputed
        QVERIFY(updated->updated_at != QLatin1String("then"));
        QCOMPARE(w.take(w.repairs.update(QStringLiteral("ghost"), changes)), std::nullopt);
        changes.paid_amount = -1;
        KVERIFY_FAILS(w.repairs.update(repair.id, changes), "Paid amount must be a number");
    }

    // Rows are inserted by raw SQL with fixed created_at values; newest first, they are
    // REP-261231-9999, REP-260305-0042 and REP-251231-0001.
    void searchAndCounts() {
        Workshop w;
        const auto insert = [&w](const QString& tracking, const QString& name, const QString& phone,
                                 const QString& status, const QString& created) {
            w.f.db().run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, "
                                        "contact_number, status, created_at) VALUES (?, ?, ?, ?, "
                                        "?, ?)"),
                         {newId(), tracking, name, phone, status, created});
        };
        insert(QStringLiteral("REP-260305-0042"), QStringLiteral("Amel"),
               QStringLiteral("22111333"), QStringLiteral("In Progress"),
               QStringLiteral("2026-03-05T10:00:00.000Z"));
        insert(QStringLiteral("REP-261231-9999"), QStringLiteral("Rep-2 Ltd"), QString(),
               QStringLiteral("Completed"), QStringLiteral("2026-12-31T10:00:00.000Z"));
        insert(QStringLiteral("REP-251231-0001"), QStringLiteral("Sami"),
               QStringLiteral("98000000"), QStringLiteral("In Progress"),
               QStringLiteral("2025-12-31T10:00:00.000Z"));

        RepairFilters filters;
        // Lower-case rep-26 matches REP-261231-9999 and REP-260305-0042 regardless of case, and
        // not REP-251231-0001.
        filters.search = QStringLiteral("rep-26");
        const QList<Repair> found = w.repairs.findAll(filters);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(0).tracking_id, QStringLiteral("REP-261231-9999")); // newest first
        QVERIFY(found.at(0).relatedLoaded);
        filters.search = QStringLiteral("98000");
        QCOMPARE(w.repairs.findAll(filters).size(), 1);
        filters.search = QStringLiteral("'; DROP TABLE repairs; --");
        QCOMPARE(w.repairs.findAll(filters).size(), 0);
        filters.search.reset();
        filters.status = QStringLiteral("In Progress");
        QCOMPARE(w.repairs.findAll(filters).size(), 2);
        // With default filters, a one-row page after skipping the newest gives REP-260305-0042.
        QCOMPARE(w.repairs.findAll({}, 1, 1).at(0).tracking_id, QStringLiteral("REP-260305-0042"));
        QCOMPARE(w.repairs.getRecentRepairs(2).size(), 2);

        QCOMPARE(w.repairs.count(), 3);
        QCOMPARE(w.repairs.count(QStringLiteral("Completed")), 1);
        // Counts hold only statuses that occur, so there are two entries: In Progress and
        // Completed.
        const auto counts = w.repairs.getStatusCounts();
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts.value(QStringLiteral("In Progress")), 2);
        QVERIFY(w.repairs.findByTrackingId(QStringLiteral("REP-251231-0001")));
        QVERIFY(!w.repairs.findByTrackingId(QStringLiteral("REP-000000-0000")));
    }

    // Only today's advance of 20 counts toward daily and monthly revenue, not the sale of 99 with
    // an old created_at. The inactive customer c2 is left out of customerCount. The pending order
    // shows in marketplacePending and moves the repair to Waiting for Parts.
    void dashboardFigures() {
        Workshop w;
        w.f.addCustomer(QStringLiteral("c1"));
        w.f.addCustomer(QStringLiteral("c2"));
        w.f.db().run(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = 'c2'"));
        const Repair repair = w.simple(50, 20); // an advance sale of today
        w.take(w.repairs.addMarketplaceOrder(repair.id,
                                             {QStringLiteral("mk"), QStringLiteral("LCD"), 1, 2}));
        w.f.db().run(QStringLiteral("INSERT INTO sales (id, transaction_id, total, payment_method, "
                                    "created_at) VALUES ('old', 'OLD', 99, 'cash', "
                                    "'2001-01-01T00:00:00.000Z')"));
        const DashboardStats stats = w.repairs.getDashboardStats();
        QCOMPARE(stats.dailyRevenue, 20.0);
        QCOMPARE(stats.monthlyRevenue, 20.0);
        QCOMPARE(stats.customerCount, 1);
        QCOMPARE(stats.marketplacePending, 1);
        QCOMPARE(stats.repairs.value(QStringLiteral("Waiting for Parts")), 1);
    }

    // Removing a repair deletes its rows in every child table checked, and removing an unknown id
    // still resolves to true.
    void deleteRemovesChildRows() {
        Workshop w;
        const Repair repair = w.create(intake(true));
        QVERIFY(w.take(w.repairs.remove(repair.id)));
        for (const char* table :
             {"repairs", "repair_devices", "repair_defects", "repair_products",
              "repair_inspection_items", "repair_marketplace_orders", "repair_status_history"}) {
            QCOMPARE(w.count(QLatin1String(table)), 0);
        }
        QVERIFY(w.take(w.repairs.remove(QStringLiteral("ghost"))));
    }

    // A null type, Phone and lower-case smartphone all get the same 20-item list; the other types
    // have their own sizes and first items.
    void inspectionChecklists_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("first");
        QTest::newRow("none")
            << QString() << 20
            << "Screen displays properly (no dead pixels, lines, or discoloration)";
        QTest::newRow("Phone")
            << "Phone" << 20
            << "Screen displays properly (no dead pixels, lines, or discoloration)";
        QTest::newRow("lower case") << "smartphone" << 20
                                    << "Screen displays properly (no dead pixels, lines, or "
                                       "discoloration)";
        QTest::newRow("Tablet") << "Tablet" << 16
                                << "Screen displays properly (no dead pixels, lines)";
        QTest::newRow("Gaming Console") << "Gaming Console" << 31 << "Console powers on";
        QTest::newRow("Laptop") << "Laptop" << 24 << "Screen displays properly";
        QTest::newRow("Desktop") << "Desktop" << 15 << "Powers on properly";
        QTest::newRow("Smartwatch") << "Smartwatch" << 15 << "Screen displays properly";
    }
    void inspectionChecklists() {
        QFETCH(QString, type);
        QFETCH(int, size);
        QFETCH(QString, first);
        QList<InspectionItem> list = getDefaultInspectionChecklist(type);
        QCOMPARE(list.size(), size);
        QCOMPARE(list.at(0).item_name, first);
        for (const InspectionItem& item : list) {
            QVERIFY(item.status.isEmpty());
            QVERIFY(!item.is_defective);
            QVERIFY(!item.category.isEmpty());
        }
        // Editing the returned list must not change what a later call returns, so each call hands
        // out its own copy.
        list[0].status = QStringLiteral("Fail");
        QCOMPARE(getDefaultInspectionChecklist(type).at(0).status, QString());
    }

private:
    // Inserts prefix-0000 through prefix-9999, zero-padded to four digits, inside one transaction
    // that is committed at the end.
    static void f_fillTrackingIds(Workshop& w, const QString& prefix) {
        db::Transaction transaction(w.f.db());
        for (int n = 0; n < 10000; ++n) {
            w.f.db().run(
                QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name) "
                               "VALUES (?, ?, 'x')"),
                {newId(), QString(prefix + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')))});
        }
        transaction.commit();
    }
};

QTEST_GUILESS_MAIN(TestRepairRepository)
#include "tst_repairrepository.moc"
