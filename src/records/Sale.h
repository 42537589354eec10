#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro {

// One line of a stored sale (sale_items). Lines never change after the sale.
struct SaleItem {
    QString id;
    QString saleId;
    std::optional<QString> productId;
    QString itemType; // "product" or "service"
    QString itemName;
    std::optional<QString> sku;
    double unitPrice = 0;
    qint64 quantity = 1;
    std::optional<QString> discountType; // "percentage", "fixed" or none
    double discountValue = 0;
    double discountAmount = 0;
    double total = 0; // line amount after its discount
    std::optional<QString> notes;
};

// The transaction number of every sale a repair's advance or payment writes starts with this
// (then the repair's tracking number); the counter's own sales never do.
inline constexpr char RepairSalePrefix[] = "S-REP-";

// One row of sales. Repair deposits and payments are stored as sales too.
struct Sale {
    QString id;
    QString transactionId;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    double subtotal = 0;                 // sum of the line totals
    std::optional<QString> discountType; // cart-level: "percentage", "fixed", "loyalty" or none
    double discountValue = 0;
    double discountAmount = 0; // cart discount plus loyalty discount
    double taxRate = 19;
    double taxAmount = 0;
    double total = 0;
    double paidAmount = 0;
    double changeAmount = 0;
    QString paymentMethod; // "cash", "card", "split" or "loyalty"
    std::optional<QString> paymentDetails;
    qint64 loyaltyPointsEarned = 0;
    qint64 loyaltyPointsUsed = 0;
    QString status;
    std::optional<QString> notes;
    std::optional<QString> cashierId;
    std::optional<QString> cashierName;
    QString createdAt;
    QList<SaleItem> items; // filled by findById and findByTransactionId only
};

// A line as the counter hands it over.
struct CreateSaleItem {
    std::optional<QString> productId;
    QString itemType = QStringLiteral("product");
    QString itemName;
    std::optional<QString> sku;
    double unitPrice = 0;
    qint64 quantity = 1;
    std::optional<QString> discountType;
    double discountValue = 0;
    std::optional<QString> notes;
};

struct CreateSaleData {
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    QList<CreateSaleItem> items;
    std::optional<QString> discountType;
    double discountValue = 0;
    std::optional<double> taxRate; // 19 when absent
    QString paymentMethod;
    double paidAmount = 0;
    std::optional<QString> paymentDetails;
    qint64 loyaltyPointsUsed = 0;
    std::optional<QString> notes;
    std::optional<QString> cashierId;
    std::optional<QString> cashierName;
};

// The money of a sale, from its lines and discounts (see computeSaleTotals).
struct SaleTotals {
    QList<double> lineDiscounts;
    QList<double> lineTotals;
    double subtotal = 0;
    double discountAmount = 0;
    double taxRate = 19;
    double taxAmount = 0;
    double total = 0;
};

// A cart line kept in a held cart; absent values are left out of its JSON form.
struct CartItemData {
    QString id;
    std::optional<QString> productId;
    QString itemType = QStringLiteral("product");
    QString name;
    std::optional<QString> sku;
    double price = 0;
    qint64 quantity = 1;
    std::optional<QString> discountType;
    std::optional<double> discountValue;
    std::optional<QString> notes;

    QJsonObject toJson() const;
    static CartItemData fromJson(const QJsonObject& json);
};

struct HeldCart {
    QString id;
    QString name;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    QList<CartItemData> items;
    double subtotal = 0; // sum of price x quantity, without discounts
    std::optional<QString> notes;
    std::optional<QString> heldBy;
    std::optional<QString> heldByName;
    QString createdAt;
};

struct TopProduct {
    QString name;
    qint64 quantity = 0;
    double total = 0;
};

// The figures of one UTC day over its completed sales.
struct DailySummary {
    QString date;
    double totalSales = 0;
    double totalCash = 0;
    double totalCard = 0;
    double totalDiscount = 0;
    double totalTax = 0;
    qint64 transactionCount = 0;
    qint64 itemsSold = 0;
    double averageTicket = 0;
    QList<TopProduct> topProducts;
};

// Which sales a history list shows: a range of UTC days (both included), optionally one
// payment method, and a text contained in the transaction number or the customer's name.
struct SalesFilter {
    QString startDate;     // YYYY-MM-DD
    QString endDate;       // YYYY-MM-DD
    QString paymentMethod; // empty: every method
    QString search;        // empty: no text condition
};

// Where a chunked read of a filter's sales stopped: the last row read.
struct SalesCursor {
    QString createdAt;
    qint64 rowid = -1; // -1: nothing read yet
};

// Totals over the sales a filter selects. Split sales add half their total to each of cash
// and card.
struct SalesFigures {
    qint64 count = 0;
    double total = 0;
    double cash = 0;
    double card = 0;
    double discount = 0;
};

struct CustomerLoyalty {
    qint64 points = 0;
    double totalSpent = 0;
    qint64 visitCount = 0;
};

// One loyalty_transactions row as the history shows it.
struct LoyaltyHistoryEntry {
    QString id;
    qint64 points = 0;
    QString type;
    std::optional<QString> description;
    qint64 balanceAfter = 0;
    QString createdAt;
};

} // namespace kelvaro
