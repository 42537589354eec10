/*
 * Hosts the four marketplace tabs in a QTabWidget and keeps the address and the shown tab in step.
 * Choosing a tab navigates to the matching route and, for the orders or messages tab, calls that
 * page's load(). setRouteQuery() reads the tab name back from the query and selects it. A badge on
 * the messages tab shows the unread count, filled by a single request made at construction when
 * the session is live.
 */
#include "pages/marketplace/MarketplacePage.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/ui/Badge.h"
#include "i18n/I18n.h"
#include "pages/marketplace/MarketplaceMessagesPage.h"
#include "pages/marketplace/MarketplaceOrdersPage.h"
#include "pages/marketplace/MarketplaceWishlistPage.h"

#include <QTabBar>
#include <QTabWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

// Builds a context from the services and delegates to the context constructor.
MarketplacePage::MarketplacePage(const Services& services, QWidget* parent)
    : MarketplacePage(MarketplaceContext::fromServices(services), parent) {}

// m_tabs is declared before the child pages, so it exists when they are parented to it. The badge
// starts without a parent; setTabButton below reparents it to the tab bar.
MarketplacePage::MarketplacePage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_tabs(new QTabWidget(this))
    , m_search(new MarketplaceSearch(context, m_tabs))
    , m_wishlist(new MarketplaceWishlistPage(context, m_tabs))
    , m_orders(new MarketplaceOrdersPage(context, m_tabs))
    , m_messages(new MarketplaceMessagesPage(context, m_tabs))
    , m_unreadBadge(new ui::Badge(QString(), ui::Tone::Danger)) {
    setObjectName(QStringLiteral("marketplacePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    m_tabs->setObjectName(QStringLiteral("marketplaceTabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(m_search, i18n().t(QStringLiteral("marketScreen.tabSearch")));
    m_tabs->addTab(m_wishlist, i18n().t(QStringLiteral("marketScreen.tabWishlist")));
    m_tabs->addTab(m_orders, i18n().t(QStringLiteral("marketScreen.tabOrders")));
    m_tabs->addTab(m_messages, i18n().t(QStringLiteral("marketScreen.messages")));
    m_unreadBadge->setObjectName(QStringLiteral("unreadBadge"));
    // Index 3 is the messages tab added just above, so inserting or reordering tabs means changing
    // this index too.
    m_tabs->tabBar()->setTabButton(3, QTabBar::RightSide, m_unreadBadge);
    layout->addWidget(m_tabs);
    // This handler also runs when setRouteQuery() changes the index, so a route change to orders
    // or messages loads them as well. Selecting the index already shown emits nothing, so no
    // second load happens.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // The address follows the tab; the router hands the query back through setRouteQuery,
        // which finds this tab already shown.
        const QString tab = tabName(index);
        m_context.navigate(tab.isEmpty() ? QStringLiteral("/marketplace")
                                         : QStringLiteral("/marketplace?tab=") + tab);
        if (m_tabs->widget(index) == m_orders) {
            m_orders->load();
        } else if (m_tabs->widget(index) == m_messages) {
            m_messages->load();
        }
    });
    // Starts at zero; setUnread() hides the badge whenever unreadBadgeText() returns empty text.
    setUnread(0);
    if (m_context.sessionLive() && m_context.messages != nullptr) {
        whenAnswered(
            this, m_context.messages->getUnreadCount(),
            [this](const QJsonValue& answer) {
                // A missing or non-integer count reads as 0.
                setUnread(answer.toObject().value(QStringLiteral("count")).toInt(0));
            },
            [](const api::HttpError&) {}); // the badge stays at 0
    }
}

// Index 0 is the search tab and has an empty name, so choosing it navigates to plain /marketplace.
// value() also returns an empty string for any out-of-range index.
QString MarketplacePage::tabName(int index) {
    static const QStringList names{QString(), QStringLiteral("wishlist"), QStringLiteral("orders"),
                                   QStringLiteral("messages")};
    return names.value(index);
}

void MarketplacePage::setRouteQuery(const QString& query) {
    const QString tab = QUrlQuery(query).queryItemValue(QStringLiteral("tab"));
    // For example, ?tab=orders matches index 2. A missing or unknown tab value leaves the index at
    // 0, the search tab.
    int index = 0;
    for (int i = 1; i < m_tabs->count(); ++i) {
        if (tabName(i) == tab) {
            index = i;
        }
    }
    m_tabs->setCurrentIndex(index);
}

void MarketplacePage::setUnread(int count) {
    m_unread = count;
    const QString text = unreadBadgeText(count);
    m_unreadBadge->setText(text);
    m_unreadBadge->setVisible(!text.isEmpty());
}

} // namespace kelvaro::pages
