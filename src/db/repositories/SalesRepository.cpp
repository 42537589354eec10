/*
 * Stores and reads point-of-sale records: sales with their lines, held carts, and customers'
 * loyalty points. Every write goes through repository::write, which runs its statements on the
 * open database, saves, and resolves a future. create and adjustLoyaltyPoints check their input
 * before opening one Transaction, so a refused sale or adjustment writes nothing. Reads are
 * synchronous and map rows with the helpers at the top, by column name or, for long lists, by
 * position in kSaleColumns. Day filters are half-open ranges on the text created_at, from the
 * start day up to the day after the end day, so the index on that column serves them.
 */
#include "db/repositories/SalesRepository.h"

#include "db/DbError.h"
#include "db/LineTimes.h"
#include "db/LocalDatabase.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/repositories/RepositorySupport.h"
#include "db/SqlValue.h"
#include "db/Transaction.h"
#include "utils/Identifiers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace kelvaro {

namespace {

using repo::optionalText;
using repo::textOrNull;

// The INSERT in create and every sale read use this list. saleFromValues and the cursor in
// findFilteredAfter depend on its order, so a column added or moved here must be matched there;
// created_at is index 21.
const QString kSaleColumns = QStringLiteral(
    "id, transaction_id, customer_id, customer_name, subtotal, discount_type, discount_value, "
    "discount_amount, tax_rate, tax_amount, total, paid_amount, change_amount, payment_method, "
    "payment_details, loyalty_points_earned, loyalty_points_used, status, notes, cashier_id, "
    "cashier_name, created_at");

Sale saleFromRow(const QVariantMap& row) {
    Sale sale;
    sale.id = row.value(QStringLiteral("id")).toString();
    sale.transactionId = row.value(QStringLiteral("transaction_id")).toString();
    sale.customerId = optionalText(row.value(QStringLiteral("customer_id")));
    sale.customerName = optionalText(row.value(QStringLiteral("customer_name")));
    sale.subtotal = row.value(QStringLiteral("subtotal")).toDouble();
    sale.discountType = optionalText(row.value(QStringLiteral("discount_type")));
    sale.discountValue = row.value(QStringLiteral("discount_value")).toDouble();
    sale.discountAmount = row.value(QStringLiteral("discount_amount")).toDouble();
    sale.taxRate = row.value(QStringLiteral("tax_rate")).toDouble();
    sale.taxAmount = row.value(QStringLiteral("tax_amount")).toDouble();
    sale.total = row.value(QStringLiteral("total")).toDouble();
    sale.paidAmount = row.value(QStringLiteral("paid_amount")).toDouble();
    sale.changeAmount = row.value(QStringLiteral("change_amount")).toDouble();
    sale.paymentMethod = row.value(QStringLiteral("payment_method")).toString();
    sale.paymentDetails = optionalText(row.value(QStringLiteral("payment_details")));
    sale.loyaltyPointsEarned = row.value(QStringLiteral("loyalty_points_earned")).toLongLong();
    sale.loyaltyPointsUsed = row.value(QStringLiteral("loyalty_points_used")).toLongLong();
    sale.status = row.value(QStringLiteral("status")).toString();
    sale.notes = optionalText(row.value(QStringLiteral("notes")));
    sale.cashierId = optionalText(row.value(QStringLiteral("cashier_id")));
    sale.cashierName = optionalText(row.value(QStringLiteral("cashier_name")));
    sale.createdAt = row.value(QStringLiteral("created_at")).toString();
    return sale;
}

// A sale read by position in kSaleColumns order: long lists skip building a map per row.
Sale saleFromValues(const QVariantList& v) {
    Sale sale;
    // Index i is column i of kSaleColumns. A row with an extra trailing value, such as the rowid
    // in findFilteredAfter, maps the same way and the extra value is left unread.
    sale.id = v.at(0).toString();
    sale.transactionId = v.at(1).toString();
    sale.customerId = optionalText(v.at(2));
    sale.customerName = optionalText(v.at(3));
    sale.subtotal = v.at(4).toDouble();
    sale.discountType = optionalText(v.at(5));
    sale.discountValue = v.at(6).toDouble();
    sale.discountAmount = v.at(7).toDouble();
    sale.taxRate = v.at(8).toDouble();
    sale.taxAmount = v.at(9).toDouble();
    sale.total = v.at(10).toDouble();
    sale.paidAmount = v.at(11).toDouble();
    sale.changeAmount = v.at(12).toDouble();
    sale.paymentMethod = v.at(13).toString();
    sale.paymentDetails = optionalText(v.at(14));
    sale.loyaltyPointsEarned = v.at(15).toLongLong();
    sale.loyaltyPointsUsed = v.at(16).toLongLong();
    sale.status = v.at(17).toString();
    sale.notes = optionalText(v.at(18));
    sale.cashierId = optionalText(v.at(19));
    sale.cashierName = optionalText(v.at(20));
    sale.createdAt = v.at(21).toString();
    return sale;
}

// The row comes from SELECT *, so fields are read by name and columns not listed here, such as
// created_at, are ignored.
SaleItem saleItemFromRow(const QVariantMap& row) {
    SaleItem item;
    item.id = row.value(QStringLiteral("id")).toString();
    item.saleId = row.value(QStringLiteral("sale_id")).toString();
    item.productId = optionalText(row.value(QStringLiteral("product_id")));
    item.itemType = row.value(QStringLiteral("item_type")).toString();
    item.itemName = row.value(QStringLiteral("item_name")).toString();
    item.sku = optionalText(row.value(QStringLiteral("sku")));
    item.unitPrice = row.value(QStringLiteral("unit_price")).toDouble();
    item.quantity = row.value(QStringLiteral("quantity")).toLongLong();
    item.discountType = optionalText(row.value(QStringLiteral("discount_type")));
    item.discountValue = row.value(QStringLiteral("discount_value")).toDouble();
    item.discountAmount = row.value(QStringLiteral("discount_amount")).toDouble();
    item.total = row.value(QStringLiteral("total")).toDouble();
    item.notes = optionalText(row.value(QStringLiteral("notes")));
    return item;
}

HeldCart heldCartFromRow(const QVariantMap& row) {
    HeldCart cart;
    cart.id = row.value(QStringLiteral("id")).toString();
    cart.name = row.value(QStringLiteral("name")).toString();
    cart.customerId = optionalText(row.value(QStringLiteral("customer_id")));
    cart.customerName = optionalText(row.value(QStringLiteral("customer_name")));
    cart.subtotal = row.value(QStringLiteral("subtotal")).toDouble();
    cart.notes = optionalText(row.value(QStringLiteral("notes")));
    cart.heldBy = optionalText(row.value(QStringLiteral("held_by")));
    cart.heldByName = optionalText(row.value(QStringLiteral("held_by_name")));
    cart.createdAt = row.value(QStringLiteral("created_at")).toString();
    // The lines are stored as one JSON array text. A value that does not parse, or parses to
    // something other than an array, fails the whole read, so one damaged cart also makes
    // getHeldCarts fail.
    QJsonParseError error;
    const QJsonDocument items =
        QJsonDocument::fromJson(row.value(QStringLiteral("items")).toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !items.isArray()) {
        throw db::DbError(QStringLiteral("Held cart ") + cart.id +
                          QStringLiteral(" has unreadable lines"));
    }
    // An array entry that is not an object becomes an empty object, and so a line carrying
    // fromJson's defaults.
    for (const QJsonValue& item : items.array()) {
        cart.items.append(CartItemData::fromJson(item.toObject()));
    }
    return cart;
}

// The day after a YYYY-MM-DD date, as the exclusive end of that day's timestamps.
QString nextDay(const QString& date) {
    // Only a valid YYYY-MM-DD day is accepted; anything else is refused rather than turned into an
    // unbounded range.
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid()) {
        throw db::DbError(QStringLiteral("Invalid date: ") + date);
    }
    // Callers use this as created_at < nextDay, so every timestamp of the given day, whose text
    // starts with that day, sorts below it.
    return day.addDays(1).toString(Qt::ISODate);
}

