/*
 * Builds a whole marketplace setup for the tests: settings, credential vault, auth states, a local
 * test server seeded with demo data, clients and APIs aimed at it, cart, wish list and picture
 * cache, all kept in a temporary folder that goes away with the fixture. Members initialise in
 * declaration order, so the folder exists before the settings file inside it, and settings before
 * the stores that take it by reference. The constructor then starts the server and builds the
 * clients that need its address. Tests call signIn() for a token and then context(), whose raw
 * pointers are valid only while the fixture lives.
 */
#pragma once

#include "MarketplaceTestServer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceContext.h"
#include "i18n/I18n.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/Router.h"
#include "store/WishlistStore.h"
#include "utils/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kelvaro::test {

// A shop signed in to a marketplace test server with demo data: its own settings, states,
// clients, cart, wish list and picture cache, all in a throw-away folder.
struct MarketplaceFixture {
    // Must stay the first member: the settings file and the image folder are paths inside it.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings =
        std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
    MemoryCredentialVault vault;
    // Clock read by LocalAuthStore; a test can change nowMs to move that store's time.
    qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    std::unique_ptr<I18n> i18n = std::make_unique<I18n>(settings.get());
    std::unique_ptr<AuthStore> auth = std::make_unique<AuthStore>(*settings, vault);
    std::unique_ptr<LocalAuthStore> localAuth =
        std::make_unique<LocalAuthStore>(*settings, [this] { return nowMs; });
    std::unique_ptr<MarketplaceTestServer> server = std::make_unique<MarketplaceTestServer>();
    // These four stay empty until the constructor runs, because they need the address of the
    // started server.
    std::unique_ptr<api::MarketplaceClient> client;
    std::unique_ptr<api::MessagesClient> messagesClient;
    std::unique_ptr<api::MarketplaceApi> api;
    std::unique_ptr<api::MessagesApi> messages;
    std::unique_ptr<CartStore> cart = std::make_unique<CartStore>(*settings);
    std::unique_ptr<WishlistStore> wishlist = std::make_unique<WishlistStore>(*settings);
    std::unique_ptr<marketplace::ImageCache> images;
    // Starts on "/marketplace", the base address the page tests compare the router against.
    Router router{QStringLiteral("/marketplace")};
    // Clock handed to screens through context(); it is separate from nowMs, which only the local
    // auth store uses.
    QDateTime now = QDateTime::currentDateTimeUtc();

    MarketplaceFixture() {
        // The marketplace screens' pinned texts are the French ones.
        i18n->init({QStringLiteral("fr")});
        server->seedDemoData();
        // Every test would fail on network errors without the server, so a failed start stops the
        // whole run.
        if (!server->start()) {
            qFatal("test server did not start");
        }
        client = std::make_unique<api::MarketplaceClient>(*auth, server->address());
        // The client reports through two hooks: the first refreshes the local marketplace
        // activity, the second clears the local marketplace session.
        client->setActivityHooks({[this] { localAuth->updateMarketplaceActivity(); },
                                  [this] { localAuth->clearMarketplaceSession(); }});
        messagesClient = std::make_unique<api::MessagesClient>(*auth, server->address());
        api = std::make_unique<api::MarketplaceApi>(*client);
        messages = std::make_unique<api::MessagesApi>(*messagesClient);
        marketplace::ImageCache::Options options;
        options.folder = dir.filePath(QStringLiteral("images"));
        options.marketplaceAddress = server->address();
        // The token is read on each request, so a sign-in after the cache exists is still picked
        // up; no token becomes an empty string.
        options.token = [this] { return auth->state().marketplaceToken.value_or(QString()); };
        images = std::make_unique<marketplace::ImageCache>(options);
    }

    // Signed in as the demo shop, activity stamped now.
    void signIn() {
        auth->setMarketplaceToken(server->issueToken(MarketplaceTestServer::demoEmail()));
        // Stamping activity makes the local session count as current; expiredSessionShowsThePanel
        // clears it to get the opposite case.
        localAuth->updateMarketplaceActivity();
    }

    // The latest request to `path` (pictures fetched meanwhile do not count).
    test::RecordedRequest lastRequestTo(const QByteArray& method, const QString& path) const {
        const QList<test::RecordedRequest>& all = server->requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->method == method && it->path == path) {
                return *it;
            }
        }
        return {};
    }

    QString shopId() const { return server->userId(MarketplaceTestServer::demoEmail()); }

    marketplace::MarketplaceContext context() {
        marketplace::MarketplaceContext c;
        c.auth = auth.get();
        c.localAuth = localAuth.get();
        c.api = api.get();
        c.messages = messages.get();
        c.cart = cart.get();
        c.wishlist = wishlist.get();
        c.images = images.get();
        c.router = &router;
        c.clock = [this] { return now; };
        return c;
    }

    // An offer as the search answers it (with its vendor), by the vendor's index.
    QJsonObject offerOfVendor(int vendorIndex, int nth = 0) {
        const QString vendorId =
            server->vendors()[vendorIndex].toObject().value(QStringLiteral("id")).toString();
        int seen = 0;
        for (const QJsonValue& v : server->offers()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("vendorId")).toString() == vendorId && seen++ == nth) {
                QJsonObject vendor = server->vendors()[vendorIndex].toObject();
                // The vendor's reviews are dropped so the embedded vendor has the shape the search
                // answer gives.
                vendor.remove(QStringLiteral("reviews"));
                QJsonObject out = o;
                out.insert(QStringLiteral("vendor"), vendor);
                out.insert(
                    QStringLiteral("canonicalPart"),
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("Pièce %1").arg(seen)},
                                {QStringLiteral("device"),
                                 QJsonObject{{QStringLiteral("name"), QStringLiteral("iPhone 13")},
                                             {QStringLiteral("brand"),
                                              QJsonObject{{QStringLiteral("name"),
                                                           QStringLiteral("Apple")}}}}}});
                return out;
            }
        }
        return {};
    }
};

// The texts of the notices posted while `spy` watched.
inline QStringList noticeTexts(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) {
        // The second argument of each posted signal is the notice text; the first is ignored.
        out.append(args.at(1).toString());
    }
    return out;
}

} // namespace kelvaro::test
