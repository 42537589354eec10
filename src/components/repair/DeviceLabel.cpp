/*
 * Turns a repair record into the fields of a device label and lays them out as a small
 * print::Receipt on paper sized from the label. deviceLabelData reads and trims the record's
 * strings; labelPaper derives the margin, type sizes and bar height from the label's height;
 * deviceLabel adds the blocks in order: barcode, name, phone when given, device, then the date and
 * priority on one row.
 */
#include "components/repair/DeviceLabel.h"

#include "components/repair/RepairTicket.h"
#include "i18n/I18n.h"

#include <QStringList>

#include <algorithm>

namespace kelvaro::repair {

namespace {

QString text(const QJsonObject& o, const char* key) {
    const QJsonValue value = o.value(QLatin1String(key));
    // Numbers, null and missing keys all become an empty string rather than being converted.
    return value.isString() ? value.toString().trimmed() : QString();
}

} // namespace

DeviceLabelData deviceLabelData(const QJsonObject& repair) {
    DeviceLabelData data;
    data.trackingId = text(repair, "tracking_id");
    if (data.trackingId.isEmpty()) {
        data.trackingId = text(repair, "name");
    }
    data.customerName = text(repair, "customer_name");
    data.phone = text(repair, "contact_number");
    data.device =
        QStringList{text(repair, "brand"), text(repair, "device")}.join(QLatin1Char(' ')).trimmed();
    data.intakeDate = text(repair, "booking_date");
    data.priority = text(repair, "priority");
    return data;
}

print::Paper labelPaper(const notices::LabelSize& size) {
    print::Paper paper;
    paper.widthMm = size.millimetres.width();
    paper.heightMm = size.millimetres.height();
    // Scaled from the 57 x 32 mm label: the height sets the type and the bars.
    const double scale = std::min(1.0, paper.heightMm / 32.0);
    paper.marginMm = 1.5 * scale;
    paper.bodyPoints = 7.5 * scale;
    paper.titlePoints = 8.5 * scale;
    paper.barcodeTextPoints = 8.5 * scale;
    paper.barHeightMm = 9.0 * paper.heightMm / 32.0;
    paper.barcodeMarginMm = 0.6 * scale;
    return paper;
}

print::Receipt deviceLabel(const DeviceLabelData& data, const notices::LabelSize& size,
                           Qt::LayoutDirection direction) {
    const I18n& tr = i18n();
    print::Receipt label;
    label.setPaper(labelPaper(size));
    label.setDirection(direction);
    label.setDocumentTitle(QStringLiteral("Device Label - ") + data.trackingId);
    label.addBarcode(data.trackingId);
    // The phone on a line of its own: a long name must not push it off the label.
    label.addText(data.customerName);
    if (!data.phone.isEmpty()) {
        label.addText(data.phone);
    }
    // A dash keeps the device's line when neither brand nor model is known.
    label.addText(data.device.isEmpty() ? QStringLiteral("-") : data.device);
    label.addRow(ticketDate(data.intakeDate), tr.t(QStringLiteral("deviceLabel.priority"),
                                                   {{QStringLiteral("priority"), data.priority}}));
    return label;
}

} // namespace kelvaro::repair