// The day is returned unchanged once checked, so as a lower bound it sorts at or below every
// timestamp of that day.
QString requireDate(const QString& date) {
    if (!QDate::fromString(date, Qt::ISODate).isValid()) {
        throw db::DbError(QStringLiteral("Invalid date: ") + date);
    }
    return date;
}

// A text the search index finds in this many sales or more is matched row by row along the
// days' index: a page of them then comes after a few hundred rows.
constexpr int DenseMatches = 2000;

// The WHERE clause of a history filter and its bound values. The days are a range on the text
// timestamps so the created_at index serves it; the text is a typed search (db/SearchIndex.h).
std::pair<QString, QVariantList> filterClause(const SalesFilter& filter,
                                              db::LocalDatabase& database) {
    QString where = QStringLiteral(" WHERE created_at >= ? AND created_at < ?");
    // Both days are checked here, and an invalid start or end throws DbError before any statement
    // runs.
    QVariantList params{requireDate(filter.startDate), nextDay(filter.endDate)};
    // An empty payment method means any method.
    if (!filter.paymentMethod.isEmpty()) {
        where += QStringLiteral(" AND payment_method = ?");
        params.append(filter.paymentMethod);
    }
    // The search condition brings its own bound values; they are appended after the date and
    // method values, matching where its SQL fragment sits. DenseMatches is passed as the index's
    // dense threshold.
    if (!filter.search.isEmpty()) {
        const db::SearchCondition match =
            repository::textSearch(database, database.getDatabase(), db::SearchTable::Sales,
                                   QStringLiteral("sales"), filter.search, DenseMatches);
        where += QStringLiteral(" AND ") + match.sql;
        params.append(match.params);
    }
    return {where, params};
}

} // namespace

