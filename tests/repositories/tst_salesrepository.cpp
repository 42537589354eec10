/*
 * Tests that check sales are priced, stored and accounted for correctly through SalesRepository
 * working with LoyaltyRepository over one test database. totalsRule checks the static pricing rule
 * on its own, and the other slots place real sales and read back the database rows. Each of those
 * slots builds a fresh Shop, so no data carries over between them. Sales are built with the line
 * and cashSale helpers and saved through Shop::store or create. The tests then check stock,
 * customer figures, loyalty history, daily summaries and held carts.
 */
#include "RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/SalesRepository.h"
#include "utils/Identifiers.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// Builds one sale line, where an empty discountType means the line has no discount; the product id
// and item type stay at their defaults unless the caller sets them.
CreateSaleItem line(const QString& name, double price, qint64 quantity,
                    std::optional<QString> discountType = {}, double discountValue = 0) {
    CreateSaleItem item;
    item.itemName = name;
    item.unitPrice = price;
    item.quantity = quantity;
    item.discountType = std::move(discountType);
    item.discountValue = discountValue;
    return item;
}

// The default paid amount of 1000 covers every total used here, so cash sales are not refused for
// underpayment and change stays positive.
CreateSaleData cashSale(QList<CreateSaleItem> items, double paid = 1000) {
    CreateSaleData data;
    data.items = std::move(items);
    data.paymentMethod = QStringLiteral("cash");
    data.paidAmount = paid;
    return data;
}

// Member order matters: the fixture is built first, then loyalty on its database, then sales on
// both, because each member uses the ones above it.
struct Shop {
    RepositoryFixture f;
    LoyaltyRepository loyalty{f.database};
    SalesRepository sales{f.database, loyalty};

    int count(const QString& table) {
        return f.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }
    // Dereferences the selectOne result without a check, so the customer must already exist.
    QVariantMap customer(const QString& id) {
        return *f.db().selectOne(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id});
    }
    // On failure it logs the message and returns a default Sale, whose empty id is what tests
    // check with QVERIFY(!sale.id.isEmpty()).
    Sale store(const CreateSaleData& data) {
        auto future = sales.create(data);
        const auto failure = settle(future);
        if (failure) {
            qWarning("sale failed: %s", qPrintable(*failure));
            return {};
        }
        return future.result();
    }
};

} // namespace

