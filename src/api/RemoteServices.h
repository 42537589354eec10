#pragma once

#include "store/CredentialVault.h"

#include <QObject>

#include <memory>

namespace kelvaro {
class AuthStore;
class OfflineStore;
class SettingsStore;
} // namespace kelvaro

namespace kelvaro::api {

class ApiClient;
class BackendFactory;
class MarketplaceApi;
class MarketplaceClient;
class MessagesApi;
class MessagesClient;
class RemoteRepairs;
class SyncManager;

// Everything of the remote side, made once at start-up and handed to the screens: the
// credential state and its vault, the three HTTP clients and their operations, the adapter
// choice, the offline queue, the remote repair operations and the one replay.
class RemoteServices : public QObject {
    Q_OBJECT
public:
    // `vault` null: the user's keyring (KeychainVault).
    explicit RemoteServices(SettingsStore& settings, std::unique_ptr<CredentialVault> vault = {},
                            QObject* parent = nullptr);
    ~RemoteServices() override;

    // Follows the platform's network indicator, reads the stored secrets, then starts the
    // replay of the offline queue. Called again (a reload), it only runs reload().
    void start();
    // A reload of the interface: repeats only the replay's online check.
    void reload();

    AuthStore& auth() const { return *m_auth; }
    OfflineStore& offline() const { return *m_offline; }
    ApiClient& erp() const { return *m_erp; }
    MarketplaceClient& marketplaceClient() const { return *m_marketplace; }
    MessagesClient& messagesClient() const { return *m_messages; }
    MarketplaceApi& marketplaceApi() const { return *m_marketplaceApi; }
    MessagesApi& messagesApi() const { return *m_messagesApi; }
    BackendFactory& backends() const { return *m_backends; }
    RemoteRepairs& repairs() const { return *m_repairs; }
    SyncManager& sync() const { return *m_sync; }

    // The live instance (the one made at start-up), or null.
    static RemoteServices* instance();

private:
    bool m_started = false;
    std::unique_ptr<CredentialVault> m_vault;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<OfflineStore> m_offline;
    std::unique_ptr<ApiClient> m_erp;
    std::unique_ptr<MarketplaceClient> m_marketplace;
    std::unique_ptr<MessagesClient> m_messages;
    std::unique_ptr<MarketplaceApi> m_marketplaceApi;
    std::unique_ptr<MessagesApi> m_messagesApi;
    std::unique_ptr<BackendFactory> m_backends;
    std::unique_ptr<RemoteRepairs> m_repairs;
    std::unique_ptr<SyncManager> m_sync;
};

} // namespace kelvaro::api

namespace kelvaro {
// `useAuthStore` and `useOfflineStore`: the live states of the running program.
AuthStore& useAuthStore();
OfflineStore& useOfflineStore();
} // namespace kelvaro
