/*
 * False without an auth store; otherwise the logged-in user, or null when there is none, goes to
 * permissionsFor, whose canManageCatalog flag decides.
 */
#include "pages/catalog/CatalogAccess.h"

#include "hooks/usePermissions.h"
#include "store/LocalAuthStore.h"

namespace kelvaro::pages::catalog {

bool canManageCatalog(const Services& services) {
    if (services.localAuth == nullptr) {
        return false;
    }
    const auto& user = services.localAuth->localUser();
    return hooks::permissionsFor(user ? &*user : nullptr).canManageCatalog;
}

} // namespace kelvaro::pages::catalog
