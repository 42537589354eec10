/*
 * Pure helpers behind the counter, with no widgets. They turn local products, defects and two
 * merged JSON lists into uniform grid entries, then count and filter those entries by type and
 * category. They also add entries to the cart, compute cart figures through saleTotals, bound the
 * loyalty points, and parse typed numbers. The rest preset a split payment, build the
 * CreateSaleData for a sale, name held carts and run a four-operation calculator. Grid entries
 * carry the id, name, price, type, category and optional sku keys that addEntry reads back, so the
 * two must keep the same keys.
 */
#include "pages/pos/PosLogic.h"

#include "hooks/useSales.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "records/Amounts.h"
#include "records/Defect.h"
#include "records/Product.h"

#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace kelvaro::pos {

namespace {

const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kPrice = QStringLiteral("price");
const QString kType = QStringLiteral("type");
const QString kCategory = QStringLiteral("category");
const QString kSku = QStringLiteral("sku");
const QString kAll = QStringLiteral("all");

// A missing, non-string or empty value all give the fallback.
QString textOr(const QJsonObject& record, const QString& key, const QString& fallback) {
    const QString text = record.value(key).toString();
    return text.isEmpty() ? fallback : text;
}

QJsonObject entry(const QString& id, const QString& name, double price, const QString& type,
                  const QString& category, const std::optional<QString>& sku) {
    QJsonObject record{
        {kId, id}, {kName, name}, {kPrice, price}, {kType, type}, {kCategory, category}};
    // An absent or empty SKU leaves the key out, so in addEntry contains(kSku) implies a non-empty
    // SKU.
    if (sku && !sku->isEmpty()) {
        record.insert(kSku, *sku);
    }
    return record;
}

} // namespace

QList<QJsonObject> gridEntries(const QList<Product>& products, const QList<Defect>& defects,
                               const QJsonArray& mergedDefects, const QJsonArray& mergedItems) {
    QList<QJsonObject> entries;
    entries.reserve(products.size() + defects.size() + mergedDefects.size() + mergedItems.size());
    // The categories of entries without one, in the interface language.
    const QString services = i18n().t(QStringLiteral("counter.categoryServices"));
    const QString goods = i18n().t(QStringLiteral("counter.categoryProducts"));
    // The merged lists are keyed by name: an entry with a local name is the local thing itself.
    QSet<QString> productNames;
    productNames.reserve(products.size());
    for (const Product& product : products) {
        productNames.insert(product.name);
        entries.append(entry(
            product.id, product.name, product.price,
            product.isService ? QStringLiteral("service") : QStringLiteral("product"),
            // An uncategorised service belongs with the services, not under "Produits".
            product.categoryName.value_or(product.isService ? services : goods), product.sku));
    }
    QSet<QString> defectNames;
    defectNames.reserve(defects.size());
    for (const Defect& defect : defects) {
        defectNames.insert(defect.name);
        entries.append(entry(defect.id, defect.name, defect.defaultPrice, QStringLiteral("service"),
                             defect.categoryName.value_or(services), std::nullopt));
    }
    // A merged defect whose defect_title equals a local defect's name is skipped. Merged defects
    // are matched only against defects, never products. The record's name field becomes the entry
    // id, and a missing selling_price becomes price 0.
    for (const QJsonValue& value : mergedDefects) {
        const QJsonObject defect = value.toObject();
        const QString title = defect.value(QStringLiteral("defect_title")).toString();
        if (defectNames.contains(title)) {
            continue;
        }
        entries.append(entry(defect.value(kName).toString(), title,
                             defect.value(QStringLiteral("selling_price")).toDouble(0),
                             QStringLiteral("service"),
                             textOr(defect, QStringLiteral("device"),
                                    i18n().t(QStringLiteral("counter.categoryGeneral"))),
                             std::nullopt));
    }
    // A merged item whose item_name equals a local product's name is skipped, matching only
    // against products. An empty item_code gives the entry no SKU.
    for (const QJsonValue& value : mergedItems) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("item_name")).toString();
        if (productNames.contains(name)) {
            continue;
        }
        const QString code = item.value(QStringLiteral("item_code")).toString();
        entries.append(entry(item.value(kName).toString(), name,
                             item.value(QStringLiteral("standard_rate")).toDouble(0),
                             QStringLiteral("product"),
                             textOr(item, QStringLiteral("item_group"),
                                    i18n().t(QStringLiteral("counter.categoryErpItems"))),
                             code.isEmpty() ? std::nullopt : std::optional(code)));
    }
    return entries;
}

