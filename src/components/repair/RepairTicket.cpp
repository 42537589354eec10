/*
 * Builds the printable repair ticket from a repair order's JSON. textOf reads any field as text,
 * ticketDate turns stored dates into short day/month/year text, and repairTicket adds the
 * receipt's parts in a fixed order: header, barcode, order details, customer, device, then the
 * optional sections and the total. Rows that always print show an empty value when their field is
 * missing. Optional rows and sections print only when they have data.
 */
#include "components/repair/RepairTicket.h"

#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"

#include <QDateTime>
#include <QJsonArray>

namespace kelvaro::repair {

namespace {

// A number becomes its shortest text, so a quantity of 2 reads "2" and 2.5 reads "2.5". Any other
// value goes through toString, which gives an empty string for a missing, null, boolean, array or
// object value.
QString textOf(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// Items whose status says something: neither empty nor "Not Tested".
bool hasResult(const QJsonObject& item) {
    const QString status = item.value(QStringLiteral("status")).toString();
    return !status.isEmpty() && status != QLatin1String("Not Tested");
}

// Looks the key up in the current interface language.
QString text(const char* key) {
    return i18n().t(QLatin1String(key));
}

} // namespace

QString ticketDate(const QString& iso) {
    // A blank or whitespace-only value prints "-" rather than an empty cell.
    if (iso.trimmed().isEmpty()) {
        return QStringLiteral("-");
    }
    // A full timestamp, with or without milliseconds, is read first. Anything that does not parse
    // falls through to a date-only reading.
    QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid()) {
        // A date alone is a calendar day, not a moment: no time zone applies.
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        // Text that is neither a timestamp nor a date is printed as given, so an odd value still
        // shows on the ticket.
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yy")) : iso;
    }
    // A timestamp that carries an offset is shifted to the local zone before formatting, so near
    // midnight the printed day can differ from the stored day.
    return when.toLocalTime().toString(QStringLiteral("dd/MM/yy"));
}

print::Receipt repairTicket(const QJsonObject& repair) {
    const QString id = textOf(repair, "name");
    const QString tracking = textOf(repair, "tracking_id");
    print::Receipt receipt;
    // The ticket reads in the interface language, right to left in Arabic.
    receipt.setDirection(i18n().layoutDirection());
    // The shop knows a repair by its tracking id: the job, the view and the PDF are named so.
    const QString shown = tracking.isEmpty() ? id : tracking;
    // Without a tracking id, both the title and the barcode use the repair id.
    receipt.setDocumentTitle(QStringLiteral("Ticket ") + shown);

    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addCentered(text("repairTicketPrint.title"));
    receipt.addRule();
    receipt.addBarcode(shown);

    receipt.addSection(text("repairTicketPrint.orderDetails"));
    receipt.addRow(text("repairTicketPrint.orderNumber"), shown);
    // The fine-print line appears only when a tracking id exists and differs from the repair id.
    if (shown != id) {
        receipt.addFinePrint(QStringLiteral("ID ") + id); // one short line, never wrapped
    }
    // Both date rows go through ticketDate, so a missing date prints "-".
    receipt.addRow(text("repairTicketPrint.date"), ticketDate(textOf(repair, "booking_date")));
    receipt.addRow(text("repairTicketPrint.expect"),
                   ticketDate(textOf(repair, "estimated_completion")));
    // Stored status and priority codes are shown through their interface labels.
    receipt.addRow(text("repairTicketPrint.status"), labels::status(textOf(repair, "status")));
    receipt.addRow(text("repairTicketPrint.priority"),
                   labels::priority(textOf(repair, "priority")));

    receipt.addSection(text("repairTicketPrint.customer"));
    receipt.addRow(text("repairTicketPrint.name"), textOf(repair, "customer_name"));
    if (const QString phone = textOf(repair, "contact_number"); !phone.isEmpty()) {
        receipt.addRow(text("repairTicketPrint.phone"), phone);
    }
    if (const QString email = textOf(repair, "email"); !email.isEmpty()) {
        receipt.addRow(text("repairTicketPrint.email"), email);
    }

    receipt.addSection(text("repairTicketPrint.device"));
    receipt.addRow(text("repairTicketPrint.brand"), textOf(repair, "brand"));
    receipt.addRow(text("repairTicketPrint.model"), textOf(repair, "device"));
    if (const QString serial = textOf(repair, "serial_number"); !serial.isEmpty()) {
        receipt.addRow(text("repairTicketPrint.serial"), serial);
    }
    // The device password prints whenever the repair has one.
    if (const QString password = textOf(repair, "device_password"); !password.isEmpty()) {
        receipt.addRow(text("repairTicketPrint.password"), password);
    }

    if (const QString notes = textOf(repair, "additional_notes"); !notes.isEmpty()) {
        receipt.addSection(text("repairTicketPrint.notes"));
        receipt.addText(text("repairTicketPrint.customerNotes"));
        receipt.addText(notes);
    }

    // Matching items are collected first, so the heading appears only when at least one item has a
    // result. A list whose items are all "Not Tested" prints no section.
    QList<QJsonObject> results;
    for (const QJsonValue& value : repair.value(QStringLiteral("device_inspection")).toArray()) {
        if (hasResult(value.toObject())) {
            results.append(value.toObject());
        }
    }
    if (!results.isEmpty()) {
        receipt.addSection(text("repairTicketPrint.inspection"));
        for (const QJsonObject& item : results) {
            receipt.addRow(labels::inspectionItemLabel(textOf(item, "item_name")),
                           labels::inspectionStatusLabel(textOf(item, "status")));
        }
    }

    const QJsonArray defects = repair.value(QStringLiteral("defects")).toArray();
    if (!defects.isEmpty()) {
        receipt.addSection(text("repairTicketPrint.defects"));
        for (const QJsonValue& value : defects) {
            const QJsonObject defect = value.toObject();
            // A defect without a title falls back to its "defect" field.
            QString title = textOf(defect, "defect_title");
            if (title.isEmpty()) {
                title = textOf(defect, "defect");
            }
            // A missing price reads as 0 and prints as a formatted zero.
            receipt.addRow(title,
                           money::format(defect.value(QStringLiteral("selling_price")).toDouble()));
        }
    }

    const QJsonArray products = repair.value(QStringLiteral("products")).toArray();
    if (!products.isEmpty()) {
        receipt.addSection(text("repairTicketPrint.products"));
        for (const QJsonValue& value : products) {
            const QJsonObject product = value.toObject();
            // The label joins name and quantity, so item "Screen" with quantity 2 reads "Screen
            // x2". The amount is printed as stored.
            receipt.addRow(textOf(product, "item_name") + QStringLiteral(" x") +
                               textOf(product, "quantity"),
                           money::format(product.value(QStringLiteral("amount")).toDouble()));
        }
    }

    receipt.addRule();
    // A missing grand_total reads as 0.
    receipt.addRow(text("repairTicketPrint.total"),
                   money::format(repair.value(QStringLiteral("grand_total")).toDouble()), true);
    receipt.addRule();
    receipt.addCentered(text("repairTicketPrint.thanks"));
    receipt.addCentered(
        i18n().t(QStringLiteral("repairTicketPrint.tracking"), {{QStringLiteral("id"), tracking}}));
    return receipt;
}

} // namespace kelvaro::repair
