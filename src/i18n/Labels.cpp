/*
 * Turns stored English values (repair statuses, priorities, payment methods, device types,
 * inspection items, categories and results) into texts of the current language through i18n(). It
 * also formats dates in a locale chosen from the displayed language. Apart from the inspection
 * results, a translation falls back to the stored value when the value is unknown or the
 * catalogues lack its key. The locale and the translations are looked up on every call, so a
 * language switch shows at the next call.
 */
#include "i18n/Labels.h"

#include "i18n/I18n.h"

#include <QHash>

namespace kelvaro::labels {

namespace {

// An unknown value is returned unchanged. A known one is translated with the stored value as
// default text, so a key missing from every catalogue shows the English value.
QString lookUp(const QHash<QString, const char*>& keys, const QString& stored) {
    const auto it = keys.constFind(stored);
    return it == keys.constEnd() ? stored : i18n().t(QLatin1String(it.value()), stored);
}

// Figures are written with Western digits in every language, as amounts are, whatever digits
// the locale's data would give.
QString westernDigits(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        // U+0660 to U+0669 (Arabic-Indic) and U+06F0 to U+06F9 (Extended Arabic-Indic) map by
        // offset to ASCII digits: U+0663 becomes 3 and U+06F7 becomes 7. All other characters are
        // left as they are.
        if (u >= 0x0660 && u <= 0x0669) {
            c = QChar(u'0' + (u - 0x0660));
        } else if (u >= 0x06F0 && u <= 0x06F9) {
            c = QChar(u'0' + (u - 0x06F0));
        }
    }
    return text;
}

} // namespace

QString status(const QString& stored) {
    // Matching is exact and case sensitive: "completed" is not found and is shown as stored.
    static const QHash<QString, const char*> keys{
        {QStringLiteral("Pending Review"), "values.status.pendingReview"},
        {QStringLiteral("Waiting for Parts"), "values.status.waitingForParts"},
        {QStringLiteral("In Progress"), "values.status.inProgress"},
        {QStringLiteral("On Hold"), "values.status.onHold"},
        {QStringLiteral("Ready for Pickup"), "values.status.readyForPickup"},
        {QStringLiteral("Completed"), "values.status.completed"},
        {QStringLiteral("Delivered"), "values.status.delivered"},
        {QStringLiteral("Cancelled"), "values.status.cancelled"},
    };
    return lookUp(keys, stored);
}

QString priority(const QString& stored) {
    // Same exact-match rule as the statuses.
    static const QHash<QString, const char*> keys{
        {QStringLiteral("Normal"), "values.priority.normal"},
        {QStringLiteral("High"), "values.priority.high"},
        {QStringLiteral("Urgent"), "values.priority.urgent"},
        {QStringLiteral("Express"), "values.priority.express"},
    };
    return lookUp(keys, stored);
}

QString paymentMethod(const QString& stored) {
    // Keys are the lower-case stored codes, so "Cash" is shown unchanged.
    static const QHash<QString, const char*> keys{
        {QStringLiteral("cash"), "values.method.cash"},
        {QStringLiteral("card"), "values.method.card"},
        {QStringLiteral("split"), "values.method.split"},
        {QStringLiteral("wallet"), "values.method.wallet"},
    };
    return lookUp(keys, stored);
}

QLocale locale() {
    const QString code = i18n().displayLanguage();
    // Chosen by displayLanguage(), so "fr-FR" gets the French locale, and an unsupported language
    // such as "de" gets the British English one.
    if (code == QLatin1String("ar")) {
        // Tunisian Arabic: Arabic month names, Western digits.
        QLocale arabic(QLocale::Arabic, QLocale::Tunisia);
        arabic.setNumberOptions(QLocale::DefaultNumberOptions);
        return arabic;
    }
    if (code == QLatin1String("fr")) {
        return QLocale(QLocale::French, QLocale::Tunisia);
    }
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString date(const QDate& day, QLocale::FormatType format) {
    // An invalid date gives an empty string. The digits are converted after the locale has
    // formatted the text.
    return day.isValid() ? westernDigits(locale().toString(day, format)) : QString();
}

QString dateTime(const QDateTime& moment, QLocale::FormatType format) {
    // The moment is converted to the machine's local time before formatting, so a UTC timestamp
    // shows in local time.
    return moment.isValid() ? westernDigits(locale().toString(moment.toLocalTime(), format))
                            : QString();
}

QString date(const QDate& day, const QString& pattern) {
    return day.isValid() ? westernDigits(locale().toString(day, pattern)) : QString();
}

QString dateTime(const QDateTime& moment, const QString& pattern) {
    return moment.isValid() ? westernDigits(locale().toString(moment.toLocalTime(), pattern))
                            : QString();
}

const QList<DeviceType>& deviceTypes() {
    // Each entry pairs the stored value with its catalogue key.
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
        // Matches either the value, ignoring case, or the key's last segment. " Gaming Console "
        // and "console" both give devices.types.console, with the untrimmed input as default text.
        if (type.value.toLower() == folded || type.key.section(QLatin1Char('.'), -1) == folded) {
            return i18n().t(type.key, value);
        }
    }
    // An unmatched type is shown exactly as given.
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
    // Only the exact English sentence matches, so any reworded check is shown as stored.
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
    // An unknown category, or one whose key no catalogue has, shows the stored name.
    const auto key = keys.constFind(category);
    return key == keys.constEnd()
               ? category
               : i18n().t(QStringLiteral("newRepair.inspection.categories.") + *key, category);
}

QString inspectionStatusLabel(const QString& status) {
    // These lookups pass no default text, so a key missing from every catalogue shows the key
    // itself. Any other status is returned unchanged.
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

} // namespace kelvaro::labels
