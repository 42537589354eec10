#pragma once

#include "hooks/Services.h"
#include "store/LocalAuthStore.h"

#include <QString>

#include <optional>

namespace kelvaro::hooks {

// Who takes the money: the signed-in local user, recorded with every sale and repair payment.
struct Cashier {
    std::optional<QString> id;
    std::optional<QString> name;
};

inline Cashier signedInCashier(const Services& services) {
    if (services.localAuth == nullptr || !services.localAuth->isLocallyAuthenticated() ||
        !services.localAuth->localUser()) {
        return {};
    }
    const LocalUser& user = *services.localAuth->localUser();
    return {user.id, user.fullName.isEmpty() ? user.email : user.fullName};
}

} // namespace kelvaro::hooks
