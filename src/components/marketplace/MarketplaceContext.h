#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QStackedWidget;
class QWidget;

namespace kelvaro {

class AuthStore;
class CartStore;
class LocalAuthStore;
class Router;
class WishlistStore;
struct Services;

namespace api {
class MarketplaceApi;
class MessagesApi;
} // namespace api

namespace marketplace {

class ImageCache;

// What the marketplace screens work with, made by the route table from the start-up services
// and the remote side; tests fill it with their own states and a client on a test server.
struct MarketplaceContext {
    AuthStore* auth = nullptr;
    LocalAuthStore* localAuth = nullptr; // the session's activity stamp
    api::MarketplaceApi* api = nullptr;
    api::MessagesApi* messages = nullptr;
    CartStore* cart = nullptr;
    WishlistStore* wishlist = nullptr;
    ImageCache* images = nullptr;     // null: the shared cache
    Router* router = nullptr;         // where vendor pages and settings are opened
    std::function<QDateTime()> clock; // empty: the current time

    // A marketplace token is stored (the search panel and the vendor page ask only this).
    bool hasToken() const;
    // A token and an activity stamp less than 30 minutes old (orders, messages, unread count).
    bool sessionLive() const;
    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }
    ImageCache& imageCache() const;
    void navigate(const QString& address) const;

    // The context of the running program, or one with null members when the remote side is
    // not made (tests of other screens).
    static MarketplaceContext fromServices(const Services& services);
};

// The token a screen last read with: a change of the stored account state reloads the screen
// only when the token itself changed, and signing out forgets it.
class TokenChange {
public:
    enum Kind { SignedOut, Unchanged, Changed };
    Kind follow(const MarketplaceContext& context);

    // What a screen behind the sign-in prompt does: a sign-out forgets any read in flight (its
    // generation moves on), stops loading and shows `prompt` in `stack`; a new token calls
    // `load`.
    void followScreen(const MarketplaceContext& context, quint64& generation, bool& loading,
                      QStackedWidget* stack, QWidget* prompt, const std::function<void()>& load);

private:
    QString m_last;
};

} // namespace marketplace
} // namespace kelvaro
