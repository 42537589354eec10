/*
 * Gathers the stores, clients and services the marketplace screens share, and tracks the token a
 * screen last read. Each accessor copes with null members: no auth means no token, no router turns
 * navigation into a no-op, and no images falls back to the shared cache. TokenChange keeps only
 * the last non-empty token it read, so a screen reacts to sign-out and to a new token but not to
 * unrelated account updates.
 */
#include "components/marketplace/MarketplaceContext.h"

#include "api/RemoteServices.h"
#include "components/marketplace/ImageCache.h"
#include "hooks/Services.h"
#include "store/AuthStore.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"

#include <QStackedWidget>

namespace kelvaro::marketplace {

bool MarketplaceContext::hasToken() const {
    // A token that is stored but empty counts as no token.
    return auth != nullptr && auth->state().marketplaceToken &&
           !auth->state().marketplaceToken->isEmpty();
}

bool MarketplaceContext::sessionLive() const {
    return hasToken() && localAuth != nullptr && localAuth->isMarketplaceSessionValid();
}

ImageCache& MarketplaceContext::imageCache() const {
    return images != nullptr ? *images : ImageCache::shared();
}

void MarketplaceContext::navigate(const QString& address) const {
    if (router != nullptr) {
        router->navigate(address);
    }
}

MarketplaceContext MarketplaceContext::fromServices(const Services& services) {
    MarketplaceContext context;
    context.auth = services.remoteAuth;
    context.localAuth = services.localAuth;
    context.cart = services.cart;
    context.wishlist = services.wishlist;
    context.router = services.router;
    // Without the remote side, api and messages stay null and the auth from services is kept; the
    // remote auth is used only when services had none.
    if (api::RemoteServices* remote = api::RemoteServices::instance()) {
        context.api = &remote->marketplaceApi();
        context.messages = &remote->messagesApi();
        if (context.auth == nullptr) {
            context.auth = &remote->auth();
        }
    }
    return context;
}

TokenChange::Kind TokenChange::follow(const MarketplaceContext& context) {
    const QString token = context.hasToken() ? *context.auth->state().marketplaceToken : QString();
    if (token.isEmpty()) {
        // Cleared on every signed-out read, so signing back in with the same token still reports
        // Changed.
        m_last.clear();
        return SignedOut;
    }
    if (token == m_last) {
        return Unchanged;
    }
    m_last = token;
    return Changed;
}

void TokenChange::followScreen(const MarketplaceContext& context, quint64& generation,
                               bool& loading, QStackedWidget* stack, QWidget* prompt,
                               const std::function<void()>& load) {
    switch (follow(context)) {
    case SignedOut:
        // Callers drop any answer whose generation no longer matches, so bumping it here discards
        // reads still in flight.
        ++generation;
        loading = false;
        stack->setCurrentWidget(prompt);
        return;
    case Unchanged:
        return;
    case Changed:
        load();
        return;
    }
}

} // namespace kelvaro::marketplace
