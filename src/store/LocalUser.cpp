/*
 * Converts local accounts between database rows, JSON and the UserRole enum. A row with an unknown
 * role falls back to Technicien. JSON without a known role or a non-empty string id is refused.
 */
#include "store/LocalUser.h"

#include <QJsonValue>

namespace kelvaro {

// Any value other than Admin maps to "technicien".
QString roleText(UserRole role) {
    return role == UserRole::Admin ? QStringLiteral("admin") : QStringLiteral("technicien");
}

// The match is exact and case-sensitive, so "Admin" or an empty text gives no role.
std::optional<UserRole> roleFromText(const QString& text) {
    if (text == QLatin1String("admin")) {
        return UserRole::Admin;
    }
    if (text == QLatin1String("technicien")) {
        return UserRole::Technicien;
    }
    return std::nullopt;
}

namespace {

std::optional<QString> optionalText(const QVariant& value) {
    // A SQL NULL arrives as a null QVariant and a missing column as an invalid one; both become an
    // empty optional, and anything else becomes its text.
    if (value.isNull() || !value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

LocalUser LocalUser::fromRow(const QVariantMap& row) {
    LocalUser user;
    user.id = row.value(QStringLiteral("id")).toString();
    user.email = row.value(QStringLiteral("email")).toString();
    user.fullName = row.value(QStringLiteral("full_name")).toString();
    // The column's CHECK admits only the two texts.
    user.role =
        roleFromText(row.value(QStringLiteral("role")).toString()).value_or(UserRole::Technicien);
    const QVariant active = row.value(QStringLiteral("is_active"));
    // Only a stored 1 counts as active, so 0, NULL or a missing column give false, unlike
    // fromJson, which defaults to active.
    user.isActive = !active.isNull() && active.toLongLong() == 1;
    user.createdAt = row.value(QStringLiteral("created_at")).toString();
    user.lastLoginAt = optionalText(row.value(QStringLiteral("last_login_at")));
    return user;
}

QJsonObject LocalUser::toJson() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("email"), email},
        {QStringLiteral("fullName"), fullName},
        {QStringLiteral("role"), roleText(role)},
        {QStringLiteral("isActive"), isActive},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("lastLoginAt"),
         lastLoginAt ? QJsonValue(*lastLoginAt) : QJsonValue(QJsonValue::Null)},
    };
}

std::optional<LocalUser> LocalUser::fromJson(const QJsonObject& json) {
    const auto role = roleFromText(json.value(QStringLiteral("role")).toString());
    const QJsonValue id = json.value(QStringLiteral("id"));
    // Email, name and dates may be missing from the JSON, but a user without a known role or a
    // non-empty string id is refused.
    if (!role || !id.isString() || id.toString().isEmpty()) {
        return std::nullopt;
    }
    LocalUser user;
    user.id = id.toString();
    user.email = json.value(QStringLiteral("email")).toString();
    user.fullName = json.value(QStringLiteral("fullName")).toString();
    user.role = *role;
    // A missing or non-boolean isActive counts as active.
    user.isActive = json.value(QStringLiteral("isActive")).toBool(true);
    user.createdAt = json.value(QStringLiteral("createdAt")).toString();
    const QJsonValue last = json.value(QStringLiteral("lastLoginAt"));
    // Any non-string value, null included, leaves lastLoginAt empty.
    if (last.isString()) {
        user.lastLoginAt = last.toString();
    }
    return user;
}

} // namespace kelvaro
