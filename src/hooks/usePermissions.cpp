/*
 * Maps a user to the Permissions flags. Only the Admin role turns on the role-derived flags; the
 * two marketplace flags keep their struct defaults.
 */
#include "hooks/usePermissions.h"

#include "store/LocalAuthStore.h"

namespace kelvaro::hooks {

Permissions permissionsFor(const LocalUser* user) {
    const bool admin = user != nullptr && user->role == UserRole::Admin;
    Permissions permissions;
    permissions.isAdmin = admin;
    permissions.canManageUsers = admin;
    permissions.canManageCatalog = admin;
    permissions.canPlaceOrders = admin;
    permissions.canConfigureERPNext = admin;
    return permissions;
}

Permissions usePermissions(const LocalAuthStore& auth) {
    const auto& user = auth.localUser();
    // Passes null when the store is not authenticated or holds no user, so every role-derived flag
    // is false.
    return permissionsFor(auth.isLocallyAuthenticated() && user ? &*user : nullptr);
}

} // namespace kelvaro::hooks
