#pragma once

#include "components/marketplace/MarketplaceContext.h"
#include "components/ui/Modal.h"

#include <QJsonObject>

class QPushButton;

namespace kelvaro::marketplace {

// "Détails du produit": one offer with its picture, badges, price, stock and vendor card. The
// vendor card opens the vendor's page (closing the dialog); the phone and e-mail links go to
// the system. "Ajouter au panier" is disabled at stock 0 and leaves the dialog open.
class ProductDetailModal : public ui::Modal {
    Q_OBJECT
public:
    ProductDetailModal(const MarketplaceContext& context, const QJsonObject& offer, QWidget* owner);

    const QJsonObject& offer() const { return m_offer; }

private:
    MarketplaceContext m_context;
    QJsonObject m_offer;
};

} // namespace kelvaro::marketplace
