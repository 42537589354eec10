#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

// The program's symbols and flags. Symbols are our own line artwork (SVG files in
// components/ui/symbols, black strokes on a 24-unit grid) tinted when drawn; flags are drawn
// in code. Both stay sharp at any scale.
namespace kelvaro::ui::symbols {

// The flag shown for a language code: "en" the United Kingdom, "fr" France, "ar" Tunisia.
void paintFlag(QPainter& painter, const QRectF& rect, const QString& languageCode);
QPixmap flag(const QString& languageCode, const QSize& size, qreal devicePixelRatio = 1.0);

// Line symbols in `colour`, drawn in a square. ChevronStart and ChevronEnd point where a line
// of text starts and ends in `direction`.
enum class Symbol {
    Globe,
    Search,
    Close,
    ChevronStart,
    ChevronEnd,
    Inbox,
    Wrench,
    User,
    Cart,
    Gear,
    House,
    Logout,
    Menu,
    People,
    Plus,
    Receipt,
    Shield,
    Smartphone,
    Store,
    Truck,
    Wallet,
    Chart,
    Database,
    Gift,
    Server,
    // Catalogue and devices: actions, warnings and the device types.
    Box,
    Console,
    Desktop,
    Laptop,
    Other,
    Pencil,
    Smartwatch,
    Tablet,
    Tag,
    Trash,
    Upload,
    Warning,
    // The repair list: its two layouts and reprinting.
    Columns,
    List,
    Printer,
};
void paintSymbol(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& colour,
                 Qt::LayoutDirection direction = Qt::LeftToRight);
QIcon icon(Symbol symbol, const QColor& colour, int size = 16,
           Qt::LayoutDirection direction = Qt::LeftToRight);

// The symbol of a name as tables of plain data give it ("house", "wrench", "chevron-start").
std::optional<Symbol> symbolNamed(const QString& name);
// The icon of a named symbol; an empty icon for a name no symbol has.
QIcon icon(const QString& name, const QColor& colour, int size = 16);

} // namespace kelvaro::ui::symbols
