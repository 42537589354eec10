#pragma once

#include "hooks/Services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class Badge;
class Card;
class LoadingSpinner;
} // namespace kelvaro::ui

namespace kelvaro::pages {

// The home screen at "/": a greeting, the day's and the month's sales revenue, the customers,
// the marketplace parts on order, the repairs per state, quick links to the main tasks, the
// newest repairs and a warning about overdue ones. Its figures are read again every 30 s
// while it is shown.
class DashboardPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int RecentRows = 5;
    // From this width the banner also shows the desktop downloads.
    static constexpr int WideWidth = 1024;

    struct QuickAction {
        const char* key;      // catalogue key, or empty for a fixed text
        const char* fallback; // shown when no catalogue has the key
        const char* address;
        bool adminOnly = false;
    };
    // Every quick action in its order; the insights one only for administrators.
    static const QList<QuickAction>& quickActions();

    explicit DashboardPage(const Services& services, QWidget* parent = nullptr);

    // Both first answers are in (the figures shown instead of the page loader).
    bool isLoaded() const;

    // The greeting's name: the first word of the remote user's full name, else of the local
    // user's.
    static QString greetingName(const QString& remoteFullName, const QString& localFullName);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslateUi();
    void showState();
    void showStats();
    void showRecent();
    void showOverdue();
    void rebuildQuickActions();
    void go(const QString& address);

    Services m_services;
    QPointer<hooks::QueryObserver> m_stats;
    QPointer<hooks::QueryObserver> m_repairs;
    QPointer<hooks::QueryObserver> m_overdue;
    QJsonObject m_statsData;
    QJsonArray m_recent;
    qsizetype m_overdueCount = 0;

    QLabel* m_greeting;
    QLabel* m_subtitle;
    QPushButton* m_bannerNewRepair;
    QPushButton* m_bannerMarketplace;
    QWidget* m_downloads;
    QLabel* m_downloadsCaption;
    QList<QLabel*> m_tileCaptions;
    QList<QLabel*> m_tileTitles;
    QStackedWidget* m_stack;

    ui::Card* m_dailyCard;
    QLabel* m_daily;
    ui::Card* m_monthlyCard;
    QLabel* m_monthly;
    ui::Card* m_customersCard;
    QLabel* m_customers;
    ui::Card* m_ordersCard;
    QLabel* m_orders;
    ui::Badge* m_ordersPending;
    // Beside the figures while they are read again: what shows is the previous reading.
    ui::LoadingSpinner* m_refreshing;

    QList<QLabel*> m_counterNames;
    QLabel* m_pending;
    QLabel* m_inProgress;
    QLabel* m_completed;
    QLabel* m_overdueCounter;

    ui::Card* m_quickCard;
    QVBoxLayout* m_quickList;
    QList<QPushButton*> m_quickButtons;

    ui::Card* m_recentCard;
    QPushButton* m_viewAll;
    QVBoxLayout* m_recentRows;
    QLabel* m_noRepairs;

    ui::Card* m_backupAlert;
    QLabel* m_backupText;
    QPushButton* m_backupLink;
    ui::Card* m_overdueAlert;
    QLabel* m_overdueTitle;
    QLabel* m_overdueText;
    QPushButton* m_overdueLink;
};

} // namespace kelvaro::pages