// The five required keys are always written, but optional fields only when present, so fromJson
// can tell an absent field from an empty one.
QJsonObject CartItemData::toJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("itemType"), itemType},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("price"), price},
                     {QStringLiteral("quantity"), quantity}};
    if (productId) {
        json.insert(QStringLiteral("productId"), *productId);
    }
    if (sku) {
        json.insert(QStringLiteral("sku"), *sku);
    }
    if (discountType) {
        json.insert(QStringLiteral("discountType"), *discountType);
    }
    if (discountValue) {
        json.insert(QStringLiteral("discountValue"), *discountValue);
    }
    if (notes) {
        json.insert(QStringLiteral("notes"), *notes);
    }
    return json;
}

// Tolerates missing keys: itemType defaults to "product", quantity to 1 and price to 0. An
// optional field is set only when its JSON value has the matching type, so a number stored as text
// is dropped from discountValue.
CartItemData CartItemData::fromJson(const QJsonObject& json) {
    const auto text = [&json](const char* key) -> std::optional<QString> {
        const QJsonValue value = json.value(QLatin1String(key));
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    CartItemData item;
    item.id = json.value(QStringLiteral("id")).toString();
    item.productId = text("productId");
    item.itemType = json.value(QStringLiteral("itemType")).toString(QStringLiteral("product"));
    item.name = json.value(QStringLiteral("name")).toString();
    item.sku = text("sku");
    item.price = json.value(QStringLiteral("price")).toDouble();
    item.quantity = json.value(QStringLiteral("quantity")).toInteger(1);
    item.discountType = text("discountType");
    if (json.value(QStringLiteral("discountValue")).isDouble()) {
        item.discountValue = json.value(QStringLiteral("discountValue")).toDouble();
    }
    item.notes = text("notes");
    return item;
}

SalesRepository::SalesRepository(db::LocalDatabase& database, LoyaltyRepository& loyalty)
    : m_database(database)
    , m_loyalty(loyalty) {}

// Each of the four characters is drawn uniformly from 36 symbols, giving 36^4 = 1,679,616 suffixes
// per date and minute. create calls this through drawUnique, so a number already taken is drawn
// again.
QString SalesRepository::generateTransactionId(const QDateTime& now) {
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString random;
    for (int i = 0; i < 4; ++i) {
        random += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    }
    // The date is the UTC day (the day the sale counts for); the time is the wall clock.
    return QStringLiteral("POS-") + now.toUTC().date().toString(QStringLiteral("yyyyMMdd")) +
           QLatin1Char('-') + now.toLocalTime().time().toString(QStringLiteral("HHmm")) +
           QLatin1Char('-') + random;
}

// Every line is checked before the cart fields, so a bad line is reported first. Nothing here
// touches the database, so a refusal comes before create opens its transaction.
SaleTotals SalesRepository::computeSaleTotals(const CreateSaleData& data, double redeemRate) {
    if (data.items.isEmpty()) {
        throw db::DbError(QStringLiteral("A sale needs at least one line"));
    }
    SaleTotals totals;
    for (const CreateSaleItem& item : data.items) {
        if (item.itemName.trimmed().isEmpty()) {
            throw db::DbError(QStringLiteral("Item name is required"));
        }
        // NaN, infinite and negative prices or discount values are refused. The quantity must be a
        // whole number of 1 or more.
        repo::requireAmount(item.unitPrice, QStringLiteral("Unit price"));
        repo::requireAmount(item.discountValue, QStringLiteral("Line discount"));
        if (item.quantity < 1) {
            throw db::DbError(QStringLiteral("Quantity must be a whole number of 1 or more"));
        }
        // Line example: unit price 10 and quantity 3 give 30. A "percentage" of 10 takes 3, for a
        // line total of 27. A "fixed" 2 is per unit and takes 6, for 24. Any other discount type
        // takes nothing.
        const double amount = item.unitPrice * double(item.quantity);
        double discount = 0;
        if (item.discountType == QLatin1String("percentage")) {
            discount = amount * item.discountValue / 100;
        } else if (item.discountType == QLatin1String("fixed")) {
            discount = item.discountValue * double(item.quantity);
        }
        // A line discount never takes more than the line's own amount.
        discount = std::min(discount, amount);
        totals.lineDiscounts.append(discount);
        totals.lineTotals.append(amount - discount);
        totals.subtotal += amount - discount;
    }
    repo::requireAmount(data.discountValue, QStringLiteral("Cart discount"));
    if (data.loyaltyPointsUsed < 0) {
        throw db::DbError(QStringLiteral("Loyalty points used must be 0 or more"));
    }
    // Cart example: subtotal 100 with a "percentage" of 10 gives 10, and 50 points at a redeem
    // rate of 0.1 add 5, so discountAmount is 15. A fixed cart discount is not limited to the
    // subtotal here; only the floors at 0 below bound its effect.
    double cartDiscount = 0;
    if (data.discountType == QLatin1String("percentage")) {
        cartDiscount = totals.subtotal * data.discountValue / 100;
    } else if (data.discountType == QLatin1String("fixed")) {
        cartDiscount = data.discountValue;
    }
    const double loyaltyDiscount =
        data.loyaltyPointsUsed > 0 ? double(data.loyaltyPointsUsed) * redeemRate : 0;
    totals.discountAmount = cartDiscount + loyaltyDiscount;
    // An absent tax rate is taken as 19 and then checked like an amount. Continuing the example
    // with a rate of 20: 85 left after discounts gives tax 17 and a total of 102.
    totals.taxRate = repo::requireAmount(data.taxRate.value_or(19), QStringLiteral("Tax rate"));
    const double afterDiscount = totals.subtotal - totals.discountAmount;
    // Discounts beyond the subtotal leave nothing to tax; they never make the tax negative.
    totals.taxAmount = std::max(afterDiscount, 0.0) * totals.taxRate / 100;
    // The floors matter only when discounts exceed the subtotal; then both tax and total are 0.
    totals.total = std::max(afterDiscount + totals.taxAmount, 0.0);
    return totals;
}

QFuture<Sale> SalesRepository::create(const CreateSaleData& data) {
    return repository::write(m_database, [&](db::Database&) -> Sale {
        const LoyaltyRates rates = m_loyalty.rates();
        const SaleTotals totals = computeSaleTotals(data, rates.redeemRate);
        // The paid amount is checked but not compared with the total. An amount below the total is
        // stored as given, with change 0.
        repo::requireAmount(data.paidAmount, QStringLiteral("Paid amount"));
        const QVariant customerId = textOrNull(data.customerId);

        db::Database& db = m_database.getDatabase();
        // Spending points needs a customer row whose current balance covers them. These reads run
        // before the transaction opens, and each refusal throws before any write.
        if (data.loyaltyPointsUsed > 0) {
            if (customerId.isNull()) {
                throw db::DbError(
                    QStringLiteral("Loyalty points can only be used by a known customer"));
            }
            const QVariant balance = db.scalar(
                QStringLiteral("SELECT COALESCE(loyalty_points, 0) FROM customers WHERE id = ?"),
                {customerId});
            // An invalid value means no customer row matched. COALESCE makes an existing
            // customer's NULL balance read as 0 instead of as absent.
            if (!balance.isValid()) {
                throw db::DbError(QStringLiteral("Customer not found"));
            }
            if (data.loyaltyPointsUsed > balance.toLongLong()) {
                throw db::DbError(QStringLiteral("Not enough loyalty points: %1 used, %2 available")
                                      .arg(data.loyaltyPointsUsed)
                                      .arg(balance.toLongLong()));
            }
        }

        Sale sale;
        sale.id = newId();
        const QDateTime nowTime = QDateTime::currentDateTime();
        const QString now = isoTimestamp(nowTime);
        // optionalText(textOrNull(...)) turns an empty text into nullopt, so the returned Sale
        // holds the same values the INSERT stores as NULL.
        sale.customerId = optionalText(customerId);
        sale.customerName = optionalText(textOrNull(data.customerName));
        sale.subtotal = totals.subtotal;
        sale.discountType = optionalText(textOrNull(data.discountType));
        sale.discountValue = data.discountValue;
        sale.discountAmount = totals.discountAmount;
        sale.taxRate = totals.taxRate;
        sale.taxAmount = totals.taxAmount;
        sale.total = totals.total;
        sale.paidAmount = data.paidAmount;
        // Change example: a total of 102 paid with 120 gives 18; paid with 100 it gives 0.
        sale.changeAmount = std::max(data.paidAmount - totals.total, 0.0);
        sale.paymentMethod = data.paymentMethod;
        sale.paymentDetails = optionalText(textOrNull(data.paymentDetails));
        sale.loyaltyPointsEarned =
            m_loyalty.isLoyaltyEnabled() ? repo::pointsFor(totals.total, rates.earnRate) : 0;
        sale.loyaltyPointsUsed = data.loyaltyPointsUsed;
        // Every sale created here is "completed", the only status getDailySummary counts.
        sale.status = QStringLiteral("completed");
        sale.notes = optionalText(textOrNull(data.notes));
        sale.cashierId = optionalText(textOrNull(data.cashierId));
        sale.cashierName = optionalText(textOrNull(data.cashierName));
        sale.createdAt = now;

        // The transaction opens before the number is drawn, so the uniqueness check and the INSERT
        // run in the same transaction. drawUnique tries 8 times and then throws, so nothing is
        // committed.
        db::Transaction transaction(db);
        sale.transactionId = repo::drawUnique(
            [&nowTime](int) { return generateTransactionId(nowTime); },
            [&db](const QString& candidate) {
                return !db.scalar(QStringLiteral("SELECT 1 FROM sales WHERE transaction_id = ?"),
                                  {candidate})
                            .isValid();
            },
            QStringLiteral("Could not draw a free transaction number"));
        // Values are bound in kSaleColumns order. customerId is bound as computed above, so an
        // empty id is stored as NULL.
        db.run(
            QStringLiteral("INSERT INTO sales (") + kSaleColumns +
                QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "?, ?, ?)"),
            {sale.id,
             sale.transactionId,
             customerId,
             textOrNull(sale.customerName),
             sale.subtotal,
             textOrNull(sale.discountType),
             sale.discountValue,
             sale.discountAmount,
             sale.taxRate,
             sale.taxAmount,
             sale.total,
             sale.paidAmount,
             sale.changeAmount,
             sale.paymentMethod,
             textOrNull(sale.paymentDetails),
             sale.loyaltyPointsEarned,
             sale.loyaltyPointsUsed,
             sale.status,
             textOrNull(sale.notes),
             textOrNull(sale.cashierId),
             textOrNull(sale.cashierName),
             now});

        // Line i uses the i-th discount and total from computeSaleTotals, which appended exactly
        // one of each per item, in this order.
        for (qsizetype i = 0; i < data.items.size(); ++i) {
            const CreateSaleItem& item = data.items.at(i);
            const QVariant productId = textOrNull(item.productId);
            const QString lineId = newId();
            db.run(QStringLiteral(
                       "INSERT INTO sale_items (id, sale_id, product_id, item_type, "
                       "item_name, sku, unit_price, quantity, discount_type, discount_value, "
                       "discount_amount, total, notes, created_at) VALUES (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?)"),
                   {lineId, sale.id, productId, item.itemType, item.itemName, textOrNull(item.sku),
                    item.unitPrice, item.quantity, textOrNull(item.discountType),
                    item.discountValue, totals.lineDiscounts.at(i), totals.lineTotals.at(i),
                    textOrNull(item.notes), now});
            // The line time is recorded inside the transaction, so it commits or is dropped
            // together with the line.
            db::lineTimes::recordLineTime(db, db::lineTimes::Lines::SaleItems, lineId);
            // Stock moves only for lines of type "product" that carry a product id. A NULL stock
            // is treated as 0 before the quantity is subtracted.
            if (!productId.isNull() && item.itemType == QLatin1String("product")) {
                // A remote item or an unknown id matches no row and changes nothing.
                db.run(QStringLiteral("UPDATE products SET stock = COALESCE(stock, 0) - ?, "
                                      "updated_at = ? WHERE id = ?"),
                       {item.quantity, now, productId});
            }
        }

        // The balance changes by earned minus used: 20 earned and 50 used lower it by 30.
        // total_spent grows by the sale total and visit_count by 1.
        if (!customerId.isNull()) {
            db.run(
                QStringLiteral(
                    "UPDATE customers SET loyalty_points = COALESCE(loyalty_points, 0) + "
                    "?, total_spent = COALESCE(total_spent, 0) + ?, visit_count = "
                    "COALESCE(visit_count, 0) + 1, updated_at = ? WHERE id = ?"),
                {sale.loyaltyPointsEarned - sale.loyaltyPointsUsed, sale.total, now, customerId});
            // History entries only for a customer on record; both carry the balance after the sale.
            if (db.changes() > 0) {
                // The balance is read after the UPDATE, so both history entries record the balance
                // after the sale.
                const qint64 balance =
                    db.scalar(QStringLiteral("SELECT COALESCE(loyalty_points, 0) FROM customers "
                                             "WHERE id = ?"),
                              {customerId})
                        .toLongLong();
                const QString insertEntry = QStringLiteral(
                    "INSERT INTO loyalty_transactions (id, customer_id, sale_id, points, type, "
                    "description, balance_after, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
                // Earning and redeeming each get their own entry, the redeemed one with negative
                // points. A sale that neither earns nor uses points writes no entry.
                if (sale.loyaltyPointsEarned > 0) {
                    db.run(insertEntry,
                           {newId(), customerId, sale.id, sale.loyaltyPointsEarned,
                            QStringLiteral("earned"),
                            QString(QStringLiteral("Achat ") + sale.transactionId), balance, now});
                }
                if (sale.loyaltyPointsUsed > 0) {
                    db.run(insertEntry,
                           {newId(), customerId, sale.id, -sale.loyaltyPointsUsed,
                            QStringLiteral("redeemed"),
                            QString(QStringLiteral("Utilisé pour ") + sale.transactionId), balance,
                            now});
                }
            }
        }
        // Nothing is committed until the sale, every line, every stock change and every loyalty
        // entry has run. A DbError before this point becomes the failure of the returned future.
        transaction.commit();
        return sale;
    });
}

// Returns the sale with its lines in insertion order; an unknown id gives nullopt.
std::optional<Sale> SalesRepository::findById(const QString& id) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT ") + kSaleColumns + QStringLiteral(" FROM sales WHERE id = ?"),
        {id});
    if (!row) {
        return std::nullopt;
    }
    Sale sale = saleFromRow(*row);
    sale.items = getItems(sale.id);
    return sale;
}

