/*
 * Lowercases the type, maps "gaming console" to "console", returns any of the seven known names
 * lowercased ("Laptop" gives "laptop"), and otherwise falls back to "smartphone".
 */
#include "pages/common/DeviceTypeSymbol.h"

namespace kelvaro::pages {

QString deviceTypeSymbol(const QString& deviceType) {
    const QString type = deviceType.toLower();
    if (type == QLatin1String("gaming console")) {
        return QStringLiteral("console");
    }
    for (const char* known :
         {"smartphone", "tablet", "laptop", "desktop", "smartwatch", "console", "other"}) {
        if (type == QLatin1String(known)) {
            return type;
        }
    }
    return QStringLiteral("smartphone");
}

} // namespace kelvaro::pages