class TestSalesRepository : public QObject {
    Q_OBJECT
private slots:
    // Qt's test mode sends standard-path lookups to test locations, so no real user data is
    // touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row fixes one pricing case and its expected figures. The rows where no rate is given
    // expect 19% tax on the amount after discounts: 170 × 0.19 = 32.3, 45 × 0.19 = 8.55 and 85 ×
    // 0.19 = 16.15.
    void totalsRule_data() {
        QTest::addColumn<double>("price");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("lineDiscountType");
        QTest::addColumn<double>("lineDiscount");
        QTest::addColumn<double>("otherLine");
        QTest::addColumn<QString>("cartDiscountType");
        QTest::addColumn<double>("cartDiscount");
        QTest::addColumn<int>("points");
        QTest::addColumn<double>("taxRate"); // below 0: not given
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");

        // 2 × 100 with 10% off the line gives a subtotal of 180. The fixed 10 comes off the cart,
        // so discount is 10 and tax is 170 × 0.19 = 32.3, for a total of 202.3.
        QTest::newRow("line percent then fixed cart")
            << 100.0 << 2 << "percentage" << 10.0 << 0.0 << "fixed" << 10.0 << 0 << -1.0 << 180.0
            << 10.0 << 32.3 << 202.3;
        // The 5 comes off each unit, so the line is (20 − 5) × 3 = 45 and not 60 − 5.
        QTest::newRow("fixed line discount is per unit")
            << 20.0 << 3 << "fixed" << 5.0 << 0.0 << "" << 0.0 << 0 << -1.0 << 45.0 << 0.0 << 8.55
            << 53.55;
        // A 10 discount on a 4 line floors that line at 0 instead of eating into line B, so the
        // subtotal is only B's 50.
        QTest::newRow("fixed line discount stops at its line")
            << 4.0 << 1 << "fixed" << 10.0 << 50.0 << "" << 0.0 << 0 << 0.0 << 50.0 << 0.0 << 0.0
            << 50.0;
        QTest::newRow("zero tax rate") << 100.0 << 1 << "" << 0.0 << 0.0 << "" << 0.0 << 0 << 0.0
                                       << 100.0 << 0.0 << 0.0 << 100.0;
        // The discount adds 10% of 100 to the 500 points × 0.01 = 5, giving 15. Tax is 85 × 0.19 =
        // 16.15.
        QTest::newRow("points with percentage cart discount")
            << 100.0 << 1 << "" << 0.0 << 0.0 << "percentage" << 10.0 << 500 << -1.0 << 100.0
            << 15.0 << 16.15 << 101.15;
        // The reported discount stays 50, but the taxed amount and the total clamp at 0 instead of
        // going negative.
        QTest::newRow("discounts above subtotal")
            << 10.0 << 1 << "" << 0.0 << 0.0 << "fixed" << 50.0 << 0 << -1.0 << 10.0 << 50.0 << 0.0
            << 0.0;
    }
    void totalsRule() {
        QFETCH(double, price);
        QFETCH(int, quantity);
        QFETCH(QString, lineDiscountType);
        QFETCH(double, lineDiscount);
        QFETCH(double, otherLine);
        QFETCH(QString, cartDiscountType);
        QFETCH(double, cartDiscount);
        QFETCH(int, points);
        QFETCH(double, taxRate);

        // Each row sets up line A, then line B only when otherLine is positive. Cart discount and
        // tax rate are left unset when their columns say so.
        CreateSaleData data = cashSale(
            {line(QStringLiteral("A"), price, quantity,
                  lineDiscountType.isEmpty() ? std::nullopt : std::optional(lineDiscountType),
                  lineDiscount)});
        if (otherLine > 0) {
            data.items.append(line(QStringLiteral("B"), otherLine, 1));
        }
        if (!cartDiscountType.isEmpty()) {
            data.discountType = cartDiscountType;
        }
        data.discountValue = cartDiscount;
        data.loyaltyPointsUsed = points;
        if (taxRate >= 0) {
            data.taxRate = taxRate;
        }
        // The second argument is the value of one point; at 0.01, 500 points are worth 5.00.
        const SaleTotals totals = SalesRepository::computeSaleTotals(data, 0.01);
        QTEST(totals.subtotal, "subtotal");
        QTEST(totals.discountAmount, "discount");
        QFETCH(double, tax);
        QFETCH(double, total);
        // Tax and total are compared against a 1e-9 tolerance, because sums like 170 × 0.19 are
        // not exact in binary floating point.
        QVERIFY2(qAbs(totals.taxAmount - tax) < 1e-9,
                 qPrintable(QString::number(totals.taxAmount)));
        QVERIFY2(qAbs(totals.total - total) < 1e-9, qPrintable(QString::number(totals.total)));
    }

