/*
 * Builds a scrolling figures screen for a chosen period: three key cards, a revenue chart, a sales
 * against repairs breakdown, marketplace spending, and the shop's figures as a marketplace vendor.
 * The preset buttons and both date fields all go through setPeriod. It clamps the dates between
 * the earliest allowed day and today, writes them back into the fields with their signals blocked,
 * and replaces the insights observer whenever the period changes. Each observer's changed signal
 * reaches showState, which copies results into m_figures and m_vendor and redraws the labels
 * through showFigures and showVendor. It swaps the loader for the figures once both have answered.
 * The first-record-day observer moves the earliest allowed day through applyFirstDay.
 */
#include "pages/insights/InsightsPage.h"

#include "components/charts/ChartStyle.h"
#include "components/charts/RevenueChart.h"
#include "components/charts/ShareBars.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Style.h"
#include "hooks/QueryObserver.h"
#include "hooks/useAnalytics.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/common/TextAlignment.h"
#include "store/Router.h"

#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro::pages {

namespace {

// Plain text format, so a figure or a translated string is never read as rich text markup. The
// object name lets the label be found by name.
QLabel* label(QWidget* parent, const char* objectName, ui::TextRole role) {
    auto* text = new QLabel(parent);
    text->setObjectName(QLatin1String(objectName));
    text->setTextFormat(Qt::PlainText);
    ui::setTextRole(text, role);
    return text;
}

// A key figure: its title, the value, and a line saying what it is.
ui::Card* keyCard(QWidget* parent, QLabel** value, QLabel** info, const char* valueName) {
    // The value and info labels are parented to the card but not placed in it; each caller adds
    // them to the body itself, which is how the margin card puts its value beside a badge.
    auto* card = new ui::Card(parent);
    *value = label(card, valueName, ui::TextRole::Amount);
    // The value font is scaled from its current size, e.g. 10 points becomes 16.
    QFont big = (*value)->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    (*value)->setFont(big);
    *info = label(card, "", ui::TextRole::Muted);
    (*info)->setWordWrap(true);
    return card;
}

// Fixed two decimals with no grouping or currency, e.g. 40 gives "40.00" and -3.456 gives "-3.46".
QString number(double value) {
    return QString::number(value, 'f', 2);
}

// A sign and its digits read left to right in every language, so "+40.00" never turns into
// "40.00+" in an Arabic line.
QString leftToRight(const QString& text) {
    // U+202A (left-to-right embedding) opens a left-to-right run and U+202C (pop directional
    // formatting) closes it again.
    return QChar(0x202A) + text + QChar(0x202C);
}

// Zero and gains get a leading "+": 0 gives "+0.00", 12.5 gives "+12.50", -12.5 gives "-12.50".
QString signedNumber(double value) {
    // A loss keeps its own minus sign.
    return leftToRight(value < 0 ? number(value) : QStringLiteral("+") + number(value));
}

// A missing key or a non-numeric value reads as 0, so an empty vendor object shows zeros
// everywhere.
double vendorFigure(const QJsonObject& stats, const char* key) {
    return stats.value(QLatin1String(key)).toDouble();
}

} // namespace

