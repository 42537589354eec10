/*
 * Reads and writes local user accounts in the users table. Reads run synchronously on the open
 * database; writes go through repository::write and return futures. The shared column list leaves
 * out password_hash, so LocalUser values built by LocalUser::fromRow carry no hash; only
 * getPasswordHash reads it. E-mail parameters are lower-cased in lookups and in update, and roles
 * are stored through roleText. update builds its SET clause from whichever optional fields are
 * present.
 */
#include "db/repositories/UserRepository.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/SqlValue.h"
#include "utils/Identifiers.h"

namespace kelvaro {

namespace {

// Used by every SELECT of full rows; password_hash is not in the list.
const QString UserColumns =
    QStringLiteral("id, email, full_name, role, is_active, created_at, last_login_at");

// Keeps the row order, so the ORDER BY of the query is preserved.
QList<LocalUser> toUsers(const QList<QVariantMap>& rows) {
    QList<LocalUser> users;
    users.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        users.append(LocalUser::fromRow(row));
    }
    return users;
}

} // namespace

UserRepository::UserRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<LocalUser> UserRepository::create(const CreateUserData& data) {
    return repository::write(m_database, [&](db::Database&) {
        LocalUser user;
        user.id = newId();
        user.email = data.email;
        user.fullName = data.fullName;
        user.role = data.role;
        // New accounts start active. The SQL writes is_active as a literal 1 rather than binding
        // user.isActive.
        user.isActive = true;
        user.createdAt = isoTimestamp();
        m_database.getDatabase().run(
            QStringLiteral("INSERT INTO users (id, email, password_hash, full_name, role, "
                           "is_active, created_at) VALUES (?, ?, ?, ?, ?, 1, ?)"),
            {user.id, user.email, data.passwordHash, user.fullName, roleText(user.role),
             user.createdAt});
        // The returned user is built from the inputs without reading the row back.
        return user;
    });
}

std::optional<LocalUser> UserRepository::findById(const QString& id) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT ") + UserColumns + QStringLiteral(" FROM users WHERE id = ?"), {id});
    return row ? std::optional(LocalUser::fromRow(*row)) : std::nullopt;
}

std::optional<LocalUser> UserRepository::findByEmail(const QString& email) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT ") + UserColumns + QStringLiteral(" FROM users WHERE email = ?"),
        {email.toLower()});
    return row ? std::optional(LocalUser::fromRow(*row)) : std::nullopt;
}

std::optional<QString> UserRepository::getPasswordHash(const QString& email) const {
    const QVariant hash = m_database.getDatabase().scalar(
        QStringLiteral("SELECT password_hash FROM users WHERE email = ? AND is_active = 1"),
        {email.toLower()});
    // Both an invalid result and a NULL column value map to nullopt. This covers an unknown
    // e-mail, an inactive user and a missing hash.
    if (!hash.isValid() || hash.isNull()) {
        return std::nullopt;
    }
    return hash.toString();
}

QList<LocalUser> UserRepository::findAll() const {
    return toUsers(
        m_database.getDatabase().select(QStringLiteral("SELECT ") + UserColumns +
                                        QStringLiteral(" FROM users ORDER BY created_at DESC")));
}

QList<LocalUser> UserRepository::findActive() const {
    return toUsers(m_database.getDatabase().select(
        QStringLiteral("SELECT ") + UserColumns +
        QStringLiteral(" FROM users WHERE is_active = 1 ORDER BY created_at DESC")));
}

QFuture<std::optional<LocalUser>> UserRepository::update(const QString& id,
                                                         const UpdateUserData& data) {
    // Each present field appends one "col = ?" and its parameter in the same order, so
    // placeholders and values line up; the id goes last for the WHERE clause. For example, email
    // plus isActive=false gives "UPDATE users SET email = ?, is_active = ? WHERE id = ?" with the
    // parameters (lower-cased email, 0, id).
    QStringList assignments;
    QVariantList params;
    if (data.email) {
        assignments << QStringLiteral("email = ?");
        params << data.email->toLower();
    }
    if (data.passwordHash) {
        assignments << QStringLiteral("password_hash = ?");
        params << *data.passwordHash;
    }
    if (data.fullName) {
        assignments << QStringLiteral("full_name = ?");
        params << *data.fullName;
    }
    if (data.role) {
        assignments << QStringLiteral("role = ?");
        params << roleText(*data.role);
    }
    if (data.isActive) {
        assignments << QStringLiteral("is_active = ?");
        params << (*data.isActive ? 1 : 0);
    }
    if (assignments.isEmpty()) {
        // With nothing to set, no statement runs and no durable save happens; the current row is
        // returned through readNow instead.
        return repository::readNow([&] { return findById(id); });
    }
    params << id;
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(QStringLiteral("UPDATE users SET ") +
                                         assignments.join(QStringLiteral(", ")) +
                                         QStringLiteral(" WHERE id = ?"),
                                     params);
        // Reads the row back after the update, so the result shows the stored values and is empty
        // when no row has this id.
        return findById(id);
    });
}

QFuture<void> UserRepository::updateLastLogin(const QString& id) {
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(
            QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"),
            {isoTimestamp(), id});
    });
}

QFuture<bool> UserRepository::remove(const QString& id) {
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(QStringLiteral("DELETE FROM users WHERE id = ?"), {id});
        // Always true; the DELETE's affected-row count is not examined.
        return true;
    });
}

qint64 UserRepository::count() const {
    return m_database.getDatabase()
        .scalar(QStringLiteral("SELECT count(*) FROM users"))
        .toLongLong();
}

qint64 UserRepository::countActive() const {
    return m_database.getDatabase()
        .scalar(QStringLiteral("SELECT count(*) FROM users WHERE is_active = 1"))
        .toLongLong();
}

bool UserRepository::hasAnyUser() const {
    // Counts every user, active or not.
    return count() > 0;
}

bool UserRepository::emailExists(const QString& email,
                                 const std::optional<QString>& excludeId) const {
    db::Database& database = m_database.getDatabase();
    const QVariant found =
        excludeId
            ? database.scalar(QStringLiteral("SELECT 1 FROM users WHERE email = ? AND id != ?"),
                              {email.toLower(), *excludeId})
            : database.scalar(QStringLiteral("SELECT 1 FROM users WHERE email = ?"),
                              {email.toLower()});
    // SELECT 1 yields a valid value only when a row matches. excludeId lets an edit of one user
    // ignore that user's own address.
    return found.isValid();
}

bool UserRepository::hasPrivilege(const std::optional<LocalUser>& user, Privilege privilege) {
    // The privilege argument is ignored, so the result depends only on the user being present and
    // an administrator.
    Q_UNUSED(privilege);
    // Every privilege belongs to administrators, and only to them.
    return user && user->role == UserRole::Admin;
}

} // namespace kelvaro