QList<std::pair<QString, int>> categoryCounts(const QList<QJsonObject>& entries,
                                              const QString& type) {
    // QMap orders its keys by QString's operator<, the character codes.
    QMap<QString, int> counts;
    for (const QJsonObject& record : entries) {
        // With type "all" every entry counts. Otherwise only entries of that type count, so each
        // chip's number matches the grid under the current type.
        if (type == kAll || record.value(kType).toString() == type) {
            ++counts[record.value(kCategory).toString()];
        }
    }
    QList<std::pair<QString, int>> result;
    result.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        result.append({it.key(), it.value()});
    }
    return result;
}

bool matchesFilters(const QJsonObject& record, const QString& type, const QString& category) {
    return (type == kAll || record.value(kType).toString() == type) &&
           (category == kAll || record.value(kCategory).toString() == category);
}

// The line id is the entry id, so adding the same entry again only raises that line's quantity.
// The return value is the index of the line touched. A negative or missing price becomes 0.
int addEntry(Cart& cart, const QJsonObject& record) {
    const QString id = record.value(kId).toString();
    for (int i = 0; i < cart.lines.size(); ++i) {
        if (cart.lines.at(i).id == id) {
            ++cart.lines[i].quantity;
            return i;
        }
    }
    CartItemData line;
    line.id = id;
    line.productId = id;
    line.itemType = record.value(kType).toString();
    line.name = record.value(kName).toString();
    if (record.contains(kSku)) {
        line.sku = record.value(kSku).toString();
    }
    line.price = std::max(record.value(kPrice).toDouble(0), 0.0);
    line.quantity = 1;
    cart.lines.append(line);
    return int(cart.lines.size()) - 1;
}

void setQuantity(Cart& cart, int index, qint64 quantity) {
    if (index < 0 || index >= cart.lines.size()) {
        return;
    }
    // A quantity of 0 or below removes the line, and an index out of range is ignored.
    if (quantity <= 0) {
        cart.lines.removeAt(index);
    } else {
        cart.lines[index].quantity = quantity;
    }
}

CartFigures cartFigures(const Cart& cart, qint64 pointsUsed, const LoyaltyRates& rates,
                        bool loyaltyEnabled) {
    CartFigures figures;
    // An empty cart yields all-zero figures without calling saleTotals.
    if (cart.isEmpty()) {
        return figures;
    }
    // No customer, an empty payment and a total of 0 are passed because only the totals are read
    // from this data.
    CreateSaleData data = saleData(cart, std::nullopt, std::nullopt, pointsUsed, {}, 0);
    const std::optional<SaleTotals> computed = hooks::saleTotals(data, rates.redeemRate);
    if (!computed) {
        // Only reachable through a line the counter never builds (no name); show nothing due.
        return figures;
    }
    const SaleTotals& totals = *computed;
    figures.lineDiscounts = totals.lineDiscounts;
    figures.lineAmounts = totals.lineTotals;
    figures.subtotal = totals.subtotal;
    figures.loyaltyDiscount = pointsUsed > 0 ? double(pointsUsed) * rates.redeemRate : 0;
    // saleTotals' discountAmount includes the points discount, so it is taken back out here.
    // Example: 7.00 of discount with 300 points at 0.01 gives a 3.00 loyalty and a 4.00 cart
    // discount.
    figures.cartDiscount = totals.discountAmount - figures.loyaltyDiscount;
    double lineDiscounts = 0;
    for (double d : std::as_const(totals.lineDiscounts)) {
        lineDiscounts += d;
    }
    // The discounts shown are every line discount plus the whole cart-level amount, points
    // included.
    figures.discounts = lineDiscounts + totals.discountAmount;
    figures.tax = totals.taxAmount;
    figures.total = totals.total;
    figures.pointsToEarn = loyaltyEnabled ? repo::pointsFor(totals.total, rates.earnRate) : 0;
    return figures;
}

