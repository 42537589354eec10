#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QWidget>

class QTabWidget;

namespace kelvaro {
struct Services;
}

namespace kelvaro::ui {
class Badge;
}

namespace kelvaro::marketplace {
class MarketplaceSearch;
}

namespace kelvaro::pages {

class MarketplaceMessagesPage;
class MarketplaceOrdersPage;
class MarketplaceWishlistPage;

// `/marketplace`: the tabs "Recherche", "Favoris", "Mes Commandes" and "Messages". The orders
// and the conversations load when their tab opens; the "Messages" tab shows the unread count,
// asked once when the screen opens with a live marketplace session. The address's `tab` query
// ("wishlist", "orders", "messages"; anything else is the search) names the tab shown, and
// choosing a tab writes it back.
class MarketplacePage : public QWidget {
    Q_OBJECT
public:
    explicit MarketplacePage(const Services& services, QWidget* parent = nullptr);
    explicit MarketplacePage(const marketplace::MarketplaceContext& context,
                             QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    marketplace::MarketplaceSearch* search() const { return m_search; }
    MarketplaceWishlistPage* wishlist() const { return m_wishlist; }
    MarketplaceOrdersPage* orders() const { return m_orders; }
    MarketplaceMessagesPage* messages() const { return m_messages; }
    int unreadCount() const { return m_unread; }

public slots:
    // The route's query changed (or is first given): shows the tab it names.
    void setRouteQuery(const QString& query);

private:
    void setUnread(int count);
    static QString tabName(int index);

    marketplace::MarketplaceContext m_context;
    QTabWidget* m_tabs;
    marketplace::MarketplaceSearch* m_search;
    MarketplaceWishlistPage* m_wishlist;
    MarketplaceOrdersPage* m_orders;
    MarketplaceMessagesPage* m_messages;
    ui::Badge* m_unreadBadge;
    int m_unread = 0;
};

} // namespace kelvaro::pages
