#include "components/charts/ShareBars.h"

#include "components/charts/ChartStyle.h"
#include "i18n/I18n.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QValueAxis>
#include <QVBoxLayout>

namespace kelvaro::charts {

ShareBars::ShareBars(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = makeChartView(this);
    m_view->setObjectName(QStringLiteral("shareBarsView"));
    m_view->chart()->legend()->hide();
    m_view->setMinimumHeight(120);
    layout->addWidget(m_view);
}

void ShareBars::setShares(const QList<Share>& shares) {
    m_shares = shares;
    rebuild();
}

void ShareBars::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        rebuild();
    }
    QWidget::changeEvent(event);
}

void ShareBars::rebuild() {
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // One stacked row per part, with that part's value alone in its row, so that each row
    // takes its part's colour. The first part is the top row.
    auto* series = new QHorizontalStackedBarSeries;
    QStringList labels;
    QStringList spoken;
    const qsizetype rows = m_shares.size();
    for (qsizetype i = 0; i < rows; ++i) {
        const Share& share = m_shares.at(i);
        auto* set = new QBarSet(share.label);
        set->setColor(share.colour);
        set->setBorderColor(share.colour);
        for (qsizetype row = 0; row < rows; ++row) {
            set->append(row == rows - 1 - i ? share.percent : 0.0);
        }
        series->append(set);
        labels.prepend(share.label);
        spoken.append(share.label + QStringLiteral(" ") + QString::number(qRound(share.percent)) +
                      QStringLiteral(" %"));
    }
    series->setBarWidth(0.6);
    chart->addSeries(series);

    const QFont font = this->font();
    auto* parts = new QBarCategoryAxis;
    parts->append(labels);
    parts->setGridLineVisible(false);
    styleAxis(parts, font);
    parts->setLabelsFont(font);
    parts->setLabelsColor(palette().color(QPalette::WindowText));
    auto* percent = new QValueAxis;
    percent->setRange(0, 100);
    percent->setTickCount(5);
    percent->setLabelFormat(QStringLiteral("%.0f %%"));
    styleAxis(percent, font);

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    percent->setReverse(rightToLeft);
    chart->addAxis(parts, rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignBottom);
    series->attachAxis(parts);
    series->attachAxis(percent);

    const QString description = spoken.join(QStringLiteral(", "));
    m_view->setAccessibleName(i18n().t(QStringLiteral("insights.breakdown")));
    m_view->setAccessibleDescription(description);
    setAccessibleName(m_view->accessibleName());
    setAccessibleDescription(description);
}

} // namespace kelvaro::charts