    void saleStoresLinesStockAndLoyalty() {
        Shop shop;
        KVERIFY_OK(shop.loyalty.setLoyaltyEnabled(true));
        shop.f.addCustomer(QStringLiteral("c1"), 600);
        shop.f.db().run(QStringLiteral(
            "INSERT INTO products (id, name, price, stock) VALUES ('p1', 'Cable', 10, 10)"));

        CreateSaleItem cable = line(QStringLiteral("Cable"), 10, 2);
        cable.productId = QStringLiteral("p1");
        CreateSaleItem service = line(QStringLiteral("Setup"), 30, 1);
        service.itemType = QStringLiteral("service");
        service.productId = QStringLiteral("p1"); // a service never touches stock
        CreateSaleData data = cashSale({cable, service}, 100);
        data.customerId = QStringLiteral("c1");
        data.customerName = QStringLiteral("Customer c1");
        data.loyaltyPointsUsed = 500; // 5.00 off
        data.taxRate = 0;

        // Worked figures: 2 × 10 + 30 = 50, less 5.00 of points, gives 45. From 100 paid that
        // leaves 55 change, and one point is earned per whole unit of the total, so 45 points.
        const Sale sale = shop.store(data);
        QVERIFY(!sale.id.isEmpty());
        QVERIFY(QRegularExpression(QStringLiteral("^POS-\\d{8}-\\d{4}-[0-9A-Z]{4}$"))
                    .match(sale.transactionId)
                    .hasMatch());
        QCOMPARE(sale.total, 45.0);
        QCOMPARE(sale.changeAmount, 55.0);
        QCOMPARE(sale.loyaltyPointsEarned, 45);
        QCOMPARE(sale.discountType, std::nullopt);
        // Only the product line takes stock off, 10 − 2 = 8; the service line, though it names p1,
        // does not.
        QCOMPARE(
            shop.f.scalar(QStringLiteral("SELECT stock FROM products WHERE id = 'p1'")).toInt(), 8);

        const auto stored = shop.sales.findByTransactionId(sale.transactionId);
        QVERIFY(stored);
        QCOMPARE(stored->items.size(), 2);
        QCOMPARE(stored->items.at(0).itemName, QStringLiteral("Cable"));
        QCOMPARE(stored->items.at(1).total, 30.0);
        QCOMPARE(stored->notes, std::nullopt);

        const QVariantMap customer = shop.customer(QStringLiteral("c1"));
        // 600 + 45 − 500 = 145. Earning uses the post-discount total and redeeming takes the
        // points spent.
        QCOMPARE(customer.value(QStringLiteral("loyalty_points")).toInt(), 600 + 45 - 500);
        QCOMPARE(customer.value(QStringLiteral("total_spent")).toDouble(), 45.0);
        QCOMPARE(customer.value(QStringLiteral("visit_count")).toInt(), 1);

        const auto history = shop.sales.getLoyaltyHistory(QStringLiteral("c1"));
        // Both entries record 145, the balance after the whole sale, not a running balance after
        // each step. The redemption is listed first.
        QCOMPARE(history.size(), 2);
        for (const LoyaltyHistoryEntry& entry : history) {
            QCOMPARE(entry.balanceAfter, 145);
        }
        QCOMPARE(history.at(0).type, QStringLiteral("redeemed"));
        QCOMPARE(history.at(0).points, -500);
        QCOMPARE(*history.at(0).description, QStringLiteral("Utilisé pour ") + sale.transactionId);
        QCOMPARE(*history.at(1).description, QStringLiteral("Achat ") + sale.transactionId);

        const CustomerLoyalty figures = shop.sales.getCustomerLoyalty(QStringLiteral("c1"));
        QCOMPARE(figures.points, 145);
        QCOMPARE(figures.visitCount, 1);
        QCOMPARE(shop.sales.getCustomerLoyalty(QStringLiteral("nobody")).points, 0);
    }

    // Points are earned only when the loyalty programme is enabled. The visit count goes up either
    // way.
    void earningRoundsDownAndNeedsTheProgramme() {
        Shop shop;
        shop.f.addCustomer(QStringLiteral("c1"));
        CreateSaleData data = cashSale({line(QStringLiteral("Case"), 47.99, 1)});
        data.taxRate = 0;
        data.customerId = QStringLiteral("c1");

        // With the programme off, no loyalty_transactions row is written at all.
        QCOMPARE(shop.store(data).loyaltyPointsEarned, 0);
        QCOMPARE(shop.customer(QStringLiteral("c1")).value(QStringLiteral("visit_count")).toInt(),
                 1);
        QCOMPARE(shop.count(QStringLiteral("loyalty_transactions")), 0);

        KVERIFY_OK(shop.loyalty.setLoyaltyEnabled(true));
        // 47.99 rounds down to 47 points, never up to 48.
        QCOMPARE(shop.store(data).loyaltyPointsEarned, 47);
        QCOMPARE(shop.sales.getCustomerLoyalty(QStringLiteral("c1")).points, 47);
        QCOMPARE(shop.sales.getCustomerLoyalty(QStringLiteral("c1")).visitCount, 2);
    }

