#include "App/RouteView.h"

#include "components/auth/RoleGuard.h"
#include "i18n/I18n.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvaro {

RouteView::RouteView(const Services& services, LayoutFactory layout, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("routeView"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_pageHost = new QWidget;
    m_pageHost->setObjectName(QStringLiteral("pageHost"));
    m_pageHostLayout = new QVBoxLayout(m_pageHost);
    m_pageHostLayout->setContentsMargins(0, 0, 0, 0);
    m_framed = layout ? layout(m_pageHost) : m_pageHost;
    m_stack->addWidget(m_framed);

    m_bareHost = new QWidget(this);
    m_bareHost->setObjectName(QStringLiteral("bareHost"));
    m_bareHostLayout = new QVBoxLayout(m_bareHost);
    m_bareHostLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_bareHost);

    connect(m_services.router, &Router::addressChanged, this, [this] { showAddress(); });
    // Many screens set their texts once when they are built: the screen on display is built
    // again at the same address, so it reads in the new language where the user stands.
    // Work in progress a screen holds in itself (the counter's sale) is handed over to it.
    connect(&i18n(), &I18n::languageChanged, this, [this] {
        QVariant state;
        if (m_page && m_page->metaObject()->indexOfMethod("routeState()") >= 0) {
            QMetaObject::invokeMethod(m_page, "routeState", Q_RETURN_ARG(QVariant, state));
        }
        showAddress(true);
        if (state.isValid() &&
            m_page->metaObject()->indexOfMethod("setRouteState(QVariant)") >= 0) {
            QMetaObject::invokeMethod(m_page, "setRouteState", Q_ARG(QVariant, state));
        }
    });
    showAddress();
}

void RouteView::showAddress(bool rebuild) {
    const Router& current = *m_services.router;
    // A screen that follows its query (a tab, a filter) keeps its state when only the query
    // changes: it is told the new query instead of being built again.
    if (!rebuild && m_page && m_pagePath == current.path() &&
        m_page->metaObject()->indexOfMethod("setRouteQuery(QString)") >= 0) {
        QMetaObject::invokeMethod(m_page, "setRouteQuery", Q_ARG(QString, current.query()));
        return;
    }
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    const Router& router = *m_services.router;
    const auto matched = matchRoute(router.path(), router.query());
    QWidget* page = nullptr;
    bool inLayout = true;
    m_screen.clear();
    if (matched) {
        const auto& [route, match] = *matched;
        m_screen = route->screen;
        inLayout = route->inLayout;
        const auto build = route->build;
        const Services services = m_services;
        const RouteMatch where = match;
        auto screen = [build, services, where]() -> QWidget* {
            QWidget* built = build ? build(services, where) : nullptr;
            if (built == nullptr) {
                built = new QWidget; // not built yet: an empty content area
                built->setObjectName(QStringLiteral("emptyContent"));
            }
            return built;
        };
        page = route->adminOnly
                   ? new auth::RoleGuard(*m_services.localAuth, {UserRole::Admin}, screen)
                   : screen();
    }
    if (page == nullptr) {
        page = new QWidget;
        page->setObjectName(QStringLiteral("emptyContent"));
    }
    m_page = page;
    m_pagePath = router.path();
    if (inLayout) {
        m_pageHostLayout->addWidget(page);
        m_stack->setCurrentWidget(m_framed);
    } else {
        m_bareHostLayout->addWidget(page);
        m_stack->setCurrentWidget(m_bareHost);
    }
}

} // namespace kelvaro
