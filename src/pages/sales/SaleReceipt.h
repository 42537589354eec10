#pragma once

#include "components/print/Receipt.h"
#include "records/Customer.h"
#include "records/Sale.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What a counter receipt says, kept apart from how it is drawn: the counter fills it from its
// own figures after a sale, the history from a stored sale when it reprints one.
namespace kelvaro::sales {

struct ReceiptLine {
    QString name;
    qint64 quantity = 1;
    double amount = 0; // after the line's discount
};

struct ReceiptData {
    // The print job's title: "Ticket - Kelvaro" at the counter, "Ticket - " + number reprinted.
    QString documentTitle = QStringLiteral("Ticket - Kelvaro");
    QString transactionId;
    QDateTime moment;     // local time of the sale
    QString customerName; // empty: no "Client:" line
    QList<ReceiptLine> lines;
    double subtotal = 0;
    double discount = 0; // every discount of the sale
    double tax = 0;
    double total = 0;
    QString methodLabel;
    double paid = 0;
    double change = 0;
    // The counter's loyalty block; the reprint has none.
    bool loyaltyBlock = false;
    qint64 pointsUsed = 0;
    qint64 pointsEarned = 0;
    std::optional<qint64> balance; // for a sale with a customer
};

// The receipt's texts in order, as plain text (names stay as typed, never markup).
QStringList receiptTexts(const ReceiptData& data);
// The same content on an 80 mm roll.
print::Receipt saleReceipt(const ReceiptData& data);

// The paying method as the receipt names it in the interface language: cash, card, else the
// split label; at the counter a split reads as both methods ("Espèces + Carte").
QString receiptMethodLabel(const QString& method, bool atCounter = false);

// A stored sale reprinted: its lines, the customer's current name when the customer is found,
// "Espèces", "Carte" or "Mixte", and no loyalty block.
ReceiptData reprintData(const Sale& sale, const QList<SaleItem>& items,
                        const std::optional<Customer>& customer);

} // namespace kelvaro::sales
