/*
 * Hands out the backend adapter for the stored backendMode, creating a new one only when the mode
 * differs from the one the current adapter was made for.
 */
#include "api/BackendFactory.h"

#include "api/ERPNextAdapter.h"
#include "api/MarketplaceAdapter.h"
#include "store/AuthStore.h"

namespace kelvaro::api {

// Any mode other than "erpnext", including an empty one, gets the marketplace adapter. Callers
// still holding the previous shared_ptr keep the old adapter alive.
std::shared_ptr<BackendAdapter> BackendFactory::getBackend() {
    const QString mode = m_auth.state().backendMode;
    if (m_currentAdapter && m_currentMode == mode) {
        return m_currentAdapter;
    }
    m_currentMode = mode;
    if (mode == QLatin1String("erpnext")) {
        m_currentAdapter = std::make_shared<ERPNextAdapter>(m_erp);
    } else {
        m_currentAdapter = std::make_shared<MarketplaceAdapter>(m_marketplace);
    }
    return m_currentAdapter;
}

} // namespace kelvaro::api
