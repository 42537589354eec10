/*
 * Builds the printed intake ticket as a print::Receipt by appending lines in the order they print:
 * header, barcode and optional QR code, order details, customer, one section per device, products,
 * totals and footer. The receipt's direction and document title are set before any line is added.
 * Two local helpers format row labels and turn inspection statuses into short marks. Every line
 * added goes through the Receipt's add methods, so the resulting object carries the whole ticket
 * for printing, previewing or saving.
 */
#include "pages/intake/IntakeTicket.h"

#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"
#include "pages/intake/IntakeTexts.h"

namespace kelvaro::pages::intake {

namespace {

// Turns a translation key into a row label that ends in a colon, e.g. "ticket.name" becomes its
// translated text followed by ":".
QString label(const char* key) {
    return i18n().t(QLatin1String(key)) + QLatin1Char(':');
}

// Pass and Fail print as a check mark and a cross. Any other status, including an empty one,
// prints whatever inspectionStatusLabel returns for it.
QString result(const QString& status) {
    if (status == QLatin1String("Pass")) {
        return QStringLiteral("✓");
    }
    if (status == QLatin1String("Fail")) {
        return QStringLiteral("✗");
    }
    return inspectionStatusLabel(status);
}

} // namespace

print::Receipt intakeTicket(const hooks::RepairTicketData& ticket, const QString& website,
                            Qt::LayoutDirection direction, const QUrl& chatLink) {
    const I18n& tr = i18n();
    print::Receipt receipt;
    receipt.setDirection(direction);
    // The print job, the view and the PDF are named after the tracking id, as the shop knows
    // the repair (a fixed text of the ticket).
    const QString shown = ticket.tracking_id.isEmpty() ? ticket.name : ticket.tracking_id;
    // With no tracking id the repair's name is used instead, and that same value heads the
    // order-number row below.
    receipt.setDocumentTitle(QStringLiteral("Ticket ") + shown);

    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addCentered(tr.t(QStringLiteral("ticket.repairService")));
    if (!website.isEmpty()) {
        receipt.addCentered(website);
    }
    receipt.addRule();
    receipt.addBarcode(ticket.tracking_id);
    if (!chatLink.isEmpty()) {
        // toEncoded yields the percent-encoded URL as bytes, read back as Latin-1 to get the text
        // the QR code encodes.
        receipt.addQrCode(QString::fromLatin1(chatLink.toEncoded()));
        receipt.addCentered(tr.t(QStringLiteral("ticket.qrCaption")));
    }

    receipt.addSection(tr.t(QStringLiteral("ticket.orderDetails")));
    receipt.addRow(label("ticket.orderNumber"), shown);
    // The name goes in fine print only when it is not already the order number, which is the case
    // whenever a tracking id different from the name was shown.
    if (shown != ticket.name) {
        receipt.addFinePrint(QStringLiteral("ID ") + ticket.name); // one short line, never wrapped
    }
    receipt.addRow(label("ticket.tracking"), ticket.tracking_id);
    receipt.addRow(label("common.date"), ticket.date.toString(QStringLiteral("dd/MM/yyyy")));
    receipt.addRow(label("repairs.priority"), labels::priority(ticket.priority));
    receipt.addRule();

    receipt.addSection(tr.t(QStringLiteral("ticket.customer")));
    receipt.addRow(label("ticket.name"), ticket.customer_name);
    receipt.addRow(label("ticket.phone"), ticket.contact_number);
    // Zero or negative points leave out the whole row.
    if (ticket.loyalty_points > 0) {
        receipt.addRow(label("ticket.totalPoints"),
                       tr.t(QStringLiteral("ticket.points"),
                            {{QStringLiteral("points"), QString::number(ticket.loyalty_points)}}));
    }
    receipt.addRule();

    // Devices are numbered only when there are several: two devices print "#1" and "#2" after the
    // device heading, a single device prints the heading alone.
    const bool several = ticket.devices.size() > 1;
    for (qsizetype i = 0; i < ticket.devices.size(); ++i) {
        const hooks::DeviceTicketData& device = ticket.devices.at(i);
        QString title = tr.t(QStringLiteral("ticket.device"));
        if (several) {
            title += QStringLiteral(" #") + QString::number(i + 1);
        }
        receipt.addSection(title);
        receipt.addRow(label("ticket.brand"), device.brand);
        receipt.addRow(label("ticket.model"), device.device_name);
        receipt.addRow(label("newRepair.device.deviceType"), deviceTypeLabel(device.device_type));
        // Empty serial numbers, empty inspection lists and empty service lists leave out their
        // rows and headings.
        if (!device.serial_number.isEmpty()) {
            receipt.addRow(label("ticket.serialNumber"), device.serial_number);
        }
        if (!device.inspection.isEmpty()) {
            receipt.addText(label("ticket.inspectionResults"));
            for (const InspectionItem& item : device.inspection) {
                receipt.addRow(inspectionItemLabel(item.item_name), result(item.status));
            }
        }
        if (!device.services.isEmpty()) {
            receipt.addText(label("ticket.services"));
            for (const hooks::TicketService& service : device.services) {
                receipt.addRow(service.title,
                               money::format(service.price, money::Currency::Interface));
            }
        }
        receipt.addRule();
    }

    if (!ticket.products.isEmpty()) {
        receipt.addSection(tr.t(QStringLiteral("ticket.products")));
        // Each product row reads like "Screen x2". Marketplace lines show the pending text instead
        // of an amount.
        for (const ProductLine& line : ticket.products) {
            receipt.addRow(line.item_name + QStringLiteral(" x") + QString::number(line.quantity),
                           line.is_marketplace
                               ? tr.t(QStringLiteral("common.pending"))
                               : money::format(line.amount, money::Currency::Interface));
        }
        receipt.addRule();
    }

    // When hasPendingParts() is true, the total's label gains the excludes-pending note in
    // parentheses.
    const double total = ticket.totalWithoutPendingParts();
    QString totalLabel = tr.t(QStringLiteral("ticket.total"));
    if (ticket.hasPendingParts()) {
        totalLabel += QStringLiteral(" (") + tr.t(QStringLiteral("ticket.excludesPending")) +
                      QLatin1Char(')');
    }
    receipt.addRow(totalLabel + QLatin1Char(':'), money::format(total, money::Currency::Interface),
                   true);
    // The advance prints with a leading minus sign, and only when it is above zero.
    if (ticket.advance_payment > 0) {
        receipt.addRow(label("ticket.advancePayment"),
                       QLatin1Char('-') +
                           money::format(ticket.advance_payment, money::Currency::Interface));
    }
    // The balance is the total minus the advance, e.g. a total of 120 with an advance of 50 prints
    // 70. It is not clamped, so an advance above the total prints a negative balance.
    receipt.addRow(label("ticket.remainingBalance"),
                   money::format(total - ticket.advance_payment, money::Currency::Interface), true);
    receipt.addRule();

    // The footer repeats the tracking id on its last line.
    receipt.addCentered(tr.t(QStringLiteral("ticket.thankYou")));
    receipt.addCentered(tr.t(QStringLiteral("pos.thankYouFr")));
    receipt.addCentered(tr.t(QStringLiteral("ticket.presentTicket")));
    receipt.addCentered(tr.t(QStringLiteral("ticket.tracking")) + QStringLiteral(": ") +
                        ticket.tracking_id);
    return receipt;
}

} // namespace kelvaro::pages::intake
