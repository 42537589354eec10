#pragma once

#include "components/print/Receipt.h"
#include "notices/NoticeSettings.h"

#include <QJsonObject>
#include <QString>

// The label stuck on a device taken in, so that it is never mixed up on the bench: the
// tracking id's CODE128 and text, the customer's name and phone, the device, the intake date
// and the priority, on a small label roll (57 x 32 mm by default).
namespace kelvaro::repair {

struct DeviceLabelData {
    QString trackingId; // the repair id when the repair has none
    QString customerName;
    QString phone;
    QString device;     // "<brand> <model>"
    QString intakeDate; // a stored time (ISO 8601) or date
    QString priority;
};

// From a repair order (hooks/RepairOrderForm.h).
DeviceLabelData deviceLabelData(const QJsonObject& repair);

// The paper of a label size: its type and barcode sized so that the content fits.
print::Paper labelPaper(const notices::LabelSize& size);

// The label in the current language and `direction` (right to left in Arabic); every value
// prints as plain text, each on one line.
print::Receipt deviceLabel(const DeviceLabelData& data, const notices::LabelSize& size,
                           Qt::LayoutDirection direction);

} // namespace kelvaro::repair
