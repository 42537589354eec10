/*
 * Stores local login sessions and marketplace activity records in two tables, reading them
 * synchronously and writing through repository::write, which returns a future. Every time check
 * goes through now(), which reads the injected clock and converts it to UTC, and through
 * parseTimestamp, which accepts both ISO text and the engine's plain "YYYY-MM-DD HH:MM:SS" form. A
 * local session gets a fixed expiry when it is created. A marketplace session instead carries its
 * last activity time and is judged against a thirty-minute window counted from it. Creating either
 * kind first deletes the user's existing rows in that table, so after a create the user has
 * exactly that one row.
 */
#include "db/repositories/SessionRepository.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/Transaction.h"
#include "utils/Identifiers.h"

#include <QTimeZone>

#include <algorithm>

namespace kelvaro {

namespace {

// Maps a selected row to the struct in the order id, user id, expiry; a missing column becomes an
// empty string.
LocalSession localSessionFromRow(const QVariantMap& row) {
    return {row.value(QStringLiteral("id")).toString(),
            row.value(QStringLiteral("user_id")).toString(),
            row.value(QStringLiteral("expires_at")).toString()};
}

// Same mapping for marketplace rows, with last_activity_at as the third field.
MarketplaceSession marketplaceSessionFromRow(const QVariantMap& row) {
    return {row.value(QStringLiteral("id")).toString(),
            row.value(QStringLiteral("user_id")).toString(),
            row.value(QStringLiteral("last_activity_at")).toString()};
}

} // namespace

// An empty Clock falls back to the system's current UTC time, so now() can call m_clock without
// checking it first.
SessionRepository::SessionRepository(db::LocalDatabase& database, Clock clock)
    : m_database(database)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc)) {}

QDateTime SessionRepository::now() const {
    // Normalises whatever the clock returns to UTC, so stored times and the times they are
    // compared against are expressed in the same zone.
    return m_clock().toUTC();
}

QDateTime SessionRepository::parseTimestamp(const QString& text) {
    // The ISO form is tried first: text with a 'T' separator, optional milliseconds and an
    // optional offset.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (parsed.isValid()) {
            // The engine's datetime('now') is UTC without saying so.
            parsed.setTimeZone(QTimeZone::utc());
        }
    } else if (parsed.timeSpec() == Qt::LocalTime) {
        // ISO text without an offset or 'Z' parses as local time; setTimeZone keeps the clock
        // fields and re-tags them as UTC rather than converting them.
        parsed.setTimeZone(QTimeZone::utc());
    }
    // Returns an invalid QDateTime when neither format matches; callers treat that as expired or
    // as zero time remaining.
    return parsed;
}

QFuture<LocalSession> SessionRepository::createLocalSession(const QString& userId) {
    // The expiry is fixed at creation as now plus LocalSessionLengthMs, which is 604,800,000 ms
    // (seven days). No method here extends it later.
    return repository::write(m_database, [&](db::Database&) {
        db::Database& database = m_database.getDatabase();
        const LocalSession session{newId(), userId,
                                   isoTimestamp(now().addMSecs(LocalSessionLengthMs))};
        // Deleting first keeps at most one row per user. Both statements run inside one
        // transaction, which is committed only after the insert.
        db::Transaction transaction(database);
        database.run(QStringLiteral("DELETE FROM local_sessions WHERE user_id = ?"), {userId});
        database.run(
            QStringLiteral("INSERT INTO local_sessions (id, user_id, expires_at) VALUES (?, ?, ?)"),
            {session.id, session.userId, session.expiresAt});
        transaction.commit();
        return session;
    });
}

std::optional<LocalSession>
SessionRepository::findLocalSessionById(const QString& sessionId) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT id, user_id, expires_at FROM local_sessions WHERE id = ?"),
        {sessionId});
    return row ? std::optional(localSessionFromRow(*row)) : std::nullopt;
}

std::optional<LocalSession>
SessionRepository::findLocalSessionByUserId(const QString& userId) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT id, user_id, expires_at FROM local_sessions WHERE user_id = ?"),
        {userId});
    return row ? std::optional(localSessionFromRow(*row)) : std::nullopt;
}

bool SessionRepository::isLocalSessionValid(const QString& sessionId) const {
    const auto session = findLocalSessionById(sessionId);
    if (!session) {
        return false;
    }
    // An unknown id gives false. An expiry equal to now also counts as expired, because the test
    // is strictly greater than.
    const QDateTime expiry = parseTimestamp(session->expiresAt);
    return expiry.isValid() && expiry > now();
}

QFuture<void> SessionRepository::deleteLocalSession(const QString& sessionId) {
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(QStringLiteral("DELETE FROM local_sessions WHERE id = ?"),
                                     {sessionId});
    });
}

