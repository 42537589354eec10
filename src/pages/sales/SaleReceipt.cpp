#include "pages/sales/SaleReceipt.h"

#include "i18n/Money.h"
#include "pages/sales/SalesHistoryLogic.h"

#include <cmath>

namespace kelvaro::sales {

namespace {

// One receipt, walked once for both forms: `row(label, value, bold)`, `text(line)`,
// `centered(line)`, `title(line)` and `rule()`.
template <typename Sink>
void walk(const ReceiptData& d, Sink& out) {
    out.title(QStringLiteral("Kelvaro"));
    out.centered(QStringLiteral("Réparation & Accessoires"));
    out.rule();
    out.row(QStringLiteral("N° Transaction:"), d.transactionId, false);
    out.row(QStringLiteral("Date:"), frenchDate(d.moment), false);
    out.row(QStringLiteral("Heure:"), frenchTime(d.moment), false);
    if (!d.customerName.isEmpty()) {
        out.row(QStringLiteral("Client:"), d.customerName, false);
    }
    out.rule();
    for (const ReceiptLine& line : d.lines) {
        out.row(line.name + QStringLiteral(" x") + QString::number(line.quantity),
                money::format(line.amount), false);
    }
    out.rule();
    out.row(QStringLiteral("Sous-total"), money::format(d.subtotal), false);
    if (d.discount > 0.005) {
        out.row(QStringLiteral("Remise"), QStringLiteral("-") + money::format(d.discount), false);
    }
    out.row(QStringLiteral("TVA (19%)"), money::format(d.tax), false);
    out.row(QStringLiteral("TOTAL"), money::format(d.total), true);
    out.row(d.methodLabel, money::format(d.paid), false);
    if (d.change > 0.005) {
        out.row(QStringLiteral("Monnaie"), money::format(d.change), false);
    }
    if (d.loyaltyBlock && (d.pointsUsed > 0 || d.pointsEarned > 0)) {
        out.rule();
        if (d.pointsUsed > 0) {
            out.text(QStringLiteral("Points utilisés: -") + QString::number(d.pointsUsed));
        }
        if (d.pointsEarned > 0) {
            out.text(QStringLiteral("Points gagnés: +") + QString::number(d.pointsEarned));
        }
        if (d.balance) {
            out.text(QStringLiteral("Solde total: ") + QString::number(*d.balance) +
                     QStringLiteral(" pts"));
        }
    }
    out.rule();
    out.centered(QStringLiteral("Merci de votre visite!"));
    out.centered(QStringLiteral("Conservez ce ticket"));
}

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

QStringList receiptTexts(const ReceiptData& data) {
    TextSink sink;
    walk(data, sink);
    return sink.lines;
}

print::Receipt saleReceipt(const ReceiptData& data) {
    ReceiptSink sink;
    // The receipt's texts are French whatever the screen's language.
    sink.receipt.setDirection(Qt::LeftToRight);
    sink.receipt.setDocumentTitle(data.documentTitle);
    walk(data, sink);
    return sink.receipt;
}

ReceiptData reprintData(const Sale& sale, const QList<SaleItem>& items,
                        const std::optional<Customer>& customer) {
    ReceiptData data;
    data.documentTitle = QStringLiteral("Ticket - ") + sale.transactionId;
    data.transactionId = sale.transactionId;
    data.moment = saleMoment(sale.createdAt);
    if (customer) {
        data.customerName = customer->customer_name;
    }
    for (const SaleItem& item : items) {
        data.lines.append({item.itemName, item.quantity, item.total});
    }
    data.subtotal = sale.subtotal;
    data.discount = sale.discountAmount;
    data.tax = sale.taxAmount;
    data.total = sale.total;
    data.methodLabel = printedMethodLabel(sale.paymentMethod);
    data.paid = sale.paidAmount;
    data.change = sale.changeAmount;
    return data;
}

} // namespace kelvaro::sales
