#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QWidget>

class QScrollArea;

namespace kelvaro::pages {

// "Favoris": the saved offers grouped by vendor; each can go to the cart or leave the list.
class MarketplaceWishlistPage : public QWidget {
    Q_OBJECT
public:
    explicit MarketplaceWishlistPage(const marketplace::MarketplaceContext& context,
                                     QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    marketplace::MarketplaceContext m_context;
    QScrollArea* m_scroll;
};

} // namespace kelvaro::pages
