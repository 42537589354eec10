#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// Line symbols of the marketplace screens, drawn in code like the shared ones.
namespace kelvaro::marketplace::symbols {

enum class Symbol {
    Package,
    Heart,
    HeartFilled,
    Cart,
    Compare,
    Star,
    StarFilled,
    Building,
    Phone,
    Mail,
    Person,
    Send,
    Plus,
    Minus,
    Trash,
    Back,
    Close,
    Message,
};

void paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& colour,
           Qt::LayoutDirection direction = Qt::LeftToRight);
QIcon icon(Symbol symbol, const QColor& colour, int size = 16,
           Qt::LayoutDirection direction = Qt::LeftToRight);

} // namespace kelvaro::marketplace::symbols
