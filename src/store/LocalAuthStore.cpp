/*
 * Serialises the local auth state to JSON and back. It also keeps that state in a persisted store
 * whose marketplace session expires a fixed time after its last recorded activity, measured with
 * the store's clock.
 */
#include "store/LocalAuthStore.h"

#include <QDateTime>
#include <QJsonValue>

#include <algorithm>

namespace kelvaro {

// Absent optionals are written as JSON null, so every key appears in the output.
QJsonObject LocalAuthState::toJson() const {
    return {
        {QStringLiteral("localUser"), localUser ? QJsonValue(localUser->toJson()) : QJsonValue()},
        {QStringLiteral("isLocallyAuthenticated"), isLocallyAuthenticated},
        {QStringLiteral("localSessionId"),
         localSessionId ? QJsonValue(*localSessionId) : QJsonValue()},
        {QStringLiteral("marketplaceLastActivity"),
         marketplaceLastActivity ? QJsonValue(*marketplaceLastActivity) : QJsonValue()},
    };
}

// Reads leniently: a field of the wrong type keeps its default, and a localUser object that
// LocalUser::fromJson rejects leaves localUser empty.
LocalAuthState LocalAuthState::fromJson(const QJsonObject& json) {
    LocalAuthState state;
    const QJsonValue user = json.value(QStringLiteral("localUser"));
    if (user.isObject()) {
        state.localUser = LocalUser::fromJson(user.toObject());
    }
    state.isLocallyAuthenticated = json.value(QStringLiteral("isLocallyAuthenticated")).toBool();
    const QJsonValue session = json.value(QStringLiteral("localSessionId"));
    if (session.isString()) {
        state.localSessionId = session.toString();
    }
    const QJsonValue activity = json.value(QStringLiteral("marketplaceLastActivity"));
    // JSON numbers are doubles, so the timestamp is recognised with isDouble and then read back as
    // an integer.
    if (activity.isDouble()) {
        state.marketplaceLastActivity = activity.toInteger();
    }
    return state;
}

LocalAuthStore::LocalAuthStore(SettingsStore& settings, Clock clock, QObject* parent)
    : PersistedStore(settings, QString::fromLatin1(Key), {}, 0, {}, parent)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentMSecsSinceEpoch)) {}

void LocalAuthStore::setLocalUser(const LocalUser& user, const QString& sessionId) {
    update([&](LocalAuthState& s) {
        s.localUser = user;
        s.isLocallyAuthenticated = true;
        s.localSessionId = sessionId;
    });
}

// Resets every field, so logging out also ends the marketplace session.
void LocalAuthStore::logoutLocal() {
    set(LocalAuthState{});
}

void LocalAuthStore::updateMarketplaceActivity() {
    update([&](LocalAuthState& s) { s.marketplaceLastActivity = m_clock(); });
}

qint64 LocalAuthStore::getMarketplaceRemainingTime() const {
    if (!state().marketplaceLastActivity) {
        return 0;
    }
    // Example: with activity at 1,000,000 and now at 2,500,000, elapsed is 1,500,000, and
    // 1,800,000 minus that leaves 300,000. Once elapsed passes the timeout, the difference turns
    // negative and is clamped to 0.
    return std::max<qint64>(0, MarketplaceSessionTimeoutMs -
                                   (m_clock() - *state().marketplaceLastActivity));
}

bool LocalAuthStore::isMarketplaceSessionValid() const {
    // The comparison is strict: at exactly the timeout the session is already invalid, matching a
    // remaining time of 0.
    return state().marketplaceLastActivity &&
           m_clock() - *state().marketplaceLastActivity < MarketplaceSessionTimeoutMs;
}

void LocalAuthStore::clearMarketplaceSession() {
    update([](LocalAuthState& s) { s.marketplaceLastActivity.reset(); });
}

} // namespace kelvaro
