#pragma once

#include "App/Routes.h"
#include "hooks/Services.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;
class QVBoxLayout;

namespace kelvaro {

// The route table on screen: the screen of the router's current address, inside the main
// layout (or, for the marketplace sign-in, without it). Administrator-only screens sit behind
// a role guard; an address without a route, or whose screen is not built yet, shows an empty
// content area inside the layout. A language change builds the screen on display again.
class RouteView : public QWidget {
    Q_OBJECT
public:
    // Wraps the host of the screens in the main layout; the layout keeps the host as its
    // content area. Without one the host is shown as it is.
    using LayoutFactory = std::function<QWidget*(QWidget* pageHost)>;

    RouteView(const Services& services, LayoutFactory layout = {}, QWidget* parent = nullptr);

    // The screen shown now (a role guard for administrator-only routes).
    QWidget* currentPage() const { return m_page; }
    // The route's screen name ("UsersPage"), empty for an address without a route.
    QString currentScreen() const { return m_screen; }

private:
    // Shows the router's address; `rebuild` builds its screen again even when only the query
    // changed (a language change).
    void showAddress(bool rebuild = false);

    Services m_services;
    QStackedLayout* m_stack;
    QWidget* m_framed;
    QWidget* m_pageHost;
    QVBoxLayout* m_pageHostLayout;
    QWidget* m_bareHost;
    QVBoxLayout* m_bareHostLayout;
    QPointer<QWidget> m_page;
    QString m_pagePath; // the address, without its query, of m_page
    QString m_screen;
};

} // namespace kelvaro
