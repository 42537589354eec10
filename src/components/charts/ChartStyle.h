#pragma once

#include <QColor>
#include <QLocale>
#include <QString>

class QAbstractAxis;
class QChart;
class QChartView;
class QWidget;

// What every chart shares: the shared colours, the application's font, no background of its
// own (charts sit on cards), and right-to-left languages read from the right.
namespace kelvaro::charts {

// Series colours: sales, repairs (a lighter shade of the same blue), profit.
QColor salesColour();
QColor repairsColour();
QColor profitColour();

// A chart view ready to take series: antialiased, transparent, no animations (figures are read
// again every half minute), the legend at the bottom in the application's font.
QChartView* makeChartView(QWidget* parent);

// Labels, grid and line of an axis in the muted colours of the style.
void styleAxis(QAbstractAxis* axis, const QFont& font);

// The locale of the interface language: month names and digits on the axes.
QLocale interfaceLocale();

} // namespace kelvaro::charts