// Builds the whole widget tree, connects the controls, then opens on the current month. The query
// observers are made only when the services they need exist.
InsightsPage::InsightsPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("insightsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The scroll area lets a tall page scroll, and widgetResizable keeps the content as wide as
    // the view.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    // Title and the period controls beside it.
    m_header = new ui::PageHeader(content);
    auto* period = new QWidget(m_header);
    period->setObjectName(QStringLiteral("periodControls"));
    auto* periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->setSpacing(8);
    // Hidden at first; showState shows it only while figures already on screen are being read
    // again.
    m_reading = new ui::LoadingSpinner(ui::LoadingSpinner::Size::Sm, period);
    m_reading->setObjectName(QStringLiteral("figuresRefreshing"));
    QSizePolicy keepPlace = m_reading->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true); // the controls do not move as it comes and goes
    m_reading->setSizePolicy(keepPlace);
    m_reading->hide();
    periodRow->addWidget(m_reading);
    // Clicking a checkable button flips its checked state, but the click then reaches setPeriod
    // and updatePresets, which resets every button, so a click on the current preset leaves it
    // checked.
    const auto presetButton = [period, periodRow](const char* name) {
        auto* button = new QPushButton(period);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        periodRow->addWidget(button);
        return button;
    };
    m_week = presetButton("period7d");
    m_month30 = presetButton("period30d");
    m_thisMonth = presetButton("periodThisMonth");
    const auto dateEdit = [period, periodRow](const char* name) {
        auto* edit = new QDateEdit(period);
        edit->setObjectName(QLatin1String(name));
        edit->setCalendarPopup(true);
        // Dates are shown in ISO form whatever the language.
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        periodRow->addWidget(edit);
        return edit;
    };
    m_startEdit = dateEdit("startDate");
    // Its arrow is set in retranslateUi and again whenever the layout direction changes.
    m_arrow = label(period, "periodArrow", ui::TextRole::Muted);
    periodRow->addWidget(m_arrow);
    m_endEdit = dateEdit("endDate");
    m_header->addAction(period);
    layout->addWidget(m_header);

    // Order matters: index 0 is the loader and index 1 the figures, which is what isLoaded and
    // showState rely on.
    m_stack = new QStackedWidget(content);
    m_stack->setObjectName(QStringLiteral("insightsStack"));
    m_stack->addWidget(new ui::PageLoader(m_stack));
    auto* figures = new QWidget(m_stack);
    figures->setObjectName(QStringLiteral("insightsFigures"));
    auto* figuresLayout = new QVBoxLayout(figures);
    figuresLayout->setContentsMargins(0, 0, 0, 0);
    figuresLayout->setSpacing(16);
    m_stack->addWidget(figures);
    layout->addWidget(m_stack);
    layout->addStretch(1);

    // Key cards.
    auto* keys = new QHBoxLayout;
    keys->setSpacing(16);
    // keyCard hands back the labels through the member pointers, so they are set before they are
    // added here.
    m_revenueCard = keyCard(figures, &m_revenue, &m_revenueInfo, "totalRevenueValue");
    m_revenueCard->body()->addWidget(m_revenue);
    m_revenueCard->body()->addWidget(m_revenueInfo);
    m_profitCard = keyCard(figures, &m_profit, &m_profitInfo, "totalProfitValue");
    m_profitCard->body()->addWidget(m_profit);
    m_profitCard->body()->addWidget(m_profitInfo);
    m_marginCard = keyCard(figures, &m_margin, &m_marginInfo, "marginValue");
    auto* marginRow = new QHBoxLayout;
    marginRow->setSpacing(8);
    marginRow->addWidget(m_margin);
    m_marginTag = new ui::Badge(m_marginCard);
    m_marginTag->setObjectName(QStringLiteral("marginTag"));
    marginRow->addWidget(m_marginTag, 0, Qt::AlignVCenter);
    marginRow->addStretch(1);
    m_marginCard->body()->addLayout(marginRow);
    m_marginCard->body()->addWidget(m_marginInfo);
    // Equal stretch gives the three key cards the same share of the width.
    for (ui::Card* card : {m_revenueCard, m_profitCard, m_marginCard}) {
        keys->addWidget(card, 1);
    }
    figuresLayout->addLayout(keys);

    // The revenue of each day.
    m_chartCard = new ui::Card(figures);
    m_chartCard->setObjectName(QStringLiteral("revenueChartCard"));
    m_chart = new charts::RevenueChart(m_chartCard);
    m_chart->setObjectName(QStringLiteral("revenueChart"));
    m_chartCard->body()->addWidget(m_chart);
    figuresLayout->addWidget(m_chartCard);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(16);
    figuresLayout->addLayout(lower);

    // Sales against repairs.
    m_breakdownCard = new ui::Card(figures);
    m_breakdownCard->setObjectName(QStringLiteral("breakdownCard"));
    m_shares = new charts::ShareBars(m_breakdownCard);
    m_shares->setObjectName(QStringLiteral("breakdownBars"));
    m_breakdownCard->body()->addWidget(m_shares);
    // Rows 0 and 2 hold the names and shares, rows 1 and 3 the figure lines across both columns,
    // rows 4 and 5 the transaction count and average ticket. Column 0 stretches so values sit at
    // the trailing edge.
    m_breakdownGrid = new QGridLayout;
    m_breakdownGrid->setHorizontalSpacing(12);
    m_breakdownGrid->setVerticalSpacing(6);
    m_salesName = label(m_breakdownCard, "salesName", ui::TextRole::Strong);
    m_salesShare = label(m_breakdownCard, "salesShare", ui::TextRole::Amount);
    m_salesFigures = label(m_breakdownCard, "salesFigures", ui::TextRole::Muted);
    m_repairsName = label(m_breakdownCard, "repairsName", ui::TextRole::Strong);
    m_repairsShare = label(m_breakdownCard, "repairsShare", ui::TextRole::Amount);
    m_repairsFigures = label(m_breakdownCard, "repairsFigures", ui::TextRole::Muted);
    m_breakdownGrid->addWidget(m_salesName, 0, 0);
    m_breakdownGrid->addWidget(m_salesShare, 0, 1, Qt::AlignTrailing);
    m_breakdownGrid->addWidget(m_salesFigures, 1, 0, 1, 2);
    m_breakdownGrid->addWidget(m_repairsName, 2, 0);
    m_breakdownGrid->addWidget(m_repairsShare, 2, 1, Qt::AlignTrailing);
    m_breakdownGrid->addWidget(m_repairsFigures, 3, 0, 1, 2);
    m_transactionsLabel = label(m_breakdownCard, "transactionsLabel", ui::TextRole::Muted);
    m_transactions = label(m_breakdownCard, "transactionsValue", ui::TextRole::Amount);
    m_avgTicketLabel = label(m_breakdownCard, "avgTicketLabel", ui::TextRole::Muted);
    m_avgTicket = label(m_breakdownCard, "avgTicketValue", ui::TextRole::Amount);
    m_breakdownGrid->addWidget(m_transactionsLabel, 4, 0);
    m_breakdownGrid->addWidget(m_transactions, 4, 1, Qt::AlignTrailing);
    m_breakdownGrid->addWidget(m_avgTicketLabel, 5, 0);
    m_breakdownGrid->addWidget(m_avgTicket, 5, 1, Qt::AlignTrailing);
    m_breakdownGrid->setColumnStretch(0, 1);
    m_breakdownCard->body()->addLayout(m_breakdownGrid);
    lower->addWidget(m_breakdownCard, 1);

    auto* marketColumn = new QVBoxLayout;
    marketColumn->setSpacing(16);
    lower->addLayout(marketColumn, 1);

    // Marketplace parts bought for repairs.
    m_marketplaceCard = new ui::Card(figures);
    m_marketplaceCard->setObjectName(QStringLiteral("marketplaceCard"));
    auto* market = new QGridLayout;
    market->setHorizontalSpacing(12);
    m_spendLabel = label(m_marketplaceCard, "marketplaceSpendLabel", ui::TextRole::Muted);
    m_spend = label(m_marketplaceCard, "marketplaceSpendValue", ui::TextRole::Amount);
    m_gainsLabel = label(m_marketplaceCard, "projectedGainsLabel", ui::TextRole::Muted);
    m_gains = label(m_marketplaceCard, "projectedGainsValue", ui::TextRole::Amount);
    market->addWidget(m_spendLabel, 0, 0);
    market->addWidget(m_spend, 0, 1, Qt::AlignTrailing);
    market->addWidget(m_gainsLabel, 1, 0);
    market->addWidget(m_gains, 1, 1, Qt::AlignTrailing);
    market->setColumnStretch(0, 1);
    m_marketplaceCard->body()->addLayout(market);
    m_note = label(m_marketplaceCard, "marketplaceNote", ui::TextRole::Body);
    m_note->setWordWrap(true);
    m_noteDesc = label(m_marketplaceCard, "marketplaceNoteDesc", ui::TextRole::Muted);
    m_noteDesc->setWordWrap(true);
    m_marketplaceCard->body()->addWidget(m_note);
    m_marketplaceCard->body()->addWidget(m_noteDesc);
    marketColumn->addWidget(m_marketplaceCard);

    // The shop's own sales as a marketplace vendor.
    m_vendorCard = new ui::Card(figures);
    m_vendorCard->setObjectName(QStringLiteral("vendorCard"));
    auto* vendor = new QGridLayout;
    vendor->setHorizontalSpacing(12);
    // Parents the labels to m_vendorCard, so this must run after the card is created above.
    const auto vendorRow = [this, vendor](int row, QLabel** name, QLabel** value,
                                          const char* nameId, const char* valueId) {
        *name = label(m_vendorCard, nameId, ui::TextRole::Muted);
        *value = label(m_vendorCard, valueId, ui::TextRole::Amount);
        vendor->addWidget(*name, row, 0);
        vendor->addWidget(*value, row, 1, Qt::AlignTrailing);
    };
    vendorRow(0, &m_vendorSalesLabel, &m_vendorSales, "vendorSalesLabel", "vendorSalesValue");
    vendorRow(1, &m_activeProductsLabel, &m_activeProducts, "activeProductsLabel",
              "activeProductsValue");
    vendorRow(2, &m_pendingOrdersLabel, &m_pendingOrders, "pendingOrdersLabel",
              "pendingOrdersValue");
    vendorRow(3, &m_viewsLabel, &m_views, "profileViewsLabel", "profileViewsValue");
    vendor->setColumnStretch(0, 1);
    m_vendorCard->body()->addLayout(vendor);
    m_manageSales = new QPushButton(m_vendorCard);
    m_manageSales->setObjectName(QStringLiteral("manageSalesLink"));
    ui::setButtonKind(m_manageSales, ui::ButtonKind::Ghost);
    m_manageSales->setCursor(Qt::PointingHandCursor);
    m_vendorCard->body()->addWidget(m_manageSales, 0, Qt::AlignLeading);
    marketColumn->addWidget(m_vendorCard);
    marketColumn->addStretch(1);

    // Each preset ends today and is read on every click, so a page left open past midnight uses
    // the new day.
    connect(m_week, &QPushButton::clicked, this, [this] {
        setPeriod(presetStart(Preset::Week, QDate::currentDate()), QDate::currentDate());
    });
    connect(m_month30, &QPushButton::clicked, this, [this] {
        setPeriod(presetStart(Preset::Month30, QDate::currentDate()), QDate::currentDate());
    });
    connect(m_thisMonth, &QPushButton::clicked, this, [this] {
        setPeriod(presetStart(Preset::ThisMonth, QDate::currentDate()), QDate::currentDate());
    });
    // Changing one field keeps the other end. The fields are refilled inside setPeriod with their
    // signals blocked, so this runs only for user changes.
    connect(m_startEdit, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { setPeriod(date, m_end); });
    connect(m_endEdit, &QDateEdit::dateChanged, this,
            [this](const QDate& date) { setPeriod(m_start, date); });
    // Without a router the button does nothing.
    connect(m_manageSales, &QPushButton::clicked, this, [this] {
        if (m_services.router != nullptr) {
            m_services.router->navigate(QStringLiteral("/settings?tab=profile"));
        }
    });

    // The vendor figures need only the query cache; the period figures and the first day also need
    // the database.
    if (m_services.queryCache != nullptr) {
        m_vendorQuery = hooks::useVendorInsights(m_services, this);
        connect(m_vendorQuery, &hooks::QueryObserver::changed, this, &InsightsPage::showState);
    }
    if (m_services.queryCache != nullptr && m_services.database != nullptr) {
        m_firstDayQuery = hooks::useFirstRecordDay(m_services, this);
        connect(m_firstDayQuery, &hooks::QueryObserver::changed, this,
                &InsightsPage::applyFirstDay);
    }
    // retranslateUi fills every label before any result arrives, showing the default figures.
    retranslateUi();
    alignLabelsToStart(this);
    const QDate today = QDate::currentDate();
    // Opens on the current month.
    setPeriod(presetStart(Preset::ThisMonth, today), today);
    // Applies a first day the observer may already hold; later answers arrive through the changed
    // connection.
    applyFirstDay();
}

