#pragma once

#include "hooks/Services.h"
#include "records/Insights.h"

#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <utility>

class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class Badge;
class Card;
class LoadingSpinner;
class PageHeader;
} // namespace kelvaro::ui

namespace kelvaro::charts {
class RevenueChart;
class ShareBars;
} // namespace kelvaro::charts

namespace kelvaro::pages {

// The shop's performance over a chosen period at /insights: revenue, profit and margin, the
// revenue of each day as a chart, the split between counter sales and repairs, the
// marketplace parts bought for repairs and the shop's own selling figures on the marketplace.
class InsightsPage : public QWidget {
    Q_OBJECT
public:
    explicit InsightsPage(const Services& services, QWidget* parent = nullptr);

    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    // Both first answers are in (figures shown instead of the page loader).
    bool isLoaded() const;

    // "Good" above 20 %, else "Low".
    static bool isGoodMargin(double margin) { return margin > 20; }

    // The period that can be shown: from before to, nothing after today nor before the shop's
    // first record (`firstDay`, null while unknown or when there is none yet).
    static std::pair<QDate, QDate> boundedPeriod(QDate start, QDate end, const QDate& firstDay,
                                                 const QDate& today);

protected:
    void changeEvent(QEvent* event) override;

private:
    static constexpr int MaxYearsBack = 20;
    // The first day a period may start on.
    static QDate earliestDay(const QDate& firstDay, const QDate& today);
    enum class Preset { Week, Month30, ThisMonth };
    static QDate presetStart(Preset preset, const QDate& today);

    void retranslateUi();
    void setPeriod(const QDate& start, const QDate& end);
    void showState();
    void showFigures();
    void showVendor();
    void updatePresets();
    void updateDateRanges();
    void applyFirstDay();

    Services m_services;
    QDate m_start;
    QDate m_end;
    InsightsData m_figures;
    QJsonObject m_vendor;
    bool m_figuresShown = false;
    QPointer<hooks::QueryObserver> m_insights;
    QPointer<hooks::QueryObserver> m_vendorQuery;
    QPointer<hooks::QueryObserver> m_firstDayQuery;
    QDate m_firstDay;
    QDate m_insightsStart; // the period m_insights reads
    QDate m_insightsEnd;

    ui::PageHeader* m_header;
    // Beside the period while its figures are read: what shows is an earlier reading.
    ui::LoadingSpinner* m_reading;
    QPushButton* m_week;
    QPushButton* m_month30;
    QPushButton* m_thisMonth;
    QDateEdit* m_startEdit;
    QLabel* m_arrow;
    QDateEdit* m_endEdit;
    QStackedWidget* m_stack;

    ui::Card* m_revenueCard;
    QLabel* m_revenue;
    QLabel* m_revenueInfo;
    ui::Card* m_profitCard;
    QLabel* m_profit;
    QLabel* m_profitInfo;
    ui::Card* m_marginCard;
    QLabel* m_margin;
    QLabel* m_marginInfo;
    ui::Badge* m_marginTag;

    ui::Card* m_chartCard;
    charts::RevenueChart* m_chart;

    ui::Card* m_breakdownCard;
    charts::ShareBars* m_shares;
    QGridLayout* m_breakdownGrid;
    QLabel* m_salesName;
    QLabel* m_salesShare;
    QLabel* m_salesFigures;
    QLabel* m_repairsName;
    QLabel* m_repairsShare;
    QLabel* m_repairsFigures;
    QLabel* m_transactionsLabel;
    QLabel* m_transactions;
    QLabel* m_avgTicketLabel;
    QLabel* m_avgTicket;

    ui::Card* m_marketplaceCard;
    QLabel* m_spendLabel;
    QLabel* m_spend;
    QLabel* m_gainsLabel;
    QLabel* m_gains;
    QLabel* m_note;
    QLabel* m_noteDesc;

    ui::Card* m_vendorCard;
    QLabel* m_vendorSalesLabel;
    QLabel* m_vendorSales;
    QLabel* m_activeProductsLabel;
    QLabel* m_activeProducts;
    QLabel* m_pendingOrdersLabel;
    QLabel* m_pendingOrders;
    QLabel* m_viewsLabel;
    QLabel* m_views;
    QPushButton* m_manageSales;
};

} // namespace kelvaro::pages
