#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

namespace kelvaro {
struct Services;
}

// Where the marketplace search panel plugs into the intake. The intake offers its
// "Marketplace Gsm" button only once a panel is registered here; the panel reports the offer
// the user picks through `picked` (an offer record of the marketplace: id, price, quality,
// canonicalPart.name).
namespace kelvaro::pages::intake {

using MarketplacePanelFactory =
    std::function<QWidget*(const Services& services,
                           std::function<void(const QJsonObject& offer)> picked, QWidget* parent)>;

// Called once at start-up by whoever builds the marketplace search panel.
void setMarketplacePanelFactory(MarketplacePanelFactory factory);
const MarketplacePanelFactory& marketplacePanelFactory();

} // namespace kelvaro::pages::intake