    // The points check runs before anything is written; here 301 used is one more than the balance
    // of 300.
    void redeemingIsLimitedToTheBalance() {
        Shop shop;
        shop.f.addCustomer(QStringLiteral("c1"), 300);
        CreateSaleData data = cashSale({line(QStringLiteral("Case"), 20, 1)});
        data.customerId = QStringLiteral("c1");
        data.loyaltyPointsUsed = 301;
        KVERIFY_FAILS(shop.sales.create(data),
                      "Not enough loyalty points: 301 used, 300 available");

        data.customerId.reset();
        // Points cannot be used without a customer, nor with an id that has no row.
        KVERIFY_FAILS(shop.sales.create(data), "known customer");
        data.customerId = QStringLiteral("ghost");
        KVERIFY_FAILS(shop.sales.create(data), "Customer not found");
        QCOMPARE(shop.count(QStringLiteral("sales")), 0);

        data.customerId = QStringLiteral("c1");
        data.loyaltyPointsUsed = 300;
        // Using exactly the balance is allowed and leaves 0. With 0.01 per point, 300 points give
        // 3.0 of discount.
        QCOMPARE(shop.store(data).discountAmount, 3.0);
        QCOMPARE(shop.sales.getCustomerLoyalty(QStringLiteral("c1")).points, 0);
    }

    // The sale, its lines, the stock change and the customer update must succeed or fail together.
    // The valid cable line comes first, so its writes are in place when the broken line is
    // refused.
    void failingStatementLeavesNothingBehind() {
        Shop shop;
        shop.f.addCustomer(QStringLiteral("c1"));
        shop.f.db().run(QStringLiteral(
            "INSERT INTO products (id, name, price, stock) VALUES ('p1', 'Cable', 10, 10)"));
        CreateSaleItem cable = line(QStringLiteral("Cable"), 10, 2);
        cable.productId = QStringLiteral("p1");
        CreateSaleItem broken = line(QStringLiteral("Broken"), 5, 1);
        broken.itemType = QStringLiteral("gift"); // refused by the table's CHECK constraint
        CreateSaleData data = cashSale({cable, broken});
        data.customerId = QStringLiteral("c1");

        KVERIFY_FAILS(shop.sales.create(data), "CHECK constraint failed");
        QCOMPARE(shop.count(QStringLiteral("sales")), 0);
        QCOMPARE(shop.count(QStringLiteral("sale_items")), 0);
        // Stock is back at 10 and visit_count at 0, so the rollback also undid the changes to
        // other tables.
        QCOMPARE(shop.f.scalar(QStringLiteral("SELECT stock FROM products")).toInt(), 10);
        QCOMPARE(shop.customer(QStringLiteral("c1")).value(QStringLiteral("visit_count")).toInt(),
                 0);
    }

