/*
 * Holds the fixed navigation list and the small rules built on it. These decide which items a user
 * sees, which reach the narrow bottom bar, which item is current and how an unread count reads in
 * a badge.
 */
#include "components/layout/Navigation.h"

namespace kelvaro::layout {

const QList<NavItem>& navigationItems() {
    static const QList<NavItem> items = {
        {QStringLiteral("/"), QStringLiteral("nav.dashboard"), QStringLiteral("house")},
        {QStringLiteral("/repairs"), QStringLiteral("nav.repairs"), QStringLiteral("wrench")},
        {QStringLiteral("/customers"), QStringLiteral("nav.customers"), QStringLiteral("people")},
        {QStringLiteral("/devices"), QStringLiteral("nav.devices"), QStringLiteral("smartphone")},
        {QStringLiteral("/pos"), QStringLiteral("nav.pos"), QStringLiteral("cart")},
        {QStringLiteral("/sales"), QStringLiteral("nav.sales"), QStringLiteral("receipt")},
        {QStringLiteral("/marketplace"), QStringLiteral("nav.marketplace"), QStringLiteral("cart"),
         false, true},
        {QStringLiteral("/sourcing"), QStringLiteral("nav.sourcing"), QStringLiteral("truck")},
        {QStringLiteral("/wallet"), QStringLiteral("nav.wallet"), QStringLiteral("wallet")},
        {QStringLiteral("/vendor"), QStringLiteral("nav.vendor"), QStringLiteral("store")},
        {QStringLiteral("/settings"), QStringLiteral("nav.settings"), QStringLiteral("gear"), true},
    };
    return items;
}

QList<NavItem> visibleItems(bool isAdmin) {
    QList<NavItem> visible;
    for (const NavItem& item : navigationItems()) {
        if (isAdmin || !item.adminOnly) {
            visible.append(item);
        }
    }
    return visible;
}

// Takes visible positions 0, 1, 2 and 5 where they exist, then adds the last item only when there
// are more than six, so position 5 is never added twice. An administrator's eleven items give
// dashboard, repairs, customers, sales and settings. Other users have ten items, so the bar ends
// with the vendor entry.
QList<NavItem> bottomBarItems(const QList<NavItem>& visible) {
    QList<NavItem> bar;
    for (const int index : {0, 1, 2, 5}) {
        if (index < visible.size()) {
            bar.append(visible.at(index));
        }
    }
    if (visible.size() > 6) {
        bar.append(visible.last());
    }
    return bar;
}

bool isCurrent(const NavItem& item, const QString& currentPath) {
    return item.path == currentPath;
}

// Zero and negative counts give an empty text, which hides the badge. A count of 7 reads "7" and
// 12 reads "9+".
QString unreadBadgeText(int count) {
    if (count <= 0) {
        return {};
    }
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

} // namespace kelvaro::layout
