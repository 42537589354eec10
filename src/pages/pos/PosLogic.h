#pragma once

#include "records/LoyaltyPlan.h"
#include "records/Sale.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kelvaro {
struct Defect;
struct Product;
} // namespace kelvaro

// The counter's rules, free of widgets: what the grid offers, the cart and its figures, the
// loyalty points a sale may use, the split preset and the calculator.
namespace kelvaro::pos {

// Grid entries are records with "id", "name", "price", "type" ("product" or "service"),
// "category" and, when there is one, "sku".
//
// Local products, then local defects, then the remote entries of the merged defect and item
// lists. The merged lists already carry the local catalogue (once per name), so a merged entry
// that names a local defect or product is left out: each sellable thing shows once, as the
// local entry with its category.
QList<QJsonObject> gridEntries(const QList<Product>& products, const QList<Defect>& defects,
                               const QJsonArray& mergedDefects, const QJsonArray& mergedItems);

// The distinct categories of the entries of `type` ("all" for every type), sorted by
// character code, with the number of entries of each.
QList<std::pair<QString, int>> categoryCounts(const QList<QJsonObject>& entries,
                                              const QString& type);

// Whether an entry passes the type and category filters ("all" passes everything).
bool matchesFilters(const QJsonObject& entry, const QString& type, const QString& category);

// The counter cart: its lines, the cart discount (a type, or none while switched off; the
// value stays when it is switched off) and the note a resumed held cart brought.
struct Cart {
    QList<CartItemData> lines;
    std::optional<QString> discountType; // "percentage", "fixed" or none
    double discountValue = 0;
    QString note;

    bool isEmpty() const { return lines.isEmpty(); }
};

// Adds one of the entry: a line with its id grows by one, else a line of 1 is appended.
// Returns the line's index.
int addEntry(Cart& cart, const QJsonObject& entry);
// Sets a line's quantity; 0 or less removes the line.
void setQuantity(Cart& cart, int index, qint64 quantity);

struct CartFigures {
    QList<double> lineDiscounts;
    QList<double> lineAmounts; // after their discount
    double subtotal = 0;       // sum of the line amounts
    double cartDiscount = 0;
    double loyaltyDiscount = 0;
    double discounts = 0; // line discounts + cart discount + loyalty discount
    double tax = 0;
    double total = 0;
    qint64 pointsToEarn = 0;
};

// The sale's own rule (that of the sales repository, so the screen shows what is stored) at
// 19 % tax. An empty cart has all figures 0.
CartFigures cartFigures(const Cart& cart, qint64 pointsUsed, const LoyaltyRates& rates,
                        bool loyaltyEnabled);

// The most points worth spending: those that bring the amount before tax (subtotal less the
// cart discount) to 0 within half a millime, never more than the balance.
qint64 maxUsablePoints(const Cart& cart, qint64 balance, const LoyaltyRates& rates);

// A typed number, read as every amount field reads it (money::read); what is not a number
// counts as 0, as the counter's live figures take it.
double parseNumber(const QString& text);
// A typed amount, discount or received money: as parseNumber, never below 0.
double parseAmount(const QString& text);
// Points typed in a field: whole, held between 0 and the balance.
qint64 clampPoints(const QString& text, qint64 balance);
qint64 clampPoints(qint64 points, qint64 balance);

// "Mixte": cash takes the whole currency units of half the total, card the rest.
std::pair<double, double> splitPreset(double total);

// The sale as the repository takes it.
struct Payment {
    QString method; // "cash", "card" or "split"
    double received = 0;
    double cash = 0;
    double card = 0;
};
// Paid amount of a payment for a total (the total for card).
double paidAmount(const Payment& payment, double total);
CreateSaleData saleData(const Cart& cart, const std::optional<QString>& customerId,
                        const std::optional<QString>& customerName, qint64 pointsUsed,
                        const Payment& payment, double total);

// The name of a held cart: the typed name, or "Panier HH:mm".
QString heldCartName(const QString& typed, const QTime& now);

// The small calculator: digits, one decimal point, + − × ÷, "=" rounds to two decimals, "C"
// resets. Division by zero gives 0.
class Calculator {
public:
    // Keys: "0"-"9", ".", "+", "-", "*", "/", "=", "C".
    void press(const QString& key);
    QString display() const { return m_display; }

private:
    double apply(double left, double right) const;

    QString m_display = QStringLiteral("0");
    std::optional<double> m_previous;
    QString m_operator;
};

} // namespace kelvaro::pos