QFuture<void> SessionRepository::deleteUserLocalSessions(const QString& userId) {
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(QStringLiteral("DELETE FROM local_sessions WHERE user_id = ?"),
                                     {userId});
    });
}

// Every row is read and judged in C++ rather than in SQL. Stored expiries may be in either text
// form, and text order does not follow time order across the two forms.
QFuture<void> SessionRepository::cleanupExpiredLocalSessions() {
    return repository::write(m_database, [&](db::Database&) {
        db::Database& database = m_database.getDatabase();
        const QDateTime current = now();
        const auto rows =
            database.select(QStringLiteral("SELECT id, expires_at FROM local_sessions"));
        // The transaction opens after the select, so all the deletes are committed together at the
        // end.
        db::Transaction transaction(database);
        for (const QVariantMap& row : rows) {
            const QDateTime expiry =
                parseTimestamp(row.value(QStringLiteral("expires_at")).toString());
            // An expiry exactly equal to current is kept here, although isLocalSessionValid
            // already reports such a session as invalid.
            if (!expiry.isValid() || expiry < current) {
                database.run(QStringLiteral("DELETE FROM local_sessions WHERE id = ?"),
                             {row.value(QStringLiteral("id"))});
            }
        }
        transaction.commit();
    });
}

QFuture<MarketplaceSession> SessionRepository::createMarketplaceSession(const QString& userId) {
    return repository::write(m_database, [&](db::Database&) {
        db::Database& database = m_database.getDatabase();
        // lastActivityAt starts at the creation time, so a fresh session has the full 1,800,000 ms
        // (thirty minutes) remaining.
        const MarketplaceSession session{newId(), userId, isoTimestamp(now())};
        db::Transaction transaction(database);
        database.run(QStringLiteral("DELETE FROM marketplace_sessions WHERE user_id = ?"),
                     {userId});
        database.run(QStringLiteral("INSERT INTO marketplace_sessions (id, user_id, "
                                    "last_activity_at) VALUES (?, ?, ?)"),
                     {session.id, session.userId, session.lastActivityAt});
        transaction.commit();
        return session;
    });
}

std::optional<MarketplaceSession>
SessionRepository::findMarketplaceSessionByUserId(const QString& userId) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral(
            "SELECT id, user_id, last_activity_at FROM marketplace_sessions WHERE user_id = ?"),
        {userId});
    return row ? std::optional(marketplaceSessionFromRow(*row)) : std::nullopt;
}

qint64 SessionRepository::getMarketplaceSessionRemainingTime(const QString& userId) const {
    const auto session = findMarketplaceSessionByUserId(userId);
    if (!session) {
        return 0;
    }
    const QDateTime last = parseTimestamp(session->lastActivityAt);
    if (!last.isValid()) {
        return 0;
    }
    // The remaining time is the timeout minus the elapsed time, clamped at zero. With the last
    // activity 10 minutes ago: 1,800,000 - 600,000 = 1,200,000 ms. At 45 minutes ago the result is
    // negative and clamps to 0. A lastActivityAt in the future yields more than the full timeout.
    return std::max<qint64>(0, MarketplaceSessionTimeoutMs - last.msecsTo(now()));
}

bool SessionRepository::isMarketplaceSessionValid(const QString& userId) const {
    // Valid only with at least 1 ms remaining, so a missing row or an unreadable time counts as
    // invalid.
    return getMarketplaceSessionRemainingTime(userId) > 0;
}

QFuture<void> SessionRepository::updateMarketplaceActivity(const QString& userId) {
    // Touching activity restarts the window. If the user has no row, the UPDATE matches nothing
    // and no session is created.
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(
            QStringLiteral(
                "UPDATE marketplace_sessions SET last_activity_at = ? WHERE user_id = ?"),
            {isoTimestamp(now()), userId});
    });
}

QFuture<void> SessionRepository::deleteMarketplaceSession(const QString& userId) {
    return repository::write(m_database, [&](db::Database&) {
        m_database.getDatabase().run(
            QStringLiteral("DELETE FROM marketplace_sessions WHERE user_id = ?"), {userId});
    });
}

QFuture<void> SessionRepository::cleanupExpiredMarketplaceSessions() {
    return repository::write(m_database, [&](db::Database&) {
        // The cutoff is formatted the same way as new activity times, and SQL compares it as text
        // against the stored last_activity_at strings.
        const QString cutoff = isoTimestamp(now().addMSecs(-MarketplaceSessionTimeoutMs));
        m_database.getDatabase().run(
            QStringLiteral("DELETE FROM marketplace_sessions WHERE last_activity_at < ?"),
            {cutoff});
    });
}

} // namespace kelvaro
