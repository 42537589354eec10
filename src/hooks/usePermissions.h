#pragma once

namespace kelvaro {

class LocalAuthStore;
struct LocalUser;

// What the logged-in user may do, derived from their role.
struct Permissions {
    bool isAdmin = false;
    bool canManageUsers = false;
    bool canManageCatalog = false;
    bool canPlaceOrders = false;
    bool canConfigureERPNext = false;
    bool canAccessMarketplace = true;
    bool canReadMarketplace = true;

    friend bool operator==(const Permissions&, const Permissions&) = default;
};

namespace hooks {

// The permissions of the user logged in now (all role-derived ones false when nobody is).
// Screens recompute them when the local auth state changes.
Permissions usePermissions(const LocalAuthStore& auth);
Permissions permissionsFor(const LocalUser* user);

} // namespace hooks

} // namespace kelvaro