// The limit is measured before tax and before any points, on the subtotal less the cart discount.
// Example: 12.345 at 0.01 per point needs ceil(1234.5) = 1235 points. With a balance of 800, 800
// is returned. A zero, negative or non-finite rate returns 0.
qint64 maxUsablePoints(const Cart& cart, qint64 balance, const LoyaltyRates& rates) {
    if (balance <= 0 || rates.redeemRate <= 0 || !std::isfinite(rates.redeemRate)) {
        return 0;
    }
    const CartFigures figures = cartFigures(cart, 0, rates, false);
    const double beforeTax = figures.subtotal - figures.cartDiscount;
    // Within half a millime of 0 there is nothing left to pay.
    if (repo::amountReaches(0, beforeTax)) {
        return 0;
    }
    auto needed = qint64(std::ceil(beforeTax / rates.redeemRate));
    // ceil of 100.00 / 0.01 may land one above 10 000 through rounding: one point fewer that
    // still covers the amount within half a millime is the true figure.
    if (needed > 0 && repo::amountReaches(double(needed - 1) * rates.redeemRate, beforeTax)) {
        --needed;
    }
    return std::min(needed, balance);
}

double parseNumber(const QString& text) {
    // Empty text reads as 0 and a minus sign is allowed. Unreadable text also gives 0.
    return money::read(text, {.emptyIsZero = true, .negative = true}).amount.value_or(0);
}

double parseAmount(const QString& text) {
    return std::max(parseNumber(text), 0.0);
}

qint64 clampPoints(qint64 points, qint64 balance) {
    // A negative balance is treated as 0, so the result is never negative.
    return std::clamp<qint64>(points, 0, std::max<qint64>(balance, 0));
}

// The typed value is floored and capped in double before any conversion, so a huge entry never
// overflows qint64. Examples with a balance of 500: "12.9" gives 12, "-3" gives 0 and "9999" gives
// 500.
qint64 clampPoints(const QString& text, qint64 balance) {
    const double value = std::floor(parseNumber(text));
    if (value <= 0) {
        return 0;
    }
    return value >= double(balance) ? std::max<qint64>(balance, 0) : qint64(value);
}

// A total of 0 or less splits as 0 and 0. Example: 75 gives floor(37.5005) = 37 cash and 38 card.
std::pair<double, double> splitPreset(double total) {
    if (total <= 0) {
        return {0, 0};
    }
    // A half such as 101.15 must give 101, and 50.9999999 (a rounding of 51) must give 51.
    const double cash = std::floor(total / 2 + 0.0005);
    return {cash, total - cash};
}

// Card, or any other method, counts as paying exactly the total.
double paidAmount(const Payment& payment, double total) {
    if (payment.method == QLatin1String("cash")) {
        return payment.received;
    }
    if (payment.method == QLatin1String("split")) {
        return payment.cash + payment.card;
    }
    return total;
}

