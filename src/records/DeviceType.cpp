/*
 * Holds the fixed list of device types and maps incoming type text onto it. An unknown type is
 * lower-cased and passed through, not rejected.
 */
#include "records/DeviceType.h"

namespace kelvaro {

const QStringList& deviceTypes() {
    // Built on the first call; the returned reference stays valid afterwards.
    static const QStringList types{
        QStringLiteral("smartphone"), QStringLiteral("tablet"),     QStringLiteral("laptop"),
        QStringLiteral("desktop"),    QStringLiteral("smartwatch"), QStringLiteral("console"),
        QStringLiteral("other"),
    };
    return types;
}

QString normalizeDeviceType(const std::optional<QString>& type) {
    if (!type) {
        return {};
    }
    const QString lower = type->toLower();
    if (lower == QLatin1String("gaming console")) {
        return QStringLiteral("console");
    }
    return lower;
}

} // namespace kelvaro
