// The counter's and the history's rules without widgets: cart figures, loyalty points, the
// split preset, typed numbers, the calculator, the grid's entries, periods and the CSV lines.
#include "i18n/Money.h"
#include "pages/pos/PosLogic.h"
#include "pages/sales/SalesHistoryLogic.h"
#include "records/Defect.h"
#include "records/Product.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace kelvaro;
using namespace kelvaro::pos;

namespace {

// Two decimals, as the counter shows a figure.
QString figure(double amount) {
    // Comparing the two-decimal texts rather than the doubles keeps binary rounding noise, such as
    // 32.300000000000004 against 32.30, from failing a row that the counter would show the same.
    return kelvaro::money::format(amount, kelvaro::money::Currency::None);
}

} // namespace

namespace {

// Builds one cart line whose id and productId are the same string. A discount type can be given
// without a value; the value is written only when it is above zero, so a zero leaves the field as
// CartItemData starts it.
CartItemData line(const QString& id, double price, qint64 quantity,
                  std::optional<QString> discountType = {}, double discountValue = 0) {
    CartItemData item;
    item.id = id;
    item.productId = id;
    item.name = QStringLiteral("Article ") + id;
    item.price = price;
    item.quantity = quantity;
    item.discountType = std::move(discountType);
    if (discountValue > 0) {
        item.discountValue = discountValue;
    }
    return item;
}

// Shared discount-type texts for the line helper, so each row names the kind of discount without
// repeating the literal.
const std::optional<QString> kPercent = QStringLiteral("percentage");
const std::optional<QString> kFixed = QStringLiteral("fixed");

// A cart whose amount before tax is `beforeTax`, so its total is beforeTax x 1.19.
Cart cartOf(double beforeTax) {
    // With the 19 % rate these rows assume, cartOf(100) gives 100.00 + 19.00 = 119.00.
    Cart cart;
    cart.lines.append(line(QStringLiteral("a"), beforeTax, 1));
    return cart;
}

} // namespace

// Registers Cart with the meta-type system so it can be a QTest data column and travel through
// QFETCH.
Q_DECLARE_METATYPE(kelvaro::pos::Cart)

