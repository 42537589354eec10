/*
 * Builds display names for device entries, preferring the model name from the entry's device
 * record and falling back to the brand; entryLabel adds a numbered fallback while
 * completeEntryLabel may return empty.
 */
#include "pages/intake/IntakeTexts.h"

#include "i18n/I18n.h"
#include "store/RepairStore.h"

namespace kelvaro::pages::intake {

QString entryLabel(const DeviceEntry& entry, int position) {
    if (entry.device) {
        if (const QString name = deviceModelName(*entry.device); !name.isEmpty()) {
            return name;
        }
    }
    if (!entry.brand.isEmpty()) {
        return entry.brand;
    }
    // Example: no model name and no brand at position 2 gives the translated device word followed
    // by " 2".
    return i18n().t(QStringLiteral("newRepair.device.device")) + QLatin1Char(' ') +
           QString::number(position);
}

QString completeEntryLabel(const DeviceEntry& entry) {
    const QString name = entry.device ? deviceModelName(*entry.device) : QString();
    return name.isEmpty() ? entry.brand : name;
}

} // namespace kelvaro::pages::intake
