#pragma once

#include "api/RestClient.h"

#include <functional>

namespace kelvaro {
class AuthStore;
}

namespace kelvaro::api {

// The local auth state owns the marketplace session's last-activity stamp; it plugs its two
// operations in here at start-up. Unset hooks do nothing.
struct MarketplaceActivityHooks {
    std::function<void()> updateMarketplaceActivity;
    std::function<void()> clearMarketplaceSession;
};

// The marketplace server address of this build (KELVARO_MARKETPLACE_URL).
QString builtInMarketplaceAddress();
// The marketplace operator's bank account for wallet top-ups by transfer
// (KELVARO_MARKETPLACE_RIB).
QString operatorBankAccount();
// Clients' base: the address with one trailing "/" removed, then "/api".
QString marketplaceApiBase(const QString& serverAddress);

// `marketplaceClient`: sends the bearer token when one is stored and stamps the marketplace
// activity; a 401 ends the marketplace session (token and stamp), but only when the token the
// request carried is still the current one, so a late answer to an old request never erases
// a token saved since.
class MarketplaceClient : public RestClient {
    Q_OBJECT
public:
    explicit MarketplaceClient(AuthStore& auth, QString serverAddress = builtInMarketplaceAddress(),
                               QObject* parent = nullptr);

    void setActivityHooks(MarketplaceActivityHooks hooks) { m_hooks = std::move(hooks); }
    const MarketplaceActivityHooks& activityHooks() const { return m_hooks; }
    AuthStore& auth() const { return m_auth; }

private:
    AuthStore& m_auth;
    MarketplaceActivityHooks m_hooks;
};

// `messagesClient`: same base and bearer token; no activity stamp and no error step, so a 401
// on a message call (or the unread poll) never ends the session and an idle program's session
// still lapses.
class MessagesClient : public RestClient {
    Q_OBJECT
public:
    explicit MessagesClient(AuthStore& auth, QString serverAddress = builtInMarketplaceAddress(),
                            QObject* parent = nullptr);
};

} // namespace kelvaro::api