// Ignores the query until it succeeds. Only a different first day re-runs setPeriod, so the
// current dates are clamped again: with the first record 10 days ago and a start 30 days ago, the
// start moves to 10 days ago.
void InsightsPage::applyFirstDay() {
    if (!m_firstDayQuery || !m_firstDayQuery->isSuccess()) {
        return;
    }
    // A string that is not an ISO date gives an invalid QDate, which earliestDay treats as
    // unknown.
    const QDate first = QDate::fromString(m_firstDayQuery->data<QString>(), Qt::ISODate);
    if (first != m_firstDay) {
        m_firstDay = first;
        setPeriod(m_start, m_end);
    }
}

// Week reaches 7 days back and Month30 30 days back, both counting today as the end; ThisMonth
// starts on the 1st, e.g. on the 15th it spans the 1st to the 15th.
QDate InsightsPage::presetStart(Preset preset, const QDate& today) {
    switch (preset) {
    case Preset::Week:
        return today.addDays(-7);
    case Preset::Month30:
        return today.addDays(-30);
    case Preset::ThisMonth:
        return QDate(today.year(), today.month(), 1);
    }
    return today;
}

// True once showState has switched to the figures page.
bool InsightsPage::isLoaded() const {
    return m_stack->currentIndex() == 1;
}

