#pragma once

#include "hooks/Services.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace kelvaro {

namespace api {
class RemoteServices;
}
namespace ui {
class Badge;
class PageHeader;
} // namespace ui

namespace pages {

// `/settings`: the shop's marketplace connection and profile, loyalty, users, catalogue,
// insights, backup, ERPNext connection and program information, one tab each. The `tab` query
// names the tab shown; choosing a tab rewrites it.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    // Builds the screen of another route by its name ("UsersPage"); null when not available.
    using ScreenFactory = std::function<QWidget*(const QString& screen)>;

    // Below this width the tabs show their symbols only.
    static constexpr int NarrowWidth = 640;

    SettingsPage(const Services& services, api::RemoteServices* remote, ScreenFactory screens,
                 const QString& query = {}, QWidget* parent = nullptr);

    // The eight tabs in display order, and whether each is for administrators only.
    static const QStringList& tabNames();
    static bool adminOnly(const QString& tab);
    // The tab a query names ("tab=backup"), else "profile".
    static QString tabFromQuery(const QString& query);

    QString currentTab() const { return m_current; }

public slots:
    // The router's query changed while this screen is shown.
    Q_INVOKABLE void setRouteQuery(const QString& query);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTab(const QString& tab);
    QWidget* tabContent(const QString& tab);
    void retranslateUi();
    void updateModeBadge();
    void updateTabLabels();

    Services m_services;
    api::RemoteServices* m_remote;
    ScreenFactory m_screens;
    bool m_isAdmin = false;
    QString m_current;
    ui::PageHeader* m_header;
    ui::Badge* m_modeBadge;
    QTabBar* m_tabs;
    QStackedWidget* m_stack;
    QWidget* m_emptyTab;
    QHash<QString, QWidget*> m_built;
};

} // namespace pages
} // namespace kelvaro
