#pragma once

#include "api/BackendAdapter.h"

#include <QString>

#include <memory>

namespace kelvaro {
class AuthStore;
}

namespace kelvaro::api {

class ApiClient;
class MarketplaceClient;

// `getBackend`: the adapter for the current backendMode, read at every call; the adapter is
// kept and replaced only when the mode has changed since it was made.
class BackendFactory {
public:
    BackendFactory(AuthStore& auth, ApiClient& erp, MarketplaceClient& marketplace)
        : m_auth(auth)
        , m_erp(erp)
        , m_marketplace(marketplace) {}

    std::shared_ptr<BackendAdapter> getBackend();

private:
    AuthStore& m_auth;
    ApiClient& m_erp;
    MarketplaceClient& m_marketplace;
    std::shared_ptr<BackendAdapter> m_currentAdapter;
    QString m_currentMode;
};

} // namespace kelvaro::api