// A language change rewrites every text; a direction change only flips the arrow and realigns
// labels. The base handler still runs for both.
void InsightsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        m_arrow->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("←")
                                                              : QStringLiteral("→"));
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

// Sets every fixed text and then redraws the texts built from figures, since those also contain
// translated words.
void InsightsPage::retranslateUi() {
    const I18n& tr = i18n();
    m_header->setTitle(
        tr.t(QStringLiteral("insights.title"), QStringLiteral("Analyses & Insights")));
    m_header->setSubtitle(tr.t(QStringLiteral("insights.subtitle"),
                               i18n().t(QStringLiteral("insightsScreen.subtitle"))));
    m_week->setText(QStringLiteral("7d"));
    m_month30->setText(QStringLiteral("30d"));
    m_thisMonth->setText(tr.t(QStringLiteral("common.thisMonth"), QStringLiteral("Mois")));
    // Accessible names copy the visible text, so they must follow the setText calls above.
    for (QPushButton* button : {m_week, m_month30, m_thisMonth}) {
        button->setAccessibleName(button->text());
    }
    m_startEdit->setAccessibleName(tr.t(QStringLiteral("analytics.startDate")));
    // The tooltip repeats the accessible name.
    m_startEdit->setToolTip(m_startEdit->accessibleName());
    m_endEdit->setAccessibleName(tr.t(QStringLiteral("analytics.endDate")));
    m_endEdit->setToolTip(m_endEdit->accessibleName());
    // The arrow points from the start field to the end field, whichever side each stands.
    m_arrow->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("←")
                                                          : QStringLiteral("→"));

    m_revenueCard->setTitle(tr.t(QStringLiteral("insights.totalRevenue")));
    m_revenueInfo->setText(tr.t(QStringLiteral("insights.revenueInfo")));
    m_profitCard->setTitle(tr.t(QStringLiteral("insights.totalProfit")));
    m_profitInfo->setText(tr.t(QStringLiteral("insights.profitInfo")));
    m_marginCard->setTitle(tr.t(QStringLiteral("insights.margin")));
    m_marginInfo->setText(tr.t(QStringLiteral("insights.marginInfo")));

    m_breakdownCard->setTitle(tr.t(QStringLiteral("insights.breakdown")));
    m_salesName->setText(tr.t(QStringLiteral("nav.sales"), QStringLiteral("Ventes (POS)")));
    m_repairsName->setText(tr.t(QStringLiteral("nav.repairs"), QStringLiteral("Réparations")));
    m_transactionsLabel->setText(tr.t(QStringLiteral("insights.totalTransactions")));
    m_avgTicketLabel->setText(tr.t(QStringLiteral("insights.avgTicket")));

    m_marketplaceCard->setTitle(tr.t(QStringLiteral("insights.marketplacePerformance")));
    m_spendLabel->setText(tr.t(QStringLiteral("insights.marketplaceSpend")));
    m_gainsLabel->setText(tr.t(QStringLiteral("insights.projectedGains")));
    m_noteDesc->setText(tr.t(QStringLiteral("insights.marketplaceNoteDesc")));

    m_vendorCard->setTitle(
        tr.t(QStringLiteral("insights.marketplaceSelling"), QStringLiteral("Ventes Marketplace")));
    m_vendorSalesLabel->setText(
        tr.t(QStringLiteral("insights.vendorSales"), QStringLiteral("Chiffre d'affaires")));
    m_activeProductsLabel->setText(
        tr.t(QStringLiteral("insights.activeProducts"), QStringLiteral("Produits Actifs")));
    m_pendingOrdersLabel->setText(
        tr.t(QStringLiteral("insights.pendingOrders"), QStringLiteral("Commandes en attente")));
    m_viewsLabel->setText(
        tr.t(QStringLiteral("insights.profileViews"), QStringLiteral("Vues Profil/Produits")));
    m_manageSales->setText(
        tr.t(QStringLiteral("insights.manageSales"), QStringLiteral("Gérer mes ventes")));
    m_manageSales->setAccessibleName(m_manageSales->text());

    // Texts built from the figures.
    showFigures();
    showVendor();
}

