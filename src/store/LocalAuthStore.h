/*
 * Declares the persisted local login state and the store that updates it, including a marketplace
 * session that lapses after a fixed time without activity.
 */
#pragma once

#include "store/LocalUser.h"
#include "store/PersistedState.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelvaro {

// Who is logged in locally, remembered across restarts, and the marketplace session's last
// activity.
struct LocalAuthState {
    std::optional<LocalUser> localUser;
    bool isLocallyAuthenticated = false;
    // Set together with localUser by setLocalUser and cleared by logoutLocal.
    std::optional<QString> localSessionId;
    // Milliseconds since 1970-01-01 UTC.
    std::optional<qint64> marketplaceLastActivity;

    QJsonObject toJson() const;
    static LocalAuthState fromJson(const QJsonObject& json);
    friend bool operator==(const LocalAuthState&, const LocalAuthState&) = default;
};

// The local auth state ("repair-app-local-auth"), one per installation.
class LocalAuthStore : public PersistedStore<LocalAuthState> {
    Q_OBJECT
public:
    static constexpr auto Key = "repair-app-local-auth";
    // 30 minutes, that is 1,800,000 ms.
    static constexpr qint64 MarketplaceSessionTimeoutMs = 30LL * 60 * 1000;
    using Clock = std::function<qint64()>;

    // An empty clock makes the store read the system time in milliseconds since the epoch.
    explicit LocalAuthStore(SettingsStore& settings, Clock clock = {}, QObject* parent = nullptr);

    const std::optional<LocalUser>& localUser() const { return state().localUser; }
    bool isLocallyAuthenticated() const { return state().isLocallyAuthenticated; }
    const std::optional<QString>& localSessionId() const { return state().localSessionId; }

    // Marks the user as authenticated with this session and leaves marketplace activity as it was.
    void setLocalUser(const LocalUser& user, const QString& sessionId);
    void logoutLocal();
    // Stamps the current clock time, which restarts the 30-minute window.
    void updateMarketplaceActivity();
    bool isMarketplaceSessionValid() const;
    void clearMarketplaceSession();
    // Milliseconds left before the marketplace session lapses; 0 when no activity is recorded or
    // after expiry.
    qint64 getMarketplaceRemainingTime() const;

private:
    Clock m_clock;
};

} // namespace kelvaro
