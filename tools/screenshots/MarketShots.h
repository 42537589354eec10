/*
 * Shared setup for marketplace shots. Market seeds and starts a MarketplaceTestServer in the
 * shot's process, then builds auth, marketplace and messages clients, API wrappers, cart,
 * wishlist, image cache and router against its address, optionally signing in the demo account;
 * context() bundles these for the marketplace widgets. The server answers through the event loop,
 * so pumpUntil and pumpFor drive events while waiting. placedHolder, holderWith and loadPictures
 * put content into the shown window and give pictures time to arrive.
 */
#pragma once

// What the marketplace shots share: a signed-in shop on a demo marketplace server running in
// the shot's process, and waiting for its answers.
#include "Shots.h"

#include "MarketplaceTestServer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceContext.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"
#include "store/WishlistStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace kelvaro::shots {

using marketplace::MarketplaceContext;

// Pumps events until `done` holds (or two seconds passed): answers of the in-process server.
template <typename Done>
inline void pumpUntil(Done done, int maxMs = 2000) {
    // Events run in rounds of up to 10 ms, so `done` is rechecked soon after each answer; on
    // timeout it returns without reporting, and `done` may still be false.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < maxMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Unlike pumpUntil, this always waits the whole time, for work with no condition to test.
inline void pumpFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A signed-in shop on a demo server; everything belongs to `owner`.
struct Market {
    test::MarketplaceTestServer* server;
    MemoryCredentialVault* vault;
    AuthStore* auth;
    LocalAuthStore* localAuth;
    api::MarketplaceClient* client;
    api::MessagesClient* messagesClient;
    api::MarketplaceApi* api;
    api::MessagesApi* messages;
    CartStore* cart;
    WishlistStore* wishlist;
    marketplace::ImageCache* images;
    Router* router;

    Market(ShotContext& c, QObject* owner, bool signedIn = true) {
        // The server is seeded and started before any client is given its address.
        server = new test::MarketplaceTestServer(owner);
        server->seedDemoData();
        server->start();
        vault = new MemoryCredentialVault(owner);
        auth = new AuthStore(c.settings, *vault, {}, owner);
        localAuth = new LocalAuthStore(c.settings, {}, owner);
        client = new api::MarketplaceClient(*auth, server->address(), owner);
        messagesClient = new api::MessagesClient(*auth, server->address(), owner);
        api = new api::MarketplaceApi(*client);
        messages = new api::MessagesApi(*messagesClient);
        // The two API wrappers get no parent, so this lambda deletes them with `owner`; they are
        // captured by value because the Market itself may be gone by then.
        QObject::connect(owner, &QObject::destroyed, [a = api, m = messages] {
            delete a;
            delete m;
        });
        cart = new CartStore(c.settings, owner);
        // Cart and wishlist are built on the settings shared by every shot, so they are cleared to
        // drop items a previous shot left.
        cart->clearCart();
        wishlist = new WishlistStore(c.settings, owner);
        wishlist->clearWishlist();
        marketplace::ImageCache::Options options;
        options.marketplaceAddress = server->address();
        images = new marketplace::ImageCache(options, owner);
        router = new Router(QStringLiteral("/marketplace"), owner);
        // The token is cleared first so a signed-out shot starts with none; a signed-in one then
        // gets a fresh token issued for the demo email.
        auth->setMarketplaceToken(std::nullopt);
        if (signedIn) {
            auth->setMarketplaceToken(server->issueToken(test::MarketplaceTestServer::demoEmail()));
            localAuth->updateMarketplaceActivity();
        } else {
            localAuth->clearMarketplaceSession();
        }
    }

    MarketplaceContext context() const {
        MarketplaceContext m;
        m.auth = auth;
        m.localAuth = localAuth;
        m.api = api;
        m.messages = messages;
        m.cart = cart;
        m.wishlist = wishlist;
        m.images = images;
        m.router = router;
        return m;
    }

    // Picks the vendor's nth offer (0-based) from the server's seed list: seen counts only that
    // vendor's offers, so with nth = 1 the second one is kept; found stays empty when the vendor
    // has fewer.
    QJsonObject offer(int vendorIndex, int nth = 0) {
        const QString id =
            server->vendors()[vendorIndex].toObject().value(QStringLiteral("id")).toString();
        int seen = 0;
        QJsonObject found;
        for (const QJsonValue& v : server->offers()) {
            if (v.toObject().value(QStringLiteral("vendorId")).toString() == id && seen++ == nth) {
                found = v.toObject();
            }
        }
        // As the search answers it.
        const auto answer =
            api->search({{QStringLiteral("q"), QString()}, {QStringLiteral("pageSize"), 200}});
        // Waits up to two seconds for the in-process server to answer the search.
        pumpUntil([&] { return answer.isFinished(); });
        for (const QJsonValue& v :
             answer.result().toObject().value(QStringLiteral("data")).toArray()) {
            // The search's copy of the offer is returned when found, so the shot shows exactly
            // what the API sends; otherwise the seed object.
            if (v.toObject().value(QStringLiteral("id")) == found.value(QStringLiteral("id"))) {
                return v.toObject();
            }
        }
        return found;
    }
};

// The shot's content, already in the shown window so that dialogs and the drawer open over
// it at its real size.
inline QWidget* placedHolder(ShotContext& c) {
    // Parented to the window and added to its layout before show, so the holder is sized by the
    // window.
    auto* holder = new QWidget(&c.window);
    c.window.layout()->addWidget(holder);
    c.window.show();
    return holder;
}

// Pictures load when first drawn: draw once, then give the answers time to arrive.
inline void loadPictures(QWidget& window) {
    pumpFor(50);
    // Grabbing forces a paint, which starts the picture requests; the longer pump then lets their
    // answers arrive and be drawn.
    window.grab();
    pumpFor(400);
}

// Zero margins so the content fills the holder edge to edge.
inline QWidget* holderWith(QWidget* content, QWidget* holder) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return holder;
}

} // namespace kelvaro::shots
