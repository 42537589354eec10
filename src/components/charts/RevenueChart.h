#pragma once

#include "records/Insights.h"

#include <QWidget>

class QChartView;

namespace kelvaro::charts {

// Revenue of each day of a period (each month of a long one): counter sales and repairs
// stacked, profit as a line. Its accessible description sums it up in words, for readers who
// cannot see it. Follows the language (texts, month names) and its direction: in Arabic the
// days run from the right and the amounts stand on the right.
class RevenueChart : public QWidget {
    Q_OBJECT
public:
    explicit RevenueChart(QWidget* parent = nullptr);

    void setSeries(const RevenueSeries& series);
    const RevenueSeries& series() const { return m_series; }
    // The words of the accessible description.
    QString summary() const;
    QChartView* view() const { return m_view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    QString barLabel(const RevenuePoint& point, bool withMonth) const;

    RevenueSeries m_series;
    QChartView* m_view;
};

} // namespace kelvaro::charts