class TestPosLogic : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test: the period rows and the CSV time depend on the process zone
    // being fixed, whatever the machine running the tests uses.
    void initTestCase() {
        // A shop east of UTC, where the local and the UTC day differ after midnight.
        qputenv("TZ", "Africa/Tunis");
        // tzset makes the C runtime re-read TZ after qputenv, so local-time conversions that go
        // through it see Tunis from here on.
        tzset();
    }

    void cartFigures_data() {
        QTest::addColumn<Cart>("cart");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("discounts");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("total");
        QTest::addColumn<qint64>("earned");

        Cart both;
        // Two units at 100 with 10 % off the line give a subtotal of 180. The cart's fixed 10
        // brings the discounts to 20 + 10 = 30. Tax is (180 - 10) x 0.19 = 32.30, the total
        // 202.30, and 202 points are earned from it, rounded down.
        both.lines.append(line(QStringLiteral("p"), 100, 2, kPercent, 10));
        both.discountType = QStringLiteral("fixed");
        both.discountValue = 10;
        QTest::newRow("line 10 %, cart 10 TND")
            << both << qint64(0) << 180.0 << 30.0 << 32.30 << 202.30 << qint64(202);

        Cart perUnit;
        // A fixed line discount of 5 comes off each of the 3 units: 60 - 15 = 45. Tax 45 x 0.19 =
        // 8.55, total 53.55, 53 points earned.
        perUnit.lines.append(line(QStringLiteral("p"), 20, 3, kFixed, 5));
        QTest::newRow("fixed line discount is per unit")
            << perUnit << qint64(0) << 45.0 << 15.0 << 8.55 << 53.55 << qint64(53);

        Cart loyalty;
        loyalty.lines.append(line(QStringLiteral("p"), 100, 1));
        loyalty.discountType = QStringLiteral("percentage");
        // 10 % of 100 is 10, and 500 points at 0.01 each are 5 more, so the discounts are 15. 85
        // before tax gives a tax of 16.15 and a total of 101.15.
        loyalty.discountValue = 10;
        QTest::newRow("10 % and 500 points")
            << loyalty << qint64(500) << 100.0 << 15.0 << 16.15 << 101.15 << qint64(101);

        Cart hundred;
        // A 100 % line counts its whole 40 as discount and adds nothing to the subtotal. Only the
        // 10 line is taxed: 1.90, total 11.90.
        hundred.lines.append(line(QStringLiteral("p"), 40, 1, kPercent, 100));
        hundred.lines.append(line(QStringLiteral("q"), 10, 1));
        QTest::newRow("100 % line")
            << hundred << qint64(0) << 10.0 << 40.0 << 1.90 << 11.90 << qint64(11);

        Cart above;
        // Eight off each unit of 5 would be 16 on a line of 10. The row expects the discount held
        // at the line's 10, with the subtotal at 0 and not below.
        above.lines.append(line(QStringLiteral("p"), 5, 2, kFixed, 8));
        QTest::newRow("fixed discount above the price")
            << above << qint64(0) << 0.0 << 10.0 << 0.0 << 0.0 << qint64(0);

        Cart beyond;
        beyond.lines.append(line(QStringLiteral("p"), 50, 1));
        beyond.discountType = QStringLiteral("fixed");
        // A cart discount larger than the subtotal is still reported whole (80), while tax and
        // total stop at 0 instead of going negative.
        beyond.discountValue = 80;
        QTest::newRow("discounts beyond the subtotal")
            << beyond << qint64(0) << 50.0 << 80.0 << 0.0 << 0.0 << qint64(0);

        QTest::newRow("empty cart") << Cart{} << qint64(0) << 0.0 << 0.0 << 0.0 << 0.0 << qint64(0);
    }

    void cartFigures() {
        QFETCH(Cart, cart);
        QFETCH(qint64, points);
        // Default loyalty rates, with the programme switched on.
        const CartFigures f = pos::cartFigures(cart, points, LoyaltyRates{}, true);
        QFETCH(double, subtotal);
        QFETCH(double, discounts);
        QFETCH(double, tax);
        QFETCH(double, total);
        QFETCH(qint64, earned);
        QCOMPARE(figure(f.subtotal), figure(subtotal));
        QCOMPARE(figure(f.discounts), figure(discounts));
        QCOMPARE(figure(f.tax), figure(tax));
        QCOMPARE(figure(f.total), figure(total));
        QCOMPARE(f.pointsToEarn, earned);
        // No row may produce a negative total, whatever the discounts.
        QVERIFY(f.total >= 0);
        // With the programme off nothing is earned.
        QCOMPARE(pos::cartFigures(cart, points, LoyaltyRates{}, false).pointsToEarn, qint64(0));
    }

    void maxPoints_data() {
        QTest::addColumn<Cart>("cart");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("totalAfter");
        // A total of 119.00 is 100.00 before tax: 10 000 points at 0.01 bring it to 0.
        QTest::newRow("total 119.00")
            << cartOf(100) << qint64(50000) << qint64(10000) << QStringLiteral("0.00");
        QTest::newRow("total 0") << Cart{} << qint64(50000) << qint64(0) << QStringLiteral("0.00");
        // The line's 100 % discount leaves 0 to pay, so no points are usable even with 500 held.
        Cart free = cartOf(30);
        free.lines[0].discountType = QStringLiteral("percentage");
        free.lines[0].discountValue = 100;
        QTest::newRow("nothing left to pay")
            << free << qint64(500) << qint64(0) << QStringLiteral("0.00");
        // The balance limits the points: 2 500 points take 25.00 off, and (100 - 25) x 1.19 =
        // 89.25 is left.
        QTest::newRow("balance below the need")
            << cartOf(100) << qint64(2500) << qint64(2500) << QStringLiteral("89.25");
        // 100.004 before tax needs 10 000.4 points. The count is rounded up to 10 001 so that the
        // total still reaches 0.00.
        QTest::newRow("a part of a point still counts")
            << cartOf(100.004) << qint64(50000) << qint64(10001) << QStringLiteral("0.00");
    }

    void maxPoints() {
        QFETCH(Cart, cart);
        QFETCH(qint64, balance);
        QFETCH(qint64, expected);
        QFETCH(QString, totalAfter);
        const qint64 points = maxUsablePoints(cart, balance, LoyaltyRates{});
        QCOMPARE(points, expected);
        // Applying the returned points, with earning switched off, must give the expected total.
        // That ties maxUsablePoints to the same figures cartFigures computes.
        QCOMPARE(figure(pos::cartFigures(cart, points, LoyaltyRates{}, false).total), totalAfter);
    }

    void splitPreset_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("card");
        // Cash is half the total rounded down to a whole unit and the card takes the rest. For
        // 202.30, half is 101.15, so cash is 101 and card 101.30. For 0.50, half is 0.25, so cash
        // is 0 and card 0.50.
        QTest::newRow("202.30") << 202.30 << 101.0 << 101.30;
        QTest::newRow("100.00") << 100.0 << 50.0 << 50.0;
        QTest::newRow("78.54") << 78.54 << 39.0 << 39.54;
        QTest::newRow("0.50") << 0.5 << 0.0 << 0.5;
        QTest::newRow("0") << 0.0 << 0.0 << 0.0;
    }

    void splitPreset() {
        QFETCH(double, total);
        QFETCH(double, cash);
        QFETCH(double, card);
        const auto [presetCash, presetCard] = pos::splitPreset(total);
        QCOMPARE(figure(presetCash), figure(cash));
        QCOMPARE(figure(presetCard), figure(card));
        // The two halves must add back to exactly the total.
        QCOMPARE(figure(presetCash + presetCard), figure(total)); // never more than the total
    }

    void typedNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("points"); // with a balance of 300
        // Amounts keep their decimals, but points are whole, so 12.5 becomes 12. A comma is read
        // as a decimal point.
        QTest::newRow("number") << QStringLiteral("12.5") << 12.5 << qint64(12);
        QTest::newRow("comma") << QStringLiteral("12,5") << 12.5 << qint64(12);
        // Negative, non-numeric, empty and infinite input all give 0 both as an amount and as
        // points.
        QTest::newRow("negative") << QStringLiteral("-5") << 0.0 << qint64(0);
        QTest::newRow("text") << QStringLiteral("abc") << 0.0 << qint64(0);
        QTest::newRow("empty") << QString() << 0.0 << qint64(0);
        QTest::newRow("infinite") << QStringLiteral("inf") << 0.0 << qint64(0);
        // As an amount 99999 is kept. As points it is held at the balance of 300 passed below.
        QTest::newRow("above the balance") << QStringLiteral("99999") << 99999.0 << qint64(300);
    }

    void typedNumbers() {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QFETCH(qint64, points);
        QCOMPARE(parseAmount(typed), amount);
        QCOMPARE(clampPoints(typed, 300), points);
    }

    void cartLines() {
        Cart cart;
        const QJsonObject entry{{"id", "p1"},
                                {"name", "Chargeur"},
                                {"price", 35.0},
                                {"type", "product"},
                                {"sku", "ACC-1"}};
        // Adding the same product entry three times must merge into one line with quantity 3 and
        // not make three lines.
        for (int i = 0; i < 3; ++i) {
            addEntry(cart, entry);
        }
        QCOMPARE(cart.lines.size(), 1);
        QCOMPARE(cart.lines.first().quantity, qint64(3));
        // The entry's sku key is carried onto the line.
        QCOMPARE(cart.lines.first().sku, std::optional<QString>(QStringLiteral("ACC-1")));
        setQuantity(cart, 0, -4); // 0 or less removes the line
        QVERIFY(cart.isEmpty());
    }

    void saleInput() {
        Cart cart = cartOf(50);
        cart.discountValue = 7; // typed while the cart discount is off: kept, not applied
        cart.note = QStringLiteral("Rappeler demain");
        // A split payment of 30 in cash and 29.5 by card, for a cart total of 50 x 1.19 = 59.50.
        Payment split{QStringLiteral("split"), 0, 30, 29.5};
        const CreateSaleData data =
            saleData(cart, QStringLiteral("c1"), QStringLiteral("Amira"), 200, split, 59.5);
        // With points used, the sale's discount type is recorded as "loyalty". The cart's
        // unapplied 7 is still carried as the discount value.
        QCOMPARE(data.discountType, std::optional<QString>(QStringLiteral("loyalty")));
        QCOMPARE(data.discountValue, 7.0);
        QCOMPARE(data.paidAmount, 59.5);
        QCOMPARE(data.paymentDetails,
                 std::optional<QString>(QStringLiteral("{\"card\":29.5,\"cash\":30}")));
        QCOMPARE(data.notes, std::optional<QString>(QStringLiteral("Rappeler demain")));
        QCOMPARE(data.loyaltyPointsUsed, qint64(200));
        // No tax rate is sent, so the repository applies its own.
        QVERIFY(!data.taxRate); // the repository's 19 %
    }

    void calculator_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("display");
        // Keys are pressed one by one, the same way the on-screen buttons send them, and only the
        // final display text is checked.
        QTest::newRow("product") << QStringList{"1", "2", "5", "*", "3", "="} << "375";
        // "2 + 3 * 4" gives 20 and not 14: each operator applies to the running result, strictly
        // from left to right.
        QTest::newRow("chained") << QStringList{"2", "+", "3", "*", "4", "="} << "20";
        // 10 / 3 shows at most two decimals.
        QTest::newRow("two decimals") << QStringList{"1", "0", "/", "3", "="} << "3.33";
        // Dividing by zero shows 0.
        QTest::newRow("division by zero") << QStringList{"7", "/", "0", "="} << "0";
        // A second decimal point is ignored, so "1..5" reads as 1.5.
        QTest::newRow("one point") << QStringList{"1", ".", ".", "5"} << "1.5";
        // C drops both the 9 and the pending "+", so only "4 =" is left to evaluate.
        QTest::newRow("clear") << QStringList{"9", "+", "C", "4", "="} << "4";
    }

    void calculator() {
        QFETCH(QStringList, keys);
        QFETCH(QString, display);
        Calculator calc;
        for (const QString& key : keys) {
            calc.press(key);
        }
        QCOMPARE(calc.display(), display);
    }

    void gridShowsEachLocalThingOnce() {
        Product product;
        product.id = QStringLiteral("prod-1");
        product.name = QStringLiteral("Chargeur USB-C");
        product.sku = QStringLiteral("ACC-1");
        product.categoryName = QStringLiteral("Accessoires");
        product.price = 35;
        // The service starts as a copy of the product, then loses its sku and category, which
        // tests the uncategorised case.
        Product service = product;
        service.id = QStringLiteral("prod-2");
        service.name = QStringLiteral("Installation");
        service.sku.reset();
        service.categoryName.reset();
        service.isService = true;
        Defect defect;
        defect.id = QStringLiteral("def-1");
        defect.name = QStringLiteral("Changement batterie");
        defect.defaultPrice = 90;
        // The merged lists as they come: the local records in remote shape, plus a remote one.
        const QJsonArray mergedDefects{
            QJsonObject{{"name", "Changement batterie"},
                        {"defect_title", "Changement batterie"},
                        {"selling_price", 90}},
            QJsonObject{{"name", "DEF-9"}, {"defect_title", "Vitre"}, {"device", "iPhone 13"}}};
        // Two of these items repeat the local products by id in "name". The one without item_group
        // tests the default category given to remote products.
        const QJsonArray mergedItems{
            QJsonObject{{"name", "prod-1"},
                        {"item_name", "Chargeur USB-C"},
                        {"item_code", "ACC-1"},
                        {"item_group", "Accessoires"}},
            QJsonObject{{"name", "prod-2"},
                        {"item_name", "Installation"},
                        {"item_code", "prod-2"},
                        {"item_group", "Default"}},
            QJsonObject{{"name", "ITM-7"}, {"item_name", "Câble"}, {"standard_rate", 12}}};

        // The expected result lists the local records first, then only the remote entries that
        // match no local one. A remote defect is filed under its device, and a remote item with no
        // group goes under "Products".
        const QList<QJsonObject> entries =
            gridEntries({product, service}, {defect}, mergedDefects, mergedItems);
        QStringList shown;
        for (const QJsonObject& e : entries) {
            shown << e.value("id").toString() + QLatin1Char('|') + e.value("type").toString() +
                         QLatin1Char('|') + e.value("category").toString();
        }
        // An uncategorised service is filed with the services, not under "Produits".
        QCOMPARE(shown, (QStringList{"prod-1|product|Accessoires", "prod-2|service|Services",
                                     "def-1|service|Services", "DEF-9|service|iPhone 13",
                                     "ITM-7|product|Products"}));
        // Counts per category among the "service" entries, in the order the categories first
        // appear. The local service and the local defect share "Services".
        QCOMPARE(categoryCounts(entries, QStringLiteral("service")),
                 (QList<std::pair<QString, int>>{{"Services", 2}, {"iPhone 13", 1}}));
    }

    void periods_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // 00:30 in Tunis on 15 January is still 14 January in UTC.
        QTest::newRow("today") << int(sales::Period::Today) << "2026-01-14"
                               << "2026-01-14";
        QTest::newRow("yesterday") << int(sales::Period::Yesterday) << "2026-01-13"
                                   << "2026-01-13";
        // The week range runs from 7 days before up to and including today, which is 8 calendar
        // dates.
        QTest::newRow("7 days: 8 dates") << int(sales::Period::Week) << "2026-01-07"
                                         << "2026-01-14";
        // Today is 2026-01-14 here, and this row starts on 2025-12-14.
        QTest::newRow("30 days") << int(sales::Period::Month) << "2025-12-14"
                                 << "2026-01-14";
    }

    void periods() {
        QFETCH(int, period);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The same instant the rows' comment describes, given with an explicit zone so the test
        // does not depend on the zone set above.
        const QDateTime now(QDate(2026, 1, 15), QTime(0, 30), QTimeZone("Africa/Tunis"));
        const auto range = sales::periodRange(sales::Period(period), now);
        QCOMPARE(range.first, start);
        QCOMPARE(range.second, end);
    }

    void customPeriod() {
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
        using sales::Period;
        // A custom range with no start takes the start from now's date.
        QCOMPARE(sales::periodRange(Period::Custom, now, {}, QStringLiteral("2026-03-20")),
                 std::pair(QStringLiteral("2026-03-10"), QStringLiteral("2026-03-20")));
        // A custom range with no end ends on now's date.
        QCOMPARE(sales::periodRange(Period::Custom, now, QStringLiteral("2026-03-01"), {}),
                 std::pair(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-10")));
    }

    void csvFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Amira Ben Salah"
                               << "Amira Ben Salah";
        // A field holding the ";" separator, a quote or a line break is wrapped in double quotes,
        // and any quote inside it is doubled.
        QTest::newRow("separator") << "Ben Salah; Amira"
                                   << "\"Ben Salah; Amira\"";
        QTest::newRow("quote") << "Le \"Pro\""
                               << "\"Le \"\"Pro\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        // A field starting with =, +, -, @, tab or carriage return gets a leading apostrophe, so a
        // spreadsheet reads it as text. Quoting still applies on top: the formula contains quotes
        // and the carriage return counts as a line break, so both are wrapped as well.
        QTest::newRow("formula") << "=HYPERLINK(\"x\")"
                                 << "\"'=HYPERLINK(\"\"x\"\")\"";
        QTest::newRow("plus") << "+216 20 111 222"
                              << "'+216 20 111 222";
        QTest::newRow("minus") << "-2"
                               << "'-2";
        QTest::newRow("at") << "@cmd"
                            << "'@cmd";
        QTest::newRow("tab") << "\tx"
                             << "'\tx";
        QTest::newRow("carriage return") << "\rx"
                                         << "\"'\rx\"";
    }

    void csvFields() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(sales::csvField(text), field);
    }

    void csvLine() {
        Sale sale;
        sale.transactionId = QStringLiteral("POS-20260114-0930-AB12");
        // The sale's time is stored as a UTC ISO string but built from local 09:30:05. The CSV
        // line must convert it back and show that local date and time.
        sale.createdAt = QDateTime(QDate(2026, 1, 14), QTime(9, 30, 5), QTimeZone::systemTimeZone())
                             .toUTC()
                             .toString(Qt::ISODateWithMs);
        sale.subtotal = 180;
        sale.discountAmount = 10;
        sale.taxAmount = 32.3;
        sale.total = 202.3;
        sale.paymentMethod = QStringLiteral("loyalty");
        sale.status = QStringLiteral("completed");
        // A sale with no customer shows "-" in that column, amounts use two decimals, and the
        // "loyalty" payment method is labelled "Mixte".
        QCOMPARE(QString::fromUtf8(sales::csvLine(sale)),
                 QStringLiteral("POS-20260114-0930-AB12;14/01/2026;09:30:05;-;180.00;10.00;32.30;"
                                "202.30;Mixte;completed"));
        // The header begins with the UTF-8 byte-order mark, so spreadsheet programs read the
        // accented headings as UTF-8.
        QCOMPARE(sales::csvHeader(),
                 QByteArray("\xEF\xBB\xBFTransaction;Date;Heure;Client;Sous-total;Remise;TVA;"
                            "Total;Paiement;Statut"));
        // The file name takes only the date of the instant given.
        QCOMPARE(
            sales::exportFileName(QDateTime(QDate(2026, 1, 14), QTime(23, 59), QTimeZone::utc())),
            QStringLiteral("ventes_2026-01-14.csv"));
    }
};

// Runs without a GUI application object, since the logic under test uses no widgets.
QTEST_GUILESS_MAIN(TestPosLogic)
#include "tst_poslogic.moc"
