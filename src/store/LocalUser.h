#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// The two local roles, stored as the texts "admin" and "technicien".
enum class UserRole { Admin, Technicien };

QString roleText(UserRole role);
std::optional<UserRole> roleFromText(const QString& text);

// A local account as screens see it; the password hash is never part of it.
struct LocalUser {
    QString id;
    QString email;
    QString fullName;
    UserRole role = UserRole::Technicien;
    bool isActive = true;
    QString createdAt;
    std::optional<QString> lastLoginAt;

    bool isAdmin() const { return role == UserRole::Admin; }

    // A row of `users` (columns id, email, full_name, role, is_active, created_at,
    // last_login_at).
    static LocalUser fromRow(const QVariantMap& row);
    QJsonObject toJson() const;
    // Empty when `json` lacks a field or holds an unknown role.
    static std::optional<LocalUser> fromJson(const QJsonObject& json);

    friend bool operator==(const LocalUser&, const LocalUser&) = default;
};

} // namespace kelvaro