// Works like findById but is keyed by the transaction number that create draws.
std::optional<Sale> SalesRepository::findByTransactionId(const QString& transactionId) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT ") + kSaleColumns +
            QStringLiteral(" FROM sales WHERE transaction_id = ?"),
        {transactionId});
    if (!row) {
        return std::nullopt;
    }
    Sale sale = saleFromRow(*row);
    sale.items = getItems(sale.id);
    return sale;
}

// Ordering by rowid returns the lines in the order create inserted them, which is the order of
// data.items.
QList<SaleItem> SalesRepository::getItems(const QString& saleId) const {
    QList<SaleItem> items;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid"),
             {saleId})) {
        items.append(saleItemFromRow(row));
    }
    return items;
}

// Both days are included, so equal start and end dates give that single day. The sales come
// without their lines, and an invalid date throws.
QList<Sale> SalesRepository::salesBetween(const QString& startDate, const QString& endDate) const {
    // A range on the text timestamps keeps the created_at index usable; it selects exactly the
    // rows whose date(created_at) lies within the days.
    QList<Sale> sales;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT ") + kSaleColumns +
                 QStringLiteral(" FROM sales WHERE created_at >= ? AND created_at < ? "
                                "ORDER BY created_at DESC"),
             {requireDate(startDate), nextDay(endDate)})) {
        sales.append(saleFromRow(row));
    }
    return sales;
}

