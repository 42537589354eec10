#include "pages/intake/IntakeTexts.h"

#include "i18n/I18n.h"
#include "store/RepairStore.h"

#include <QHash>

namespace kelvaro::pages::intake {

const QList<DeviceType>& deviceTypes() {
    static const QList<DeviceType> types{
        {QStringLiteral("Smartphone"), QStringLiteral("devices.types.smartphone")},
        {QStringLiteral("Tablet"), QStringLiteral("devices.types.tablet")},
        {QStringLiteral("Laptop"), QStringLiteral("devices.types.laptop")},
        {QStringLiteral("Desktop"), QStringLiteral("devices.types.desktop")},
        {QStringLiteral("Smartwatch"), QStringLiteral("devices.types.smartwatch")},
        {QStringLiteral("Gaming Console"), QStringLiteral("devices.types.console")},
        {QStringLiteral("Other"), QStringLiteral("devices.types.other")},
    };
    return types;
}

QString deviceTypeLabel(const QString& value) {
    // The local catalogue writes types in lower case ("console" for "Gaming Console").
    const QString folded = value.trimmed().toLower();
    for (const DeviceType& type : deviceTypes()) {
        if (type.value.toLower() == folded || type.key.section(QLatin1Char('.'), -1) == folded) {
            return i18n().t(type.key, value);
        }
    }
    return value;
}

QString inspectionItemLabel(const QString& name) {
    // The 20 built-in smartphone checks, in their list order.
    static const QHash<QString, QString> keys{
        {QStringLiteral("Screen displays properly (no dead pixels, lines, or discoloration)"),
         QStringLiteral("screenDisplay")},
        {QStringLiteral("Touch screen responds accurately across all areas"),
         QStringLiteral("touchScreen")},
        {QStringLiteral("Screen brightness adjusts properly"), QStringLiteral("screenBrightness")},
        {QStringLiteral("No cracks or scratches on screen"), QStringLiteral("noCracks")},
        {QStringLiteral("Earpiece speaker works"), QStringLiteral("earpiece")},
        {QStringLiteral("Loudspeaker works"), QStringLiteral("loudspeaker")},
        {QStringLiteral("Microphone records clearly"), QStringLiteral("microphone")},
        {QStringLiteral("WiFi connects and functions"), QStringLiteral("wifi")},
        {QStringLiteral("Bluetooth pairs and connects"), QStringLiteral("bluetooth")},
        {QStringLiteral("Cellular signal reception"), QStringLiteral("cellular")},
        {QStringLiteral("Battery charges properly"), QStringLiteral("batteryCharges")},
        {QStringLiteral("Battery holds charge"), QStringLiteral("batteryHolds")},
        {QStringLiteral("Front camera captures images"), QStringLiteral("frontCamera")},
        {QStringLiteral("Rear camera captures images"), QStringLiteral("rearCamera")},
        {QStringLiteral("Camera flash works"), QStringLiteral("cameraFlash")},
        {QStringLiteral("Power button functions"), QStringLiteral("powerButton")},
        {QStringLiteral("Volume buttons function"), QStringLiteral("volumeButtons")},
        {QStringLiteral("Charging port works"), QStringLiteral("chargingPort")},
        {QStringLiteral("No physical damage to body"), QStringLiteral("noPhysicalDamage")},
        {QStringLiteral("No water damage indicators triggered"), QStringLiteral("noWaterDamage")},
    };
    const auto key = keys.constFind(name);
    return key == keys.constEnd()
               ? name
               : i18n().t(QStringLiteral("newRepair.inspection.items.") + *key, name);
}

QString inspectionCategoryLabel(const QString& category) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("Display"), QStringLiteral("display")},
        {QStringLiteral("Audio"), QStringLiteral("audio")},
        {QStringLiteral("Connectivity"), QStringLiteral("connectivity")},
        {QStringLiteral("Battery"), QStringLiteral("battery")},
        {QStringLiteral("Camera"), QStringLiteral("camera")},
        {QStringLiteral("Buttons & Ports"), QStringLiteral("buttons")},
        {QStringLiteral("Physical Condition"), QStringLiteral("physical")},
    };
    const auto key = keys.constFind(category);
    return key == keys.constEnd()
               ? category
               : i18n().t(QStringLiteral("newRepair.inspection.categories.") + *key, category);
}

QString inspectionStatusLabel(const QString& status) {
    if (status == QLatin1String("Pass")) {
        return i18n().t(QStringLiteral("newRepair.inspection.pass"));
    }
    if (status == QLatin1String("Fail")) {
        return i18n().t(QStringLiteral("newRepair.inspection.fail"));
    }
    if (status == QLatin1String("N/A")) {
        return i18n().t(QStringLiteral("newRepair.inspection.na"));
    }
    if (status == QLatin1String("Not Tested")) {
        return i18n().t(QStringLiteral("newRepair.inspection.notTested"));
    }
    return status;
}

QString entryLabel(const DeviceEntry& entry, int position) {
    if (entry.device) {
        if (const QString name = deviceModelName(*entry.device); !name.isEmpty()) {
            return name;
        }
    }
    if (!entry.brand.isEmpty()) {
        return entry.brand;
    }
    return i18n().t(QStringLiteral("newRepair.device.device")) + QLatin1Char(' ') +
           QString::number(position);
}

QString completeEntryLabel(const DeviceEntry& entry) {
    const QString name = entry.device ? deviceModelName(*entry.device) : QString();
    return name.isEmpty() ? entry.brand : name;
}

} // namespace kelvaro::pages::intake
