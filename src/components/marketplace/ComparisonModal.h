#pragma once

#include "components/marketplace/MarketplaceContext.h"
#include "components/ui/Modal.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace kelvaro::marketplace {

// "Comparaison de produits": the compared offers side by side (price, quality, warranty,
// vendor, "Acheter"). Offers are looked up in the current result page; one compared on
// another page shows empty cells. A click outside closes it.
class ComparisonModal : public ui::Modal {
    Q_OBJECT
public:
    ComparisonModal(const MarketplaceContext& context, const QStringList& ids,
                    const QList<QJsonObject>& results, QWidget* owner);
};

} // namespace kelvaro::marketplace
