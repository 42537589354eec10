#pragma once

#include <QList>
#include <QString>

namespace kelvaro {
struct DeviceEntry;
}

// Texts the intake screens and its ticket share: device types, checklist names and amounts.
namespace kelvaro::pages::intake {

struct DeviceType {
    QString value; // stored with the repair: "Gaming Console"
    QString key;   // its label: "devices.types.console"
};
const QList<DeviceType>& deviceTypes();
QString deviceTypeLabel(const QString& value);

// A built-in checklist item or category in the current language; other names as they are.
QString inspectionItemLabel(const QString& name);
QString inspectionCategoryLabel(const QString& category);
// "Pass" / "Fail" / "N/A" in the current language.
QString inspectionStatusLabel(const QString& status);

// An entry's label on its tab and in summaries: the model's name, else its brand, else
// "Device <position>" (from 1).
QString entryLabel(const DeviceEntry& entry, int position);
// The model's name, else the brand (tabs of complete entries).
QString completeEntryLabel(const DeviceEntry& entry);

} // namespace kelvaro::pages::intake
