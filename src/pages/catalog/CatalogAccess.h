#pragma once

#include "hooks/Services.h"

namespace kelvaro::pages::catalog {

// Whether the logged-in local user may change the catalogue (administrators only).
bool canManageCatalog(const Services& services);

} // namespace kelvaro::pages::catalog
