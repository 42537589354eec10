#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace kelvaro::marketplace {
class MessageModal;
}

namespace kelvaro::pages {

// "Mes Commandes": the shop's marketplace orders (GET /orders?type=buy), newest as the server
// sends them. An open order eight days old or more is late: its card has a red edge, a "Retard"
// badge and a reminder button. The message and reminder buttons open the message dialog to
// the order's vendor; the call button hands the vendor's phone to the system.
class MarketplaceOrdersPage : public QWidget {
    Q_OBJECT
public:
    explicit MarketplaceOrdersPage(const marketplace::MarketplaceContext& context,
                                   QWidget* parent = nullptr);

    // Loads the orders (the tab calls it when it opens); shows the expired-session panel
    // instead when the marketplace session is not live.
    void load();
    bool isLoading() const { return m_loading; }
    const QJsonArray& orders() const { return m_orders; }
    marketplace::MessageModal* messageModal() const { return m_messageModal; }

signals:
    void loaded();

private:
    void showPlaceholders();
    void showOrders();
    QWidget* orderCard(const QJsonObject& order, QWidget* parent);
    void writeToVendor(const QJsonObject& order, bool reminder);

    marketplace::MarketplaceContext m_context;
    QStackedWidget* m_stack;
    QWidget* m_expired;
    QScrollArea* m_scroll;
    marketplace::MessageModal* m_messageModal = nullptr;
    QJsonArray m_orders;
    bool m_loading = false;
    quint64 m_generation = 0;
};

} // namespace kelvaro::pages
