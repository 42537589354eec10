#pragma once

#include <QDateTime>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace kelvaro {

namespace db {
class LocalDatabase;
}

// One row of `local_sessions`.
struct LocalSession {
    QString id;
    QString userId;
    QString expiresAt;
};

// One row of `marketplace_sessions`.
struct MarketplaceSession {
    QString id;
    QString userId;
    QString lastActivityAt;
};

// Local login sessions and the (unused by the running program) marketplace session records.
// A user has at most one local session. Writes resolve once the change is durable.
class SessionRepository {
public:
    static constexpr qint64 LocalSessionLengthMs = 7LL * 24 * 60 * 60 * 1000;
    static constexpr qint64 MarketplaceSessionTimeoutMs = 30LL * 60 * 1000;

    using Clock = std::function<QDateTime()>;

    // `clock` gives the current time (tests move it).
    explicit SessionRepository(db::LocalDatabase& database, Clock clock = {});

    // Replaces the user's sessions with a new one lasting seven days.
    QFuture<LocalSession> createLocalSession(const QString& userId);
    std::optional<LocalSession> findLocalSessionById(const QString& sessionId) const;
    std::optional<LocalSession> findLocalSessionByUserId(const QString& userId) const;
    // An expiry that cannot be read as a time counts as expired.
    bool isLocalSessionValid(const QString& sessionId) const;
    QFuture<void> deleteLocalSession(const QString& sessionId);
    QFuture<void> deleteUserLocalSessions(const QString& userId);
    // Compares expiries as instants, whatever their text form; unreadable ones go too.
    QFuture<void> cleanupExpiredLocalSessions();

    QFuture<MarketplaceSession> createMarketplaceSession(const QString& userId);
    std::optional<MarketplaceSession> findMarketplaceSessionByUserId(const QString& userId) const;
    bool isMarketplaceSessionValid(const QString& userId) const;
    qint64 getMarketplaceSessionRemainingTime(const QString& userId) const;
    QFuture<void> updateMarketplaceActivity(const QString& userId);
    QFuture<void> deleteMarketplaceSession(const QString& userId);
    QFuture<void> cleanupExpiredMarketplaceSessions();

    // Reads both the program's ISO 8601 form and the engine's "YYYY-MM-DD HH:MM:SS" (UTC);
    // invalid when it is neither.
    static QDateTime parseTimestamp(const QString& text);

private:
    QDateTime now() const;

    db::LocalDatabase& m_database;
    Clock m_clock;
};

} // namespace kelvaro