// findToday and the default day of getDailySummary both come from utcDate(), so they cover the
// same day.
QList<Sale> SalesRepository::findToday() const {
    const QString today = utcDate();
    return salesBetween(today, today);
}

QList<Sale> SalesRepository::findByDateRange(const QString& startDate,
                                             const QString& endDate) const {
    return salesBetween(startDate, endDate);
}

// An empty date means the day from utcDate(); any other date must be a valid YYYY-MM-DD. Only
// "completed" sales count, in both the totals and the item figures.
DailySummary SalesRepository::getDailySummary(const QString& date) const {
    db::Database& db = m_database.getDatabase();
    DailySummary summary;
    summary.date = date.isEmpty() ? utcDate() : requireDate(date);
    const QVariantList range{summary.date, nextDay(summary.date)};
    const auto totals = db.selectOne(
        QStringLiteral(
            "SELECT COUNT(*) AS n, COALESCE(SUM(total), 0) AS sales, "
            "COALESCE(SUM(CASE WHEN payment_method = 'cash' THEN total END), 0) AS cash, "
            "COALESCE(SUM(CASE WHEN payment_method = 'card' THEN total END), 0) AS card, "
            "COALESCE(SUM(discount_amount), 0) AS discount, "
            "COALESCE(SUM(tax_amount), 0) AS tax FROM sales "
            "WHERE created_at >= ? AND created_at < ? AND status = 'completed'"),
        range);
    // An aggregate without GROUP BY yields one row even for a day without sales, which is why
    // totals is dereferenced without a check. The COALESCEs make such a day read as zeros.
    summary.transactionCount = totals->value(QStringLiteral("n")).toLongLong();
    summary.totalSales = totals->value(QStringLiteral("sales")).toDouble();
    summary.totalCash = totals->value(QStringLiteral("cash")).toDouble();
    summary.totalCard = totals->value(QStringLiteral("card")).toDouble();
    summary.totalDiscount = totals->value(QStringLiteral("discount")).toDouble();
    summary.totalTax = totals->value(QStringLiteral("tax")).toDouble();
    // Example: 4 sales totalling 200 give an average ticket of 50. A day with no sales gives 0
    // instead of dividing by zero.
    summary.averageTicket =
        summary.transactionCount > 0 ? summary.totalSales / double(summary.transactionCount) : 0;
    const QString daysLines =
        QStringLiteral(" FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                       "WHERE s.created_at >= ? AND s.created_at < ? AND s.status = 'completed'");
    summary.itemsSold =
        db.scalar(QStringLiteral("SELECT COALESCE(SUM(si.quantity), 0)") + daysLines, range)
            .toLongLong();
    // The top five item names by quantity sold. Lines are grouped by item_name, not product id, so
    // lines with the same name from different products are merged.
    for (const QVariantMap& row :
         db.select(QStringLiteral("SELECT si.item_name AS name, SUM(si.quantity) AS quantity, "
                                  "SUM(si.total) AS total") +
                       daysLines +
                       QStringLiteral(" GROUP BY si.item_name ORDER BY quantity DESC LIMIT 5"),
                   range)) {
        summary.topProducts.append({row.value(QStringLiteral("name")).toString(),
                                    row.value(QStringLiteral("quantity")).toLongLong(),
                                    row.value(QStringLiteral("total")).toDouble()});
    }
    return summary;
}

// No status condition is added here, so every sale the filter matches counts. A "split" sale's
// total counts half as cash and half as card: a split sale of 80 adds 40 to each.
SalesFigures SalesRepository::summarize(const SalesFilter& filter) const {
    const auto [where, params] = filterClause(filter, m_database);
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral(
            "SELECT COUNT(*) AS n, COALESCE(SUM(total), 0) AS total, "
            "COALESCE(SUM(CASE payment_method WHEN 'cash' THEN total WHEN 'split' THEN total / 2.0 "
            "END), 0) AS cash, "
            "COALESCE(SUM(CASE payment_method WHEN 'card' THEN total WHEN 'split' THEN total / 2.0 "
            "END), 0) AS card, "
            "COALESCE(SUM(discount_amount), 0) AS discount FROM sales") +
            where,
        params);
    SalesFigures figures;
    figures.count = row->value(QStringLiteral("n")).toLongLong();
    figures.total = row->value(QStringLiteral("total")).toDouble();
    figures.cash = row->value(QStringLiteral("cash")).toDouble();
    figures.card = row->value(QStringLiteral("card")).toDouble();
    figures.discount = row->value(QStringLiteral("discount")).toDouble();
    return figures;
}

