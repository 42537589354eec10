/*
 * Draws the language flags in code and the line symbols from SVG resources, tinted to a requested
 * colour. Flags go through paintFlag, which picks one painter per language code, and flag() wraps
 * that in a transparent pixmap. Symbols go through render, which registers the resources on its
 * first call, loads the file that fileOf picks for the symbol and layout direction, and recolours
 * the black artwork. icon() keeps the rendered 1x and 2x pixmaps in one process-wide table keyed
 * by symbol, colour, size and direction. symbolNamed and the name-taking icon map plain-data names
 * through the same entries table.
 */
#include "components/ui/Symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QtMath>

// Resources of a static library must be registered by hand, outside any namespace.
static void registerSymbolResources() {
    // Called from render's first call, before any symbol file is opened.
    Q_INIT_RESOURCE(symbols);
}

namespace kelvaro::ui::symbols {

namespace {

// Ten points alternate between the outer and the inner radius, 36 degrees apart, so the even
// points are the five tips. The -90 degrees makes the first tip point straight up at rotation 0,
// since screen y grows downwards. A rotation of -18 turns the first tip to -108 degrees.
QPolygonF star(QPointF centre, qreal outer, qreal inner, qreal rotation) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(rotation - 90.0 + i * 36.0);
        points << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return points;
}

void paintUnitedKingdom(QPainter& p, const QRectF& r) {
    const QColor blue(0x01, 0x21, 0x69);
    const QColor red(0xc8, 0x10, 0x2e);
    p.fillRect(r, blue);
    // The clip keeps the wide diagonal pens, whose ends reach past the corners, inside the flag.
    // The save and restore pair drops the clip again for the caller.
    p.save();
    p.setClipRect(r);
    const qreal h = r.height();
    // Widths scale with the height. For a 30-pixel flag the white diagonals are 6 wide, the red
    // ones 2.5, the white cross 10 and the red cross 6. Each layer is painted over the one before
    // it.
    p.setPen(QPen(Qt::white, h / 5.0));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(QPen(red, h / 12.0));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.topRight());
    p.setPen(Qt::NoPen);
    const QPointF c = r.center();
    p.fillRect(QRectF(r.left(), c.y() - h / 6.0, r.width(), h / 3.0), Qt::white);
    p.fillRect(QRectF(c.x() - h / 6.0, r.top(), h / 3.0, h), Qt::white);
    p.fillRect(QRectF(r.left(), c.y() - h / 10.0, r.width(), h / 5.0), red);
    p.fillRect(QRectF(c.x() - h / 10.0, r.top(), h / 5.0, h), red);
    p.restore();
}

void paintFrance(QPainter& p, const QRectF& r) {
    const qreal third = r.width() / 3.0;
    p.fillRect(QRectF(r.left(), r.top(), third, r.height()), QColor(0x00, 0x23, 0x95));
    p.fillRect(QRectF(r.left() + third, r.top(), third, r.height()), Qt::white);
    // The last band takes what is left of the width, so it ends exactly on the right edge whatever
    // the division leaves.
    p.fillRect(QRectF(r.left() + 2 * third, r.top(), r.width() - 2 * third, r.height()),
               QColor(0xed, 0x29, 0x39));
}

void paintTunisia(QPainter& p, const QRectF& r) {
    const QColor red(0xe7, 0x00, 0x13);
    p.fillRect(r, red);
    const QPointF c = r.center();
    // Every other measure of the emblem is a fraction of this radius. For a 24-pixel-high flag it
    // is 6, the crescent's outer disc has radius 4.5 and the cut disc 3.6.
    const qreal disc = r.height() / 4.0; // the white disc's radius
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, disc, disc);
    // The crescent: a red disc with a white disc cut out towards the fly, open to the star.
    QPainterPath crescent;
    crescent.addEllipse(QPointF(c.x() - disc * 0.08, c.y()), disc * 0.75, disc * 0.75);
    QPainterPath cut;
    cut.addEllipse(QPointF(c.x() + disc * 0.15, c.y()), disc * 0.6, disc * 0.6);
    p.setBrush(red);
    // Subtracting the offset disc leaves a crescent that is thick on the hoist side and open
    // towards the fly. The star is filled with the same red brush inside that opening.
    p.drawPath(crescent.subtracted(cut));
    p.drawPolygon(star(QPointF(c.x() + disc * 0.2, c.y()), disc * 0.45, disc * 0.18, -18.0));
}

} // namespace

// Any code other than "fr" and "ar", including "en" and an empty code, falls back to the United
// Kingdom flag. The painter's state is saved first so the hint, pens and brushes set here do not
// reach the caller.
void paintFlag(QPainter& painter, const QRectF& rect, const QString& languageCode) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (languageCode == QLatin1String("fr")) {
        paintFrance(painter, rect);
    } else if (languageCode == QLatin1String("ar")) {
        paintTunisia(painter, rect);
    } else {
        paintUnitedKingdom(painter, rect);
    }
    // A faint one-pixel outline keeps white parts of a flag visible on a white background. It is
    // inset by half a pixel so the stroke lands on whole pixels.
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

QPixmap flag(const QString& languageCode, const QSize& size, qreal devicePixelRatio) {
    // The pixmap is sized in device pixels while painting uses logical units. A 24 by 16 flag at
    // ratio 2 is a 48 by 32 pixmap painted through a 24 by 16 rectangle.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintFlag(painter, QRectF(QPointF(0, 0), QSizeF(size)), languageCode);
    return pixmap;
}

