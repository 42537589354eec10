#pragma once

#include "db/repositories/LocalUserData.h"
#include "store/LocalUser.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro {

namespace db {
class LocalDatabase;
}

enum class Privilege { ManageCatalog, ManageUsers, ViewReports };

// Local accounts (`users`). Reads are synchronous; writes resolve once the change is durable.
// E-mails are compared after lower-casing the given one, so stored e-mails are lower case.
// Every operation throws (or fails with) DbError when no database is open.
class UserRepository {
public:
    explicit UserRepository(db::LocalDatabase& database);

    QFuture<LocalUser> create(const CreateUserData& data);
    std::optional<LocalUser> findById(const QString& id) const;
    // Inactive users are found too.
    std::optional<LocalUser> findByEmail(const QString& email) const;
    // Only for an active user; the one way to read a hash.
    std::optional<QString> getPasswordHash(const QString& email) const;
    // Newest first.
    QList<LocalUser> findAll() const;
    QList<LocalUser> findActive() const;
    // Empty when the row does not exist. With no field set, nothing is written or saved.
    QFuture<std::optional<LocalUser>> update(const QString& id, const UpdateUserData& data);
    QFuture<void> updateLastLogin(const QString& id);
    // Deletes the row only; true whether or not it existed.
    QFuture<bool> remove(const QString& id);
    qint64 count() const;
    qint64 countActive() const;
    bool hasAnyUser() const;
    bool emailExists(const QString& email, const std::optional<QString>& excludeId = {}) const;

    static bool hasPrivilege(const std::optional<LocalUser>& user, Privilege privilege);

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