// A negative limit or offset is clamped to 0, and a limit of 0 returns no rows. The sales come
// without their lines.
QList<Sale> SalesRepository::findFiltered(const SalesFilter& filter, int limit, int offset) const {
    auto [where, params] = filterClause(filter, m_database);
    // The created_at index ends with the rowid, so this order is read straight off the index.
    const QString sql = QStringLiteral("SELECT ") + kSaleColumns + QStringLiteral(" FROM sales") +
                        where +
                        QStringLiteral(" ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?");
    params.append(std::max(limit, 0));
    params.append(std::max(offset, 0));
    QList<Sale> sales;
    // Only the first result set is read; its value rows follow the column order of the SELECT.
    const QList<db::ResultSet> results = m_database.getDatabase().exec(sql, params);
    if (!results.isEmpty()) {
        sales.reserve(results.first().values.size());
        for (const QVariantList& values : results.first().values) {
            sales.append(saleFromValues(values));
        }
    }
    return sales;
}

// Keyset paging: a cursor.rowid below 0 starts from the newest sale. After each call the cursor
// holds the created_at and rowid of the last sale returned; an empty chunk leaves it unchanged.
QList<Sale> SalesRepository::findFilteredAfter(const SalesFilter& filter, int limit,
                                               SalesCursor& cursor) const {
    auto [where, params] = filterClause(filter, m_database);
    if (cursor.rowid >= 0) {
        // Continue below the last row read: a bound the index serves, so each chunk costs its
        // own rows only (an OFFSET would walk every earlier row again).
        where += QStringLiteral(" AND created_at <= ? AND (created_at < ? OR rowid < ?)");
        // Example: the last row read had created_at T and rowid 40. The next chunk takes rows
        // older than T, plus rows at exactly T with a rowid below 40, matching the ORDER BY.
        params << cursor.createdAt << cursor.createdAt << cursor.rowid;
    }
    const QString sql = QStringLiteral("SELECT ") + kSaleColumns +
                        QStringLiteral(", rowid FROM sales") + where +
                        QStringLiteral(" ORDER BY created_at DESC, rowid DESC LIMIT ?");
    params.append(std::max(limit, 0));
    QList<Sale> sales;
    const QList<db::ResultSet> results = m_database.getDatabase().exec(sql, params);
    if (!results.isEmpty()) {
        sales.reserve(results.first().values.size());
        for (const QVariantList& values : results.first().values) {
            sales.append(saleFromValues(values));
            // Index 21 is created_at in kSaleColumns, and index 22 is the rowid selected after
            // them.
            cursor.createdAt = values.at(21).toString();
            cursor.rowid = values.at(22).toLongLong();
        }
    }
    return sales;
}