// Taking the minimum with today keeps the lower bound at or before today even if the first record
// is dated later, which std::clamp needs.
QDate InsightsPage::earliestDay(const QDate& firstDay, const QDate& today) {
    return firstDay.isValid() ? std::min(firstDay, today) : today.addYears(-MaxYearsBack);
}

std::pair<QDate, QDate> InsightsPage::boundedPeriod(QDate start, QDate end, const QDate& firstDay,
                                                    const QDate& today) {
    // Until the first record is known, twenty years back: a mistyped year must not make the
    // screen read (and draw) hundreds of thousands of days.
    const QDate earliest = earliestDay(firstDay, today);
    // An invalid end becomes today; a future end becomes today, and an end before the earliest day
    // becomes that day.
    end = std::clamp(end.isValid() ? end : today, earliest, today);
    // An invalid start becomes the end, and the upper bound is the end, so start never passes end:
    // a wanted start 3 days after the end becomes the end.
    start = std::clamp(start.isValid() ? start : end, earliest, end);
    return {start, end};
}

// The one path that changes the period: bound the dates, show them, refresh presets, then replace
// the insights observer if the dates differ.
void InsightsPage::setPeriod(const QDate& wantedStart, const QDate& wantedEnd) {
    const auto [start, end] =
        boundedPeriod(wantedStart, wantedEnd, m_firstDay, QDate::currentDate());
    // Showing the new dates must not come back here as two half-changed periods.
    {
        // Without the blockers, setDate and setDateRange would emit dateChanged and call setPeriod
        // again with one new and one old date.
        const QSignalBlocker blockStart(m_startEdit);
        const QSignalBlocker blockEnd(m_endEdit);
        m_start = start;
        m_end = end;
        // The ranges come first so the new dates are not clamped to the old ones: an end before
        // the old start would otherwise be pushed up to that start.
        updateDateRanges();
        m_startEdit->setDate(start);
        m_endEdit->setDate(end);
    }
    // Same period and an observer already exists: only the preset buttons are refreshed, since
    // today may have moved.
    if (m_insights && m_insightsStart == start && m_insightsEnd == end) {
        updatePresets();
        return;
    }
    m_insightsStart = start;
    m_insightsEnd = end;
    updatePresets();
    // The old observer is deleted before the new one is made, and its connections go with it, so a
    // late answer for the previous period never reaches showState.
    delete m_insights;
    if (m_services.queryCache != nullptr && m_services.database != nullptr) {
        m_insights = hooks::useInsights(m_services, start.toString(Qt::ISODate),
                                        end.toString(Qt::ISODate), this);
        connect(m_insights, &hooks::QueryObserver::changed, this, &InsightsPage::showState);
    }
    // Runs at once so a result the new observer already holds, or its loading state, shows without
    // waiting for a signal.
    showState();
}

