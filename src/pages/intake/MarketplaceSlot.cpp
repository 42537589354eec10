/*
 * Keeps one process-wide marketplace panel factory in a function-local static. Setting replaces
 * it, and it stays empty until set.
 */
#include "pages/intake/MarketplaceSlot.h"

namespace kelvaro::pages::intake {

namespace {
MarketplacePanelFactory& registered() {
    static MarketplacePanelFactory factory;
    return factory;
}
} // namespace

void setMarketplacePanelFactory(MarketplacePanelFactory factory) {
    registered() = std::move(factory);
}

const MarketplacePanelFactory& marketplacePanelFactory() {
    return registered();
}

} // namespace kelvaro::pages::intake