// The given id, createdAt and subtotal are replaced. The subtotal is recomputed as the sum of
// price × quantity, without line discounts: 2 at 5 and 1 at 3 give 13. A cart with no lines is
// accepted.
QFuture<HeldCart> SalesRepository::holdCart(const HeldCart& cart) {
    return repository::write(m_database, [&](db::Database&) -> HeldCart {
        if (cart.name.trimmed().isEmpty()) {
            throw db::DbError(QStringLiteral("Cart name is required"));
        }
        HeldCart held = cart;
        held.id = newId();
        held.createdAt = isoTimestamp();
        held.subtotal = 0;
        // Each line's price and quantity are checked before anything is written. The lines are
        // stored as one compact JSON array, which heldCartFromRow parses back.
        QJsonArray items;
        for (const CartItemData& item : cart.items) {
            repo::requireAmount(item.price, QStringLiteral("Price"));
            if (item.quantity < 1) {
                throw db::DbError(QStringLiteral("Quantity must be a whole number of 1 or more"));
            }
            held.subtotal += item.price * double(item.quantity);
            items.append(item.toJson());
        }
        m_database.getDatabase().run(
            QStringLiteral(
                "INSERT INTO held_carts (id, name, customer_id, customer_name, items, "
                "subtotal, notes, held_by, held_by_name, created_at) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?)"),
            {held.id, held.name, textOrNull(held.customerId), textOrNull(held.customerName),
             QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact)), held.subtotal,
             textOrNull(held.notes), textOrNull(held.heldBy), textOrNull(held.heldByName),
             held.createdAt});
        return held;
    });
}

