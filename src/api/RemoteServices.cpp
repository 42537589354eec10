/*
 * Builds and owns the whole remote stack: credential vault, auth store, offline store, the ERP,
 * marketplace and messages clients, their facades, the backend factory, remote repairs and sync.
 * Each object is built after the objects it takes references to. The instance publishes itself
 * through a file-level pointer, which useAuthStore and useOfflineStore read. start begins
 * following the platform network and starts sync only after the secrets have loaded.
 */
#include "api/RemoteServices.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "api/RemoteRepairs.h"
#include "api/SyncManager.h"
#include "store/AuthStore.h"
#include "store/KeychainVault.h"
#include "store/OfflineStore.h"

namespace kelvaro::api {

namespace {
// Written by the constructor, and cleared by the destructor only if it still points to that
// instance.
RemoteServices* g_instance = nullptr;
}

// Members are initialized in the order they are declared in the class, not the order written here,
// so the class must declare each member after the ones it refers to. When no vault is passed in, a
// KeychainVault is used.
RemoteServices::RemoteServices(SettingsStore& settings, std::unique_ptr<CredentialVault> vault,
                               QObject* parent)
    : QObject(parent)
    , m_vault(vault ? std::move(vault) : std::make_unique<KeychainVault>())
    , m_auth(
          std::make_unique<AuthStore>(settings, *m_vault, QStringLiteral(KELVARO_DEFAULT_ERP_URL)))
    , m_offline(std::make_unique<OfflineStore>(settings))
    , m_erp(std::make_unique<ApiClient>(*m_auth))
    , m_marketplace(std::make_unique<MarketplaceClient>(*m_auth))
    , m_messages(std::make_unique<MessagesClient>(*m_auth))
    , m_marketplaceApi(std::make_unique<MarketplaceApi>(*m_marketplace))
    , m_messagesApi(std::make_unique<MessagesApi>(*m_messages))
    , m_backends(std::make_unique<BackendFactory>(*m_auth, *m_erp, *m_marketplace))
    , m_repairs(std::make_unique<RemoteRepairs>(*m_backends, networkStatus(), *m_offline))
    , m_sync(std::make_unique<SyncManager>(*m_repairs, *m_offline, networkStatus())) {
    // A second instance replaces the first as the published instance.
    g_instance = this;
}

// Sync and the three clients are destroyed first, in this order, while the stores and the factory
// they point to still exist. The remaining members are destroyed afterwards, in reverse
// declaration order.
RemoteServices::~RemoteServices() {
    // Pending answers are settled while every object waiting for them still exists.
    m_sync.reset();
    m_erp.reset();
    m_marketplace.reset();
    m_messages.reset();
    // The check stops an older instance from clearing the pointer when a newer instance has
    // already taken its place.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

RemoteServices* RemoteServices::instance() {
    return g_instance;
}

// Any call after the first only runs a sync check through reload.
void RemoteServices::start() {
    if (m_started) {
        reload();
        return;
    }
    m_started = true;
    networkStatus().followPlatform();
    // The continuation is tied to this object, so sync starts on this object's thread once
    // loadSecrets has finished.
    m_auth->loadSecrets().then(this, [this] { m_sync->start(); });
}

void RemoteServices::reload() {
    m_sync->checkNow();
}

} // namespace kelvaro::api

namespace kelvaro {

// Precondition: a RemoteServices instance must be alive when this is called, and the Q_ASSERT
// checks that only in debug builds.
AuthStore& useAuthStore() {
    Q_ASSERT(api::RemoteServices::instance());
    return api::RemoteServices::instance()->auth();
}

OfflineStore& useOfflineStore() {
    Q_ASSERT(api::RemoteServices::instance());
    return api::RemoteServices::instance()->offline();
}

} // namespace kelvaro
