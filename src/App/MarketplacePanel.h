#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <functional>

namespace kelvaro {

struct Services;

// Where the marketplace context of a panel comes from: the running program's remote side by
// default, a test server's clients in tests.
using MarketplaceContextSource = std::function<marketplace::MarketplaceContext(const Services&)>;

// Puts the marketplace search panel into the intake wizard's "Marketplace Gsm" slot: the panel
// without its title, each result with "Sélectionner", and the picked offer handed to the wizard.
// Called once at start-up.
void registerMarketplacePanel(
    MarketplaceContextSource contextOf = &marketplace::MarketplaceContext::fromServices);

} // namespace kelvaro