// rowid breaks ties between carts held at the same timestamp, putting the later one first.
QList<HeldCart> SalesRepository::getHeldCarts() const {
    QList<HeldCart> carts;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT * FROM held_carts ORDER BY created_at DESC, rowid DESC"))) {
        carts.append(heldCartFromRow(row));
    }
    return carts;
}

// A stored cart whose lines no longer parse throws instead of returning nullopt.
std::optional<HeldCart> SalesRepository::getHeldCart(const QString& id) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT * FROM held_carts WHERE id = ?"), {id});
    return row ? std::optional(heldCartFromRow(*row)) : std::nullopt;
}

// An unknown id deletes nothing, and the future still resolves without error.
QFuture<void> SalesRepository::deleteHeldCart(const QString& id) {
    return repository::write(m_database, [&](db::Database&) -> void {
        m_database.getDatabase().run(QStringLiteral("DELETE FROM held_carts WHERE id = ?"), {id});
    });
}

// An unknown customer gives a CustomerLoyalty left at its defaults, not an error. NULL columns
// read as 0.
CustomerLoyalty SalesRepository::getCustomerLoyalty(const QString& customerId) const {
    CustomerLoyalty loyalty;
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT COALESCE(loyalty_points, 0) AS points, COALESCE(total_spent, 0) AS "
                       "spent, COALESCE(visit_count, 0) AS visits FROM customers WHERE id = ?"),
        {customerId});
    if (row) {
        loyalty.points = row->value(QStringLiteral("points")).toLongLong();
        loyalty.totalSpent = row->value(QStringLiteral("spent")).toDouble();
        loyalty.visitCount = row->value(QStringLiteral("visits")).toLongLong();
    }
    return loyalty;
}

// Newest first, with rowid breaking ties between entries of the same timestamp, and at most
// `limit` entries.
QList<LoyaltyHistoryEntry> SalesRepository::getLoyaltyHistory(const QString& customerId,
                                                              int limit) const {
    QList<LoyaltyHistoryEntry> entries;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT id, points, type, description, balance_after, created_at FROM "
                            "loyalty_transactions WHERE customer_id = ? "
                            "ORDER BY created_at DESC, rowid DESC LIMIT ?"),
             {customerId, limit})) {
        entries.append({row.value(QStringLiteral("id")).toString(),
                        row.value(QStringLiteral("points")).toLongLong(),
                        row.value(QStringLiteral("type")).toString(),
                        optionalText(row.value(QStringLiteral("description"))),
                        row.value(QStringLiteral("balance_after")).toLongLong(),
                        row.value(QStringLiteral("created_at")).toString()});
    }
    return entries;
}

// `points` is signed. The balance is read first and the new absolute value written: with a balance
// of 30, -50 is refused, while -20 stores 10 and an entry of -20 with balance_after 10.
QFuture<void> SalesRepository::adjustLoyaltyPoints(const QString& customerId, qint64 points,
                                                   const QString& reason) {
    return repository::write(m_database, [&](db::Database&) -> void {
        db::Database& db = m_database.getDatabase();
        const QVariant balance = db.scalar(
            QStringLiteral("SELECT COALESCE(loyalty_points, 0) FROM customers WHERE id = ?"),
            {customerId});
        if (!balance.isValid()) {
            throw db::DbError(QStringLiteral("Customer not found"));
        }
        const qint64 after = balance.toLongLong() + points;
        // The check runs before the transaction opens, so a refused adjustment writes nothing.
        if (after < 0) {
            throw db::DbError(QStringLiteral("Not enough loyalty points: the balance is %1")
                                  .arg(balance.toLongLong()));
        }
        const QString now = isoTimestamp();
        db::Transaction transaction(db);
        db.run(
            QStringLiteral("UPDATE customers SET loyalty_points = ?, updated_at = ? WHERE id = ?"),
            {after, now, customerId});
        // An empty reason is stored as a NULL description. sale_id is left out because the
        // adjustment belongs to no sale.
        db.run(QStringLiteral(
                   "INSERT INTO loyalty_transactions (id, customer_id, points, type, "
                   "description, balance_after, created_at) VALUES (?, ?, ?, 'adjusted', ?, "
                   "?, ?)"),
               {newId(), customerId, points, textOrNull(reason), after, now});
        transaction.commit();
    });
}

} // namespace kelvaro
