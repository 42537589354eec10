/*
 * Turns one ReceiptData into receipt content through a single templated walk that feeds one of two
 * sinks. TextSink collects plain strings, and ReceiptSink writes the same calls into a
 * print::Receipt. Since both come from the same walk, the text list and the printed roll carry the
 * same content in the same order. reprintData builds the data from a stored sale, and
 * receiptMethodLabel names the payment method for it.
 */
#include "pages/sales/SaleReceipt.h"

#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"
#include "pages/sales/SalesHistoryLogic.h"

#include <cmath>

namespace kelvaro::sales {

namespace {

// One receipt, walked once for both forms: `row(label, value, bold)`, `text(line)`,
// `centered(line)`, `title(line)` and `rule()`.
template <typename Sink>
void walk(const ReceiptData& d, Sink& out) {
    const I18n& tr = i18n();
    // The lambda fills the "points" placeholder of a translated text with the count.
    const auto points = [&tr](const char* key, qint64 count) {
        return tr.t(QLatin1String(key), {{QStringLiteral("points"), QString::number(count)}});
    };
    out.title(QStringLiteral("Kelvaro"));
    out.centered(tr.t(QStringLiteral("saleReceipt.shopLine")));
    out.rule();
    out.row(tr.t(QStringLiteral("saleReceipt.transaction")), d.transactionId, false);
    out.row(tr.t(QStringLiteral("saleReceipt.date")), frenchDate(d.moment), false);
    out.row(tr.t(QStringLiteral("saleReceipt.time")), frenchTime(d.moment), false);
    // The customer row appears only for a non-empty name, so a sale without a customer has no such
    // row.
    if (!d.customerName.isEmpty()) {
        out.row(tr.t(QStringLiteral("saleReceipt.customer")), d.customerName, false);
    }
    out.rule();
    // Each line reads the name, " x" and the quantity, with the amount after discount. For
    // example, "Cable", 3 and 15 read "Cable x3" beside money::format(15).
    for (const ReceiptLine& line : d.lines) {
        out.row(line.name + QStringLiteral(" x") + QString::number(line.quantity),
                money::format(line.amount), false);
    }
    out.rule();
    out.row(tr.t(QStringLiteral("saleReceipt.subtotal")), money::format(d.subtotal), false);
    // The discount and change rows appear only above 0.005. Subtotal, tax, total and the paid row
    // always appear, and only the total is bold.
    if (d.discount > 0.005) {
        out.row(tr.t(QStringLiteral("saleReceipt.discount")),
                QStringLiteral("-") + money::format(d.discount), false);
    }
    out.row(tr.t(QStringLiteral("saleReceipt.tax")), money::format(d.tax), false);
    out.row(tr.t(QStringLiteral("saleReceipt.total")), money::format(d.total), true);
    out.row(d.methodLabel, money::format(d.paid), false);
    if (d.change > 0.005) {
        out.row(tr.t(QStringLiteral("saleReceipt.change")), money::format(d.change), false);
    }
    // The loyalty block needs both the flag and a positive count. The balance line also needs a
    // value, and reprintData never sets the flag.
    if (d.loyaltyBlock && (d.pointsUsed > 0 || d.pointsEarned > 0)) {
        out.rule();
        if (d.pointsUsed > 0) {
            out.text(points("saleReceipt.pointsUsed", d.pointsUsed));
        }
        if (d.pointsEarned > 0) {
            out.text(points("saleReceipt.pointsEarned", d.pointsEarned));
        }
        if (d.balance) {
            out.text(points("saleReceipt.balance", *d.balance));
        }
    }
    out.rule();
    out.centered(tr.t(QStringLiteral("saleReceipt.thanks")));
    out.centered(tr.t(QStringLiteral("saleReceipt.keep")));
}

// The text form joins label and value with one space and ignores boldness. Rules add nothing, so
// the list holds only lines with content.
struct TextSink {
    QStringList lines;
    void title(const QString& t) { lines.append(t); }
    void centered(const QString& t) { lines.append(t); }
    void text(const QString& t) { lines.append(t); }
    void row(const QString& label, const QString& value, bool) {
        lines.append(label + QLatin1Char(' ') + value);
    }
    void rule() {}
};

// Each walk call maps to exactly one Receipt call, rules and bold rows included.
struct ReceiptSink {
    print::Receipt receipt;
    void title(const QString& t) { receipt.addTitle(t); }
    void centered(const QString& t) { receipt.addCentered(t); }
    void text(const QString& t) { receipt.addText(t); }
    void row(const QString& label, const QString& value, bool bold) {
        receipt.addRow(label, value, bold);
    }
    void rule() { receipt.addRule(); }
};

} // namespace

// Only "cash" and "card" get their own label. Any other method, an empty one included, is treated
// as split: the counter's split text when atCounter is true, otherwise the generic "split" label.
QString receiptMethodLabel(const QString& method, bool atCounter) {
    if (method == QLatin1String("cash") || method == QLatin1String("card")) {
        return labels::paymentMethod(method);
    }
    return atCounter ? i18n().t(QStringLiteral("saleReceipt.splitMethod"))
                     : labels::paymentMethod(QStringLiteral("split"));
}

QStringList receiptTexts(const ReceiptData& data) {
    TextSink sink;
    walk(data, sink);
    return sink.lines;
}

print::Receipt saleReceipt(const ReceiptData& data) {
    ReceiptSink sink;
    // The receipt reads in the interface language, right to left in Arabic.
    sink.receipt.setDirection(i18n().layoutDirection());
    // The document title is set before the walk, so it is in place whatever content follows.
    sink.receipt.setDocumentTitle(data.documentTitle);
    walk(data, sink);
    return sink.receipt;
}

// Fills only what a stored sale holds. The loyalty fields keep their defaults, so the block is
// left out. The method label is built with atCounter false.
ReceiptData reprintData(const Sale& sale, const QList<SaleItem>& items,
                        const std::optional<Customer>& customer) {
    ReceiptData data;
    data.documentTitle = QStringLiteral("Ticket - ") + sale.transactionId;
    data.transactionId = sale.transactionId;
    data.moment = saleMoment(sale.createdAt);
    // The customer name is filled only when the customer was found; otherwise it stays empty and
    // the customer row is dropped.
    if (customer) {
        data.customerName = customer->customer_name;
    }
    for (const SaleItem& item : items) {
        // Each receipt line takes the item's total as its amount, which is the figure after that
        // line's discount.
        data.lines.append({item.itemName, item.quantity, item.total});
    }
    data.subtotal = sale.subtotal;
    data.discount = sale.discountAmount;
    data.tax = sale.taxAmount;
    data.total = sale.total;
    data.methodLabel = receiptMethodLabel(sale.paymentMethod);
    data.paid = sale.paidAmount;
    data.change = sale.changeAmount;
    return data;
}

} // namespace kelvaro::sales