CreateSaleData saleData(const Cart& cart, const std::optional<QString>& customerId,
                        const std::optional<QString>& customerName, qint64 pointsUsed,
                        const Payment& payment, double total) {
    CreateSaleData data;
    data.customerId = customerId;
    data.customerName = customerName;
    // Each cart line becomes one sale item in the same order. A line without a discount value
    // sends 0.
    for (const CartItemData& line : cart.lines) {
        CreateSaleItem item;
        item.productId = line.productId;
        item.itemType = line.itemType;
        item.itemName = line.name;
        item.sku = line.sku;
        item.unitPrice = line.price;
        item.quantity = line.quantity;
        item.discountType = line.discountType;
        item.discountValue = line.discountValue.value_or(0);
        item.notes = line.notes;
        data.items.append(item);
    }
    data.discountType = cart.discountType;
    // With no cart discount type but points in use, the sale is marked as a loyalty discount so
    // the points reduction has a type.
    if (!data.discountType && pointsUsed > 0) {
        data.discountType = QStringLiteral("loyalty");
    }
    data.discountValue = cart.discountValue;
    data.paymentMethod = payment.method;
    data.paidAmount = paidAmount(payment, total);
    // Only split payments record their halves, as compact JSON with cash and card keys.
    if (payment.method == QLatin1String("split")) {
        data.paymentDetails =
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("cash"), payment.cash},
                                                        {QStringLiteral("card"), payment.card}})
                                  .toJson(QJsonDocument::Compact));
    }
    data.loyaltyPointsUsed = pointsUsed;
    // An empty cart note leaves the sale's notes unset rather than empty.
    if (!cart.note.isEmpty()) {
        data.notes = cart.note;
    }
    return data;
}

QString heldCartName(const QString& typed, const QTime& now) {
    // The typed name is trimmed. A blank name falls back to the word plus the current time, so at
    // 14:05 the cart is named "Panier 14:05".
    const QString name = typed.trimmed();
    return name.isEmpty() ? QStringLiteral("Panier ") + now.toString(QStringLiteral("HH:mm"))
                          : name;
}

// An empty or unknown operator returns the right operand, and dividing by zero gives 0.
double Calculator::apply(double left, double right) const {
    if (m_operator == QLatin1String("+")) {
        return left + right;
    }
    if (m_operator == QLatin1String("-")) {
        return left - right;
    }
    if (m_operator == QLatin1String("*")) {
        return left * right;
    }
    if (m_operator == QLatin1String("/")) {
        return right == 0 ? 0 : left / right;
    }
    return right;
}

// Keeps m_display as the current entry, m_previous as the pending left operand and m_operator as
// the pending operation. Keys outside digits, ".", "C", "=" and the four operators are ignored.
void Calculator::press(const QString& key) {
    if (key.size() == 1 && key.at(0).isDigit()) {
        // A digit replaces a lone "0" or "Error" instead of appending, so "0" then "7" shows "7".
        if (m_display == QLatin1String("0") || m_display == QLatin1String("Error")) {
            m_display = key;
        } else {
            m_display += key;
        }
    } else if (key == QLatin1String(".")) {
        if (!m_display.contains(QLatin1Char('.'))) {
            m_display += QLatin1Char('.');
        }
    } else if (key == QLatin1String("C")) {
        m_display = QStringLiteral("0");
        m_previous.reset();
        m_operator.clear();
    } else if (key == QLatin1String("=")) {
        // "=" rounds to two decimals: 1 / 3 shows 0.33. A non-finite result shows "Error". Without
        // a pending operation, the display is kept as is.
        if (m_previous && !m_operator.isEmpty()) {
            const double result = apply(*m_previous, m_display.toDouble());
            const double rounded = std::round(result * 100) / 100;
            m_display = std::isfinite(rounded) ? QString::number(rounded, 'g', 15)
                                               : QStringLiteral("Error");
        }
        m_previous.reset();
        m_operator.clear();
    } else if (key == QLatin1String("+") || key == QLatin1String("-") ||
               key == QLatin1String("*") || key == QLatin1String("/")) {
        // "Error" reads as 0 here. Operators chain left to right: 2 + 3 * leaves 5 pending with *,
        // so 4 = shows 20.
        const double current = m_display.toDouble();
        m_previous = (m_previous && !m_operator.isEmpty()) ? apply(*m_previous, current) : current;
        m_operator = key;
        m_display = QStringLiteral("0");
    }
}

} // namespace kelvaro::pos
