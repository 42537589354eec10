#include "components/charts/RevenueChart.h"

#include "components/charts/ChartStyle.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"

#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QLineSeries>
#include <QPen>
#include <QSet>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvaro::charts {

namespace {

// About this many labels fit under the bars; the others stay unlabelled.
constexpr int MaxLabels = 12;

} // namespace

RevenueChart::RevenueChart(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = makeChartView(this);
    m_view->setObjectName(QStringLiteral("revenueChartView"));
    m_view->setMinimumHeight(260);
    layout->addWidget(m_view);
    rebuild();
}

void RevenueChart::setSeries(const RevenueSeries& series) {
    if (series == m_series && !m_view->chart()->series().isEmpty()) {
        return;
    }
    m_series = series;
    rebuild();
}

void RevenueChart::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        rebuild();
    }
    QWidget::changeEvent(event);
}

QString RevenueChart::barLabel(const RevenuePoint& point, bool withMonth) const {
    const QLocale locale = interfaceLocale();
    if (m_series.byMonth) {
        return locale.toString(point.start, QStringLiteral("MMM yy"));
    }
    return withMonth ? locale.toString(point.start, QStringLiteral("d MMM"))
                     : locale.toString(point.start, QStringLiteral("d"));
}

QString RevenueChart::summary() const {
    const I18n& tr = i18n();
    if (m_series.points.isEmpty()) {
        return tr.t(QStringLiteral("analytics.chartEmpty"));
    }
    double sales = 0;
    double repairs = 0;
    double profit = 0;
    const RevenuePoint* best = &m_series.points.first();
    for (const RevenuePoint& point : m_series.points) {
        sales += point.salesRevenue;
        repairs += point.repairRevenue;
        profit += point.profit();
        if (point.revenue() > best->revenue()) {
            best = &point;
        }
    }
    if (sales == 0 && repairs == 0) {
        return tr.t(QStringLiteral("analytics.chartEmpty"));
    }
    const QLocale locale = interfaceLocale();
    const QString format =
        m_series.byMonth ? QStringLiteral("MMMM yyyy") : QStringLiteral("d MMMM yyyy");
    return tr.t(QStringLiteral("analytics.chartSummary"),
                {{QStringLiteral("start"), locale.toString(m_series.points.first().start, format)},
                 {QStringLiteral("end"), locale.toString(m_series.points.last().start, format)},
                 {QStringLiteral("sales"), money::format(sales, money::Currency::Interface)},
                 {QStringLiteral("repairs"), money::format(repairs, money::Currency::Interface)},
                 {QStringLiteral("profit"), money::format(profit, money::Currency::Interface)},
                 {QStringLiteral("best"), locale.toString(best->start, format)},
                 {QStringLiteral("bestAmount"),
                  money::format(best->revenue(), money::Currency::Interface)}});
}

void RevenueChart::rebuild() {
    const I18n& tr = i18n();
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    auto* sales = new QBarSet(tr.t(QStringLiteral("analytics.salesSeries")));
    sales->setColor(salesColour());
    sales->setBorderColor(salesColour());
    auto* repairs = new QBarSet(tr.t(QStringLiteral("analytics.repairsSeries")));
    repairs->setColor(repairsColour());
    repairs->setBorderColor(repairsColour());
    auto* profit = new QLineSeries;
    profit->setName(tr.t(QStringLiteral("analytics.profitSeries")));
    QPen pen(profitColour());
    pen.setWidthF(2.5);
    profit->setPen(pen);
    profit->setPointsVisible(m_series.points.size() <= 31);

    double low = 0;
    double high = 0;
    const qsizetype count = m_series.points.size();
    for (qsizetype i = 0; i < count; ++i) {
        const RevenuePoint& point = m_series.points.at(i);
        sales->append(point.salesRevenue);
        repairs->append(point.repairRevenue);
        profit->append(double(i), point.profit());
        low = std::min(low, point.profit());
        high = std::max({high, point.revenue(), point.profit()});
    }
    auto* bars = new QStackedBarSeries;
    bars->append(sales);
    bars->append(repairs);
    bars->setBarWidth(count > 31 ? 0.8 : 0.65);
    chart->addSeries(bars);
    chart->addSeries(profit);

    const QFont font = this->font();
    auto* days = new QCategoryAxis;
    days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    days->setRange(-0.5, std::max<double>(count, 1) - 0.5);
    days->setStartValue(-0.5);
    const int every = std::max<int>(1, int(std::ceil(double(count) / MaxLabels)));
    QSet<QString> used; // the axis keeps one category per label
    for (qsizetype i = 0; i < count; i += every) {
        const RevenuePoint& point = m_series.points.at(i);
        QString label = barLabel(point, i == 0 || point.start.day() <= every);
        if (used.contains(label)) {
            label = barLabel(point, true);
        }
        used.insert(label);
        days->append(label, double(i));
    }
    days->setGridLineVisible(false);
    styleAxis(days, font);

    auto* amounts = new QValueAxis;
    amounts->setRange(low, high > low ? high : low + 1);
    amounts->applyNiceNumbers();
    amounts->setLabelFormat(QStringLiteral("%.0f"));
    styleAxis(amounts, font);

    // Right to left: time runs from the right, the amounts stand at the start of the line.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    days->setReverse(rightToLeft);
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(amounts, rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(days);
        series->attachAxis(amounts);
    }
    chart->legend()->setFont(font);

    const QString title = m_series.byMonth ? tr.t(QStringLiteral("analytics.revenuePerMonth"))
                                           : tr.t(QStringLiteral("analytics.revenuePerDay"));
    m_view->setAccessibleName(title);
    m_view->setAccessibleDescription(summary());
    setAccessibleName(title);
    setAccessibleDescription(m_view->accessibleDescription());
    setToolTip(m_view->accessibleDescription());
}

} // namespace kelvaro::charts
