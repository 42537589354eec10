#include "components/repair/RepairTicket.h"

#include "i18n/Money.h"

#include <QDateTime>
#include <QJsonArray>

namespace kelvaro::repair {

namespace {

QString textOf(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? QString::number(value.toDouble()) : value.toString();
}

// Items whose status says something: neither empty nor "Not Tested".
bool hasResult(const QJsonObject& item) {
    const QString status = item.value(QStringLiteral("status")).toString();
    return !status.isEmpty() && status != QLatin1String("Not Tested");
}

} // namespace

QString ticketDate(const QString& iso) {
    if (iso.trimmed().isEmpty()) {
        return QStringLiteral("-");
    }
    QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid()) {
        // A date alone is a calendar day, not a moment: no time zone applies.
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yy")) : iso;
    }
    return when.toLocalTime().toString(QStringLiteral("dd/MM/yy"));
}

print::Receipt repairTicket(const QJsonObject& repair) {
    const QString id = textOf(repair, "name");
    const QString tracking = textOf(repair, "tracking_id");
    print::Receipt receipt;
    // The ticket's texts are fixed English ones, so it reads left to right in every language.
    receipt.setDirection(Qt::LeftToRight);
    // The shop knows a repair by its tracking id: the job, the view and the PDF are named so.
    const QString shown = tracking.isEmpty() ? id : tracking;
    receipt.setDocumentTitle(QStringLiteral("Ticket ") + shown);

    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addCentered(QStringLiteral("Repair Service Ticket"));
    receipt.addRule();
    receipt.addBarcode(shown);

    receipt.addSection(QStringLiteral("Order Details"));
    receipt.addRow(QStringLiteral("Order #:"), shown);
    if (shown != id) {
        receipt.addFinePrint(QStringLiteral("ID ") + id); // one short line, never wrapped
    }
    receipt.addRow(QStringLiteral("Date:"), ticketDate(textOf(repair, "booking_date")));
    receipt.addRow(QStringLiteral("Expect:"), ticketDate(textOf(repair, "estimated_completion")));
    receipt.addRow(QStringLiteral("Status:"), textOf(repair, "status"));
    receipt.addRow(QStringLiteral("Priority:"), textOf(repair, "priority"));

    receipt.addSection(QStringLiteral("Customer"));
    receipt.addRow(QStringLiteral("Name:"), textOf(repair, "customer_name"));
    if (const QString phone = textOf(repair, "contact_number"); !phone.isEmpty()) {
        receipt.addRow(QStringLiteral("Phone:"), phone);
    }
    if (const QString email = textOf(repair, "email"); !email.isEmpty()) {
        receipt.addRow(QStringLiteral("Email:"), email);
    }

    receipt.addSection(QStringLiteral("Device"));
    receipt.addRow(QStringLiteral("Brand:"), textOf(repair, "brand"));
    receipt.addRow(QStringLiteral("Model:"), textOf(repair, "device"));
    if (const QString serial = textOf(repair, "serial_number"); !serial.isEmpty()) {
        receipt.addRow(QStringLiteral("S/N:"), serial);
    }
    if (const QString password = textOf(repair, "device_password"); !password.isEmpty()) {
        receipt.addRow(QStringLiteral("Password:"), password);
    }

    if (const QString notes = textOf(repair, "additional_notes"); !notes.isEmpty()) {
        receipt.addSection(QStringLiteral("Notes"));
        receipt.addText(QStringLiteral("Customer Notes:"));
        receipt.addText(notes);
    }

    QList<QJsonObject> results;
    for (const QJsonValue& value : repair.value(QStringLiteral("device_inspection")).toArray()) {
        if (hasResult(value.toObject())) {
            results.append(value.toObject());
        }
    }
    if (!results.isEmpty()) {
        receipt.addSection(QStringLiteral("Inspection Results"));
        for (const QJsonObject& item : results) {
            receipt.addRow(textOf(item, "item_name"), textOf(item, "status"));
        }
    }

    const QJsonArray defects = repair.value(QStringLiteral("defects")).toArray();
    if (!defects.isEmpty()) {
        receipt.addSection(QStringLiteral("Services / Defects"));
        for (const QJsonValue& value : defects) {
            const QJsonObject defect = value.toObject();
            QString title = textOf(defect, "defect_title");
            if (title.isEmpty()) {
                title = textOf(defect, "defect");
            }
            receipt.addRow(title,
                           money::format(defect.value(QStringLiteral("selling_price")).toDouble()));
        }
    }

    const QJsonArray products = repair.value(QStringLiteral("products")).toArray();
    if (!products.isEmpty()) {
        receipt.addSection(QStringLiteral("Pieces / Produits"));
        for (const QJsonValue& value : products) {
            const QJsonObject product = value.toObject();
            receipt.addRow(textOf(product, "item_name") + QStringLiteral(" x") +
                               textOf(product, "quantity"),
                           money::format(product.value(QStringLiteral("amount")).toDouble()));
        }
    }

    receipt.addRule();
    receipt.addRow(QStringLiteral("TOTAL"),
                   money::format(repair.value(QStringLiteral("grand_total")).toDouble()), true);
    receipt.addRule();
    receipt.addCentered(QStringLiteral("Thank you for choosing Kelvaro!"));
    receipt.addCentered(QStringLiteral("Tracking: ") + tracking);
    return receipt;
}

} // namespace kelvaro::repair
