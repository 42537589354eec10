/*
 * Converts a RemoteUser to and from a JSON object. The four backend-specific strings are written
 * only when set, and any missing field reads back as empty.
 */
#include "store/RemoteUser.h"

#include <QJsonArray>

namespace kelvaro {

QJsonObject RemoteUser::toJson() const {
    QJsonObject o{{QStringLiteral("user"), user},
                  {QStringLiteral("full_name"), full_name},
                  {QStringLiteral("roles"), QJsonArray::fromStringList(roles)}};
    // Empty strings are left out, and fromJson reads an absent key as an empty string, so a round
    // trip still gives an equal value.
    const auto optional = [&o](const char* key, const QString& value) {
        if (!value.isEmpty()) {
            o.insert(QLatin1String(key), value);
        }
    };
    optional("firstName", firstName);
    optional("lastName", lastName);
    optional("whatsappNumber", whatsappNumber);
    optional("user_image", user_image);
    return o;
}

RemoteUser RemoteUser::fromJson(const QJsonObject& o) {
    RemoteUser u;
    u.user = o.value(QLatin1String("user")).toString();
    u.full_name = o.value(QLatin1String("full_name")).toString();
    u.firstName = o.value(QLatin1String("firstName")).toString();
    u.lastName = o.value(QLatin1String("lastName")).toString();
    u.whatsappNumber = o.value(QLatin1String("whatsappNumber")).toString();
    u.user_image = o.value(QLatin1String("user_image")).toString();
    // Entries of "roles" that are not strings are skipped, and a missing or non-array "roles"
    // gives an empty list.
    for (const QJsonValue& r : o.value(QLatin1String("roles")).toArray()) {
        if (r.isString()) {
            u.roles << r.toString();
        }
    }
    return u;
}

} // namespace kelvaro
