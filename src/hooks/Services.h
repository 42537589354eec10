#pragma once

namespace kelvaro {

class SettingsStore;
class LocalAuthStore;
class Router;
class AuthStore;
class OfflineStore;
class RepairStore;
class CartStore;
class WishlistStore;

namespace api {
class BackendFactory;
class MarketplaceApi;
class NetworkStatusTracker;
} // namespace api

namespace db {
class LocalDatabase;
}

namespace hooks {
class AutoBackup;
class QueryCache;
} // namespace hooks

// The shared objects, made once at start-up and handed to screens and data-access modules.
// Each area adds its member here; a test fills in only what the code under test uses.
struct Services {
    SettingsStore* settings = nullptr;
    db::LocalDatabase* database = nullptr;
    hooks::QueryCache* queryCache = nullptr;
    LocalAuthStore* localAuth = nullptr;
    // The remote side: the credential state, the adapter of the current backend (getBackend),
    // the network status and the offline queue with its cached reference lists. The catalogue
    // lists and mutations of useDevices need `backends` and `offline`; without `network` they
    // ask the process-wide tracker, without `remoteAuth` they take the ERPNext mode.
    AuthStore* remoteAuth = nullptr;
    api::BackendFactory* backends = nullptr;
    api::NetworkStatusTracker* network = nullptr;
    OfflineStore* offline = nullptr;
    Router* router = nullptr;
    // The intake wizard's working data: one for the whole run, kept across reloads.
    RepairStore* repairStore = nullptr;
    // The automatic daily backup (its settings and last backup time).
    hooks::AutoBackup* autoBackup = nullptr;
    // The marketplace server's operations (vendor figures of the insights screen).
    api::MarketplaceApi* marketplace = nullptr;
    // The marketplace cart and wish list (their screens and the cart badge).
    CartStore* cart = nullptr;
    WishlistStore* wishlist = nullptr;
};

} // namespace kelvaro