// The start field allows the earliest day up to the current end, the end field the current start
// up to today, so the user cannot pick a start after the end.
void InsightsPage::updateDateRanges() {
    const QDate today = QDate::currentDate();
    const QDate earliest = earliestDay(m_firstDay, today);
    // From before to: each field stops at the other's date.
    m_startEdit->setDateRange(earliest, m_end);
    m_endEdit->setDateRange(m_start, today);
}

// A preset is marked when the period ends today and starts where that preset would start after
// bounding. With the first record 3 days ago, Week and Month30 both start there, so both are
// marked at once.
void InsightsPage::updatePresets() {
    const QDate today = QDate::currentDate();
    const QList<std::pair<QPushButton*, Preset>> presets{
        {m_week, Preset::Week}, {m_month30, Preset::Month30}, {m_thisMonth, Preset::ThisMonth}};
    for (const auto& [button, preset] : presets) {
        // A preset that reaches back past the first record starts there.
        const bool current =
            m_end == today &&
            m_start == boundedPeriod(presetStart(preset, today), today, m_firstDay, today).first;
        button->setChecked(current);
        // The button style follows the checked state.
        ui::setButtonKind(button, current ? ui::ButtonKind::Primary : ui::ButtonKind::Secondary);
    }
}

// A pending period query leaves the previous figures in place; success copies its data, failure
// resets to default figures.
void InsightsPage::showState() {
    if (m_insights && m_insights->isSuccess()) {
        m_figures = m_insights->data<InsightsData>();
        m_figuresShown = true;
        showFigures();
    } else if (m_insights && m_insights->isError()) {
        // A figure that cannot be computed shows 0.
        m_figures = InsightsData();
        m_figuresShown = true;
        showFigures();
    }
    if (m_vendorQuery) {
        // Not signed in, unreachable or failed: zeros.
        m_vendor = m_vendorQuery->isSuccess() ? m_vendorQuery->data<QJsonObject>() : QJsonObject();
        showVendor();
    }
    // With no vendor observer the vendor side counts as answered.
    const bool vendorAnswered = !m_vendorQuery || !m_vendorQuery->isPending();
    if (m_figuresShown && vendorAnswered) {
        // Only index 1 is ever set here, so once the figures appear the loader does not come back.
        m_stack->setCurrentIndex(1);
    }
    // The figures shown are an earlier reading (of this period before a write, or of the
    // period before) while the period is read.
    m_reading->setVisible(m_figuresShown && m_insights && m_insights->isFetching());
}