namespace {

struct Entry {
    Symbol symbol;
    const char* name;
};

// The name of each symbol, which is also its file's, but for the chevrons (two files each).
constexpr Entry entries[] = {
    {Symbol::Globe, "globe"},
    {Symbol::Search, "search"},
    {Symbol::Close, "close"},
    {Symbol::ChevronStart, "chevron-start"},
    {Symbol::ChevronEnd, "chevron-end"},
    {Symbol::Inbox, "inbox"},
    {Symbol::Wrench, "wrench"},
    {Symbol::User, "user"},
    {Symbol::Cart, "cart"},
    {Symbol::Gear, "gear"},
    {Symbol::House, "house"},
    {Symbol::Logout, "logout"},
    {Symbol::Menu, "menu"},
    {Symbol::People, "people"},
    {Symbol::Plus, "plus"},
    {Symbol::Receipt, "receipt"},
    {Symbol::Shield, "shield"},
    {Symbol::Smartphone, "smartphone"},
    {Symbol::Store, "store"},
    {Symbol::Truck, "truck"},
    {Symbol::Wallet, "wallet"},
    {Symbol::Chart, "chart"},
    {Symbol::Database, "database"},
    {Symbol::Gift, "gift"},
    {Symbol::Server, "server"},
    {Symbol::Box, "box"},
    {Symbol::Console, "console"},
    {Symbol::Desktop, "desktop"},
    {Symbol::Laptop, "laptop"},
    {Symbol::Other, "other"},
    {Symbol::Pencil, "pencil"},
    {Symbol::Smartwatch, "smartwatch"},
    {Symbol::Tablet, "tablet"},
    {Symbol::Tag, "tag"},
    {Symbol::Trash, "trash"},
    {Symbol::Upload, "upload"},
    {Symbol::Warning, "warning"},
    {Symbol::Columns, "columns"},
    {Symbol::List, "list"},
    {Symbol::Printer, "printer"},
};

QString fileOf(Symbol symbol, Qt::LayoutDirection direction) {
    if (symbol == Symbol::ChevronStart || symbol == Symbol::ChevronEnd) {
        // A start chevron points left unless the layout is right to left, so the two tests differ
        // exactly when the left file is wanted. For example, ChevronEnd in right to left gives
        // false != true, which picks chevron-left.
        const bool pointsLeft = (symbol == Symbol::ChevronStart) != (direction == Qt::RightToLeft);
        return pointsLeft ? QStringLiteral(":/ui/symbols/chevron-left.svg")
                          : QStringLiteral(":/ui/symbols/chevron-right.svg");
    }
    // Other symbols are found by a linear search of entries. A symbol missing from the table gives
    // an empty path.
    for (const Entry& entry : entries) {
        if (entry.symbol == symbol) {
            return QStringLiteral(":/ui/symbols/%1.svg").arg(QLatin1String(entry.name));
        }
    }
    return {};
}

// The symbol `size` units square at `ratio` device pixels per unit, in `colour`.
QPixmap render(Symbol symbol, const QColor& colour, const QSizeF& size, qreal ratio,
               Qt::LayoutDirection direction) {
    // The static's initialiser runs registerSymbolResources on the first render only. C++ runs it
    // once even when two threads arrive together.
    static const bool registered = (registerSymbolResources(), true);
    Q_UNUSED(registered);
    // toSize rounds the device-pixel size, so a 16-unit symbol at ratio 2 is 32 pixels. The device
    // pixel ratio makes the painter below work in units again.
    QPixmap pixmap((size * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer artwork(fileOf(symbol, direction));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    artwork.render(&painter, QRectF(QPointF(0, 0), size));
    // The artwork is black strokes: paint the colour through them.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), size), colour);
    return pixmap;
}

} // namespace

void paintSymbol(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& colour,
                 Qt::LayoutDirection direction) {
    // Renders at the target device's density; a painter with no device uses 1.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // A fresh pixmap is rendered on every call, without the cache that icon() keeps.
    painter.drawPixmap(rect.topLeft(), render(symbol, colour, rect.size(), ratio, direction));
}

QIcon icon(Symbol symbol, const QColor& colour, int size, Qt::LayoutDirection direction) {
    // Tables ask for the same few symbols on every paint: each is drawn once (a handful of
    // colours and sizes, so the cache stays small).
    static QHash<QString, QIcon> drawn;
    // The key covers every input that changes the pixels. The colour is keyed by its rgba value,
    // so the same colour with another alpha is a separate entry. The table is never cleared.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(int(symbol))
                            .arg(colour.rgba())
                            .arg(size)
                            .arg(int(direction));
    if (const auto found = drawn.constFind(key); found != drawn.constEnd()) {
        return *found;
    }
    QIcon result;
    // At 1x and 2x, so the symbol stays crisp on high-density screens.
    for (const qreal ratio : {1.0, 2.0}) {
        // QIcon picks among the added pixmaps by their device pixel ratio.
        result.addPixmap(render(symbol, colour, QSizeF(size, size), ratio, direction));
    }
    drawn.insert(key, result);
    return result;
}

// This is a case-sensitive match against the table's names. The chevrons match by their table
// names, not by their file names.
std::optional<Symbol> symbolNamed(const QString& name) {
    for (const Entry& entry : entries) {
        if (name == QLatin1String(entry.name)) {
            return entry.symbol;
        }
    }
    return std::nullopt;
}

QIcon icon(const QString& name, const QColor& colour, int size) {
    const std::optional<Symbol> symbol = symbolNamed(name);
    // Named icons always use left to right, so "chevron-start" points left here.
    return symbol ? icon(*symbol, colour, size) : QIcon();
}

} // namespace kelvaro::ui::symbols
