#include "components/charts/ChartStyle.h"

#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QValueAxis>

namespace kelvaro::charts {

QColor salesColour() {
    return ui::theme::Primary;
}

QColor repairsColour() {
    // The primary blue at 45 % over white: the second part of the same stack.
    const QColor p = ui::theme::Primary;
    const auto mix = [](int c) { return int(c * 0.45 + 255 * 0.55); };
    return QColor(mix(p.red()), mix(p.green()), mix(p.blue()));
}

QColor profitColour() {
    return ui::theme::Success;
}

QChartView* makeChartView(QWidget* parent) {
    auto* chart = new QChart;
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(QApplication::font());
    chart->legend()->setLabelColor(ui::theme::Text);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    // The card behind the chart shows through.
    view->viewport()->setAutoFillBackground(false);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setFocusPolicy(Qt::NoFocus);
    return view;
}

void styleAxis(QAbstractAxis* axis, const QFont& font) {
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.85);
    axis->setLabelsFont(small);
    axis->setLabelsColor(ui::theme::Muted);
    axis->setGridLineColor(ui::theme::Border);
    axis->setLinePenColor(ui::theme::Border);
    axis->setShadesVisible(false);
    if (auto* values = qobject_cast<QValueAxis*>(axis)) {
        values->setMinorGridLineVisible(false);
    }
}

QLocale interfaceLocale() {
    const QString code = i18n().displayLanguage();
    // Tunisian Arabic month names, Western digits as the shops write them.
    if (code == QLatin1String("ar")) {
        QLocale locale(QLocale::Arabic, QLocale::Tunisia);
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        return locale;
    }
    return QLocale(code);
}

} // namespace kelvaro::charts
