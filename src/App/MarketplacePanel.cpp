/*
 * Installs a factory in the intake wizard's slot that builds a marketplace search panel on demand.
 * Each panel takes its context from the given source when it is built, and it hands any selected
 * offer to the wizard's callback.
 */
#include "App/MarketplacePanel.h"

#include "components/marketplace/MarketplaceSearch.h"
#include "pages/intake/MarketplaceSlot.h"

namespace kelvaro {

void registerMarketplacePanel(MarketplaceContextSource contextOf) {
    // The factory keeps contextOf and reuses it for every panel it builds.
    pages::intake::setMarketplacePanelFactory(
        [contextOf = std::move(contextOf)](const Services& services,
                                           std::function<void(const QJsonObject&)> picked,
                                           QWidget* parent) -> QWidget* {
            marketplace::MarketplaceSearch::Options options;
            // With the title hidden and results selectable, each offer can be picked from the
            // list.
            options.showTitle = false;
            options.selectable = true;
            auto* panel = new marketplace::MarketplaceSearch(contextOf(services), options, parent);
            panel->setObjectName(QStringLiteral("marketplaceSearch"));
            // The panel is both sender and context, so the forwarding ends with it; an empty
            // callback drops the selection.
            QObject::connect(panel, &marketplace::MarketplaceSearch::offerSelected, panel,
                             [picked = std::move(picked)](const QJsonObject& offer) {
                                 if (picked) {
                                     picked(offer);
                                 }
                             });
            return panel;
        });
}

} // namespace kelvaro
