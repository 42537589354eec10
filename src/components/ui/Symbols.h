#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Symbols and flags drawn in code, so they stay sharp at any scale and need no image files.
namespace kelvaro::ui::symbols {

// The flag shown for a language code: "en" the United Kingdom, "fr" France, "ar" Tunisia.
void paintFlag(QPainter& painter, const QRectF& rect, const QString& languageCode);
QPixmap flag(const QString& languageCode, const QSize& size, qreal devicePixelRatio = 1.0);

// Line symbols in `colour`, drawn in a square.
enum class Symbol { Globe, Search, Close, ChevronStart, ChevronEnd, Inbox, Wrench, User };
void paintSymbol(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& colour,
                 Qt::LayoutDirection direction = Qt::LeftToRight);
QIcon icon(Symbol symbol, const QColor& colour, int size = 16,
           Qt::LayoutDirection direction = Qt::LeftToRight);

} // namespace kelvaro::ui::symbols
