/*
 * Plain input records for creating and changing a local user. A new user's role falls back to
 * UserRole::Technicien when the caller sets none.
 */
#pragma once

#include "store/LocalUser.h"

#include <QString>

#include <optional>

namespace kelvaro {

struct CreateUserData {
    QString email;
    QString passwordHash;
    QString fullName;
    UserRole role = UserRole::Technicien;
};

// Only the fields that are set change.
struct UpdateUserData {
    std::optional<QString> email = std::nullopt;
    std::optional<QString> passwordHash = std::nullopt;
    std::optional<QString> fullName = std::nullopt;
    std::optional<UserRole> role = std::nullopt;
    std::optional<bool> isActive = std::nullopt;
};

} // namespace kelvaro
