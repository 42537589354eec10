#pragma once

#include <QList>
#include <QString>

namespace kelvaro::layout {

// One entry of the navigation: where it leads, its label key, its symbol.
struct NavItem {
    QString path;
    QString labelKey;
    QString symbol;
    bool adminOnly = false;
    bool carriesUnreadBadge = false;
};

// Every navigation item, in display order.
const QList<NavItem>& navigationItems();

// The items a user may see: administrators see everything, others all but the settings.
QList<NavItem> visibleItems(bool isAdmin);

// The five items of the narrow window's bottom bar: the first, second, third and sixth visible
// items and the last one.
QList<NavItem> bottomBarItems(const QList<NavItem>& visible);

// An item is current only when its address is exactly the current one.
bool isCurrent(const NavItem& item, const QString& currentPath);

// The unread badge text: empty for none, the number up to 9, "9+" above.
QString unreadBadgeText(int count);

// Windows at least this wide show the fixed sidebar; narrower ones fold it away.
inline constexpr int WideWindowMinWidth = 1024;
inline constexpr int SidebarWidth = 256;
inline constexpr int NarrowBarHeight = 64;
inline constexpr int UnreadPollIntervalMs = 30000;

} // namespace kelvaro::layout