    // Each row breaks one field of an otherwise valid sale; the message column is a substring the
    // error must contain.
    void badInputIsRefused_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative price") << "price"
                                        << "Unit price must be a number of 0 or more";
        QTest::newRow("zero quantity") << "quantity"
                                       << "Quantity must be a whole number";
        QTest::newRow("empty name") << "name"
                                    << "Item name is required";
        QTest::newRow("negative cart discount") << "discount"
                                                << "Cart discount must be a number";
        QTest::newRow("paid amount not a number") << "paid"
                                                  << "Paid amount must be a number";
        QTest::newRow("no line") << "lines"
                                 << "at least one line";
        // The payment method is not checked before the insert; the database CHECK constraint
        // refuses it.
        QTest::newRow("unknown payment method") << "method"
                                                << "CHECK constraint failed";
    }
    void badInputIsRefused() {
        QFETCH(QString, field);
        QFETCH(QString, message);
        Shop shop;
        CreateSaleData data = cashSale({line(QStringLiteral("Case"), 20, 1)});
        if (field == QLatin1String("price")) {
            data.items[0].unitPrice = -1;
        } else if (field == QLatin1String("quantity")) {
            data.items[0].quantity = 0;
        } else if (field == QLatin1String("name")) {
            data.items[0].itemName.clear();
        } else if (field == QLatin1String("discount")) {
            data.discountType = QStringLiteral("fixed");
            data.discountValue = -5;
        } else if (field == QLatin1String("paid")) {
            data.paidAmount = qQNaN();
        } else if (field == QLatin1String("lines")) {
            data.items.clear();
        } else {
            data.paymentMethod = QStringLiteral("cheque");
        }
        const auto failure = settle(shop.sales.create(data));
        QVERIFY(failure);
        // Whatever the cause, the sales table must stay empty afterwards.
        QVERIFY2(failure->contains(message), qPrintable(*failure));
        QCOMPARE(shop.count(QStringLiteral("sales")), 0);
    }

    // Expected figures: the cash sale is 4 × 10 + 5 = 45, the card sale is 2 × 5 − 1 = 9 and the
    // split sale is 20. That sums to 74 over 3 sales, and 4 + 1 + 2 + 1 = 8 items.
    void dailySummaryCountsCompletedSalesOfTheDay() {
        Shop shop;
        CreateSaleData cash =
            cashSale({line(QStringLiteral("Case"), 10, 4), line(QStringLiteral("Glass"), 5, 1)});
        cash.taxRate = 0;
        CreateSaleData card = cashSale({line(QStringLiteral("Glass"), 5, 2)});
        card.paymentMethod = QStringLiteral("card");
        card.taxRate = 0;
        card.discountType = QStringLiteral("fixed");
        card.discountValue = 1;
        CreateSaleData split = cashSale({line(QStringLiteral("Charger"), 20, 1)});
        split.paymentMethod = QStringLiteral("split");
        split.taxRate = 0;
        // Store results are ignored; any failure shows only as a warning and then as wrong totals
        // below.
        shop.store(cash);
        shop.store(card);
        shop.store(split);
        // Another day's sale and a refunded one never count.
        shop.f.db().run(
            QStringLiteral(
                "INSERT INTO sales (id, transaction_id, total, payment_method, created_at) VALUES "
                "('old', 'T-OLD', 99, 'cash', '2001-01-01T10:00:00.000Z'), "
                "('ref', 'T-REF', 77, 'cash', ?)"),
            {isoTimestamp()});
        // The refunded row is dated today, so only its status keeps it out of the summary.
        shop.f.db().run(QStringLiteral("UPDATE sales SET status = 'refunded' WHERE id = 'ref'"));

        const DailySummary day = shop.sales.getDailySummary();
        QCOMPARE(day.date, utcDate());
        QCOMPARE(day.transactionCount, 3);
        QCOMPARE(day.totalSales, 45.0 + 9.0 + 20.0);
        // The split sale counts in totalSales but in neither the cash nor the card figure.
        QCOMPARE(day.totalCash, 45.0);
        QCOMPARE(day.totalCard, 9.0);
        QCOMPARE(day.totalDiscount, 1.0);
        QCOMPARE(day.itemsSold, 8);
        QVERIFY(qAbs(day.averageTicket - 74.0 / 3) < 1e-9);
        QCOMPARE(day.topProducts.size(), 3);
        // Case (4 units) ranks above Glass (3 units) even though Charger's 20 is more than Glass's
        // 15. Glass's 15 is the sum of its line totals before the card sale's cart discount.
        QCOMPARE(day.topProducts.at(0).name, QStringLiteral("Case"));
        QCOMPARE(day.topProducts.at(1).name, QStringLiteral("Glass"));
        QCOMPARE(day.topProducts.at(1).quantity, 3);
        QCOMPARE(day.topProducts.at(1).total, 15.0);

        QCOMPARE(shop.sales.getDailySummary(QStringLiteral("2001-01-01")).totalSales, 99.0);
        // A day with no sales gives an average of 0, not a division by zero.
        QCOMPARE(shop.sales.getDailySummary(QStringLiteral("2001-01-02")).averageTicket, 0.0);
        // findToday returns all 4 of today's rows, including the refunded one that the summary
        // leaves out.
        QCOMPARE(shop.sales.findToday().size(), 4);
        // The old sale on 2001-01-01 is found, so the range includes its end date.
        QCOMPARE(
            shop.sales.findByDateRange(QStringLiteral("2000-12-31"), QStringLiteral("2001-01-01"))
                .size(),
            1);
    }

    void heldCartsKeepTheirLines() {
        Shop shop;
        HeldCart cart;
        cart.name = QStringLiteral("Mme Ben Ali");
        CartItemData first;
        first.id = QStringLiteral("p1");
        first.productId = QStringLiteral("p1");
        first.name = QStringLiteral("Cable");
        first.price = 12.5;
        first.quantity = 2;
        first.discountType = QStringLiteral("percentage");
        first.discountValue = 10;
        CartItemData second;
        second.id = QStringLiteral("s1");
        second.itemType = QStringLiteral("service");
        second.name = QStringLiteral("Setup");
        second.price = 30;
        cart.items = {first, second};

        // The 55 is 2 × 12.5 + 30, so the second line, whose quantity is never set, counts once.
        auto held = shop.sales.holdCart(cart);
        KVERIFY_OK(held);
        QCOMPARE(held.result().subtotal, 55.0); // without discounts
        const QString json =
            shop.f.scalar(QStringLiteral("SELECT items FROM held_carts")).toString();
        QVERIFY(json.contains(QStringLiteral("\"discountValue\":10")));
        // The text after the first '}' is the second item, which has no product id.
        QVERIFY2(!json.section(QLatin1Char('}'), 1).contains(QStringLiteral("productId")),
                 qPrintable(json)); // absent values are left out

        const QList<HeldCart> carts = shop.sales.getHeldCarts();
        QCOMPARE(carts.size(), 1);
        QCOMPARE(carts.at(0).items.size(), 2);
        QCOMPARE(carts.at(0).items.at(0).discountValue, std::optional(10.0));
        // Fields missing from the stored JSON come back as nullopt, and set fields like itemType
        // come back unchanged.
        QCOMPARE(carts.at(0).items.at(1).productId, std::nullopt);
        QCOMPARE(carts.at(0).items.at(1).itemType, QStringLiteral("service"));
        QVERIFY(shop.sales.getHeldCart(held.result().id));

        KVERIFY_OK(shop.sales.deleteHeldCart(held.result().id));
        QVERIFY(shop.sales.getHeldCarts().isEmpty());
        KVERIFY_FAILS(shop.sales.holdCart(HeldCart{}), "Cart name is required");
    }

    // 20 + 30 = 50. A further −51 would leave −1, so it is refused.
    void adjustingPointsKeepsTheBalanceNonNegative() {
        Shop shop;
        shop.f.addCustomer(QStringLiteral("c1"), 20);
        KVERIFY_OK(
            shop.sales.adjustLoyaltyPoints(QStringLiteral("c1"), 30, QStringLiteral("Geste")));
        QCOMPARE(shop.sales.getCustomerLoyalty(QStringLiteral("c1")).points, 50);
        const auto history = shop.sales.getLoyaltyHistory(QStringLiteral("c1"));
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.at(0).type, QStringLiteral("adjusted"));
        QCOMPARE(history.at(0).balanceAfter, 50);
        KVERIFY_FAILS(shop.sales.adjustLoyaltyPoints(QStringLiteral("c1"), -51, QString()),
                      "Not enough loyalty points");
        KVERIFY_FAILS(shop.sales.adjustLoyaltyPoints(QStringLiteral("x"), 5, QString()),
                      "Customer not found");
        // The two refused adjustments wrote no history, so only the first row remains.
        QCOMPARE(shop.count(QStringLiteral("loyalty_transactions")), 1);
    }
};

// Runs the tests without a GUI application object; the moc include provides the meta-object code
// this file's Q_OBJECT class needs.
QTEST_GUILESS_MAIN(TestSalesRepository)
#include "tst_salesrepository.moc"