// Writes every figure-derived text from m_figures; it is called both on new data and after a
// language change.
void InsightsPage::showFigures() {
    const I18n& tr = i18n();
    const InsightsData& d = m_figures;
    m_revenue->setText(money::format(d.summary.totalRevenue, money::Currency::Interface));
    m_profit->setText(money::format(d.summary.totalProfit, money::Currency::Interface));
    // One decimal with a percent sign, e.g. 23.456 gives "23.5%".
    m_margin->setText(QString::number(d.summary.margin, 'f', 1) + QLatin1Char('%'));
    const bool good = isGoodMargin(d.summary.margin);
    m_marginTag->setText(
        good ? QStringLiteral("↑ ") + i18n().t(QStringLiteral("insightsScreen.good"))
             : QStringLiteral("↓ ") + i18n().t(QStringLiteral("insightsScreen.low")));
    m_marginTag->setTone(good ? ui::Tone::Success : ui::Tone::Danger);
    m_marginTag->setAccessibleName(good ? i18n().t(QStringLiteral("insightsScreen.good"))
                                        : i18n().t(QStringLiteral("insightsScreen.low")));

    m_chart->setSeries(d.series);
    m_chartCard->setTitle(d.series.byMonth ? tr.t(QStringLiteral("analytics.revenuePerMonth"))
                                           : tr.t(QStringLiteral("analytics.revenuePerDay")));

    // A revenue of zero or less divides by 1 instead. With revenue 200, sales 150 and repairs 50,
    // the shares are 75 and 25.
    const double base = d.summary.totalRevenue > 0 ? d.summary.totalRevenue : 1;
    const double salesShare = d.sales.revenue / base * 100;
    const double repairsShare = d.repairs.revenue / base * 100;
    m_salesShare->setText(QString::number(qRound(salesShare)) + QLatin1Char('%'));
    m_repairsShare->setText(QString::number(qRound(repairsShare)) + QLatin1Char('%'));
    // Fills the translated line with the revenue, the cost written with a minus sign, and the
    // signed profit: revenue 100, cost 60, profit 40 give "100.00", "-60.00" and "+40.00".
    const auto lineOf = [](const InsightStats& stats) {
        return i18n()
            .t(QStringLiteral("insightsScreen.line"))
            .arg(number(stats.revenue), leftToRight(QStringLiteral("-") + number(stats.cost)),
                 signedNumber(stats.profit));
    };
    m_salesFigures->setText(lineOf(d.sales));
    m_repairsFigures->setText(lineOf(d.repairs));
    // The bars take their names from the name labels, so those must already hold their text, as
    // retranslateUi ensures.
    m_shares->setShares({{m_salesName->text(), salesShare, charts::salesColour()},
                         {m_repairsName->text(), repairsShare, charts::repairsColour()}});
    // The average ticket divides by 1 when there are no transactions: revenue 500 over 4
    // transactions gives "125.00", and zero transactions give the revenue itself.
    const qint64 transactions = d.sales.count + d.repairs.count;
    m_transactions->setText(QString::number(transactions));
    m_avgTicket->setText(
        number(d.summary.totalRevenue / double(transactions > 0 ? transactions : 1)));

    m_spend->setText(money::format(d.marketplace.spend, money::Currency::Interface));
    // The projected gain is shown with its sign and the translated currency word after it.
    m_gains->setText(signedNumber(d.marketplace.projectedGain) + QLatin1Char(' ') +
                     i18n().t(QStringLiteral("common.currency"), QStringLiteral("TND")));
    // The note's count placeholder is filled with the number of marketplace purchases.
    m_note->setText(tr.t(QStringLiteral("insights.marketplaceNote"),
                         {{QStringLiteral("count"), d.marketplace.count}}));
}

// Counts are cut to whole numbers through qint64, e.g. 3.0 is shown as "3".
void InsightsPage::showVendor() {
    m_vendorSales->setText(
        money::format(vendorFigure(m_vendor, "totalSales"), money::Currency::Interface));
    m_activeProducts->setText(QString::number(qint64(vendorFigure(m_vendor, "activeProducts"))));
    m_pendingOrders->setText(QString::number(qint64(vendorFigure(m_vendor, "pendingOrders"))));
    m_views->setText(QString::number(qint64(vendorFigure(m_vendor, "views"))));
}

} // namespace kelvaro::pages
