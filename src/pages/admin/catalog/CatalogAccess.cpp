/*
 * Allows catalogue management only when a local auth store exists and its current user holds the
 * ManageCatalog privilege.
 */
#include "pages/admin/catalog/CatalogAccess.h"

#include "db/repositories/UserRepository.h"
#include "store/LocalAuthStore.h"

namespace kelvaro::pages::catalog {

bool canManageCatalog(const Services& services) {
    return services.localAuth != nullptr &&
           UserRepository::hasPrivilege(services.localAuth->localUser(), Privilege::ManageCatalog);
}

} // namespace kelvaro::pages::catalog
