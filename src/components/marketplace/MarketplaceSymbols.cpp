/*
 * Draws the marketplace line symbols with QPainter from coordinates on a 24 x 24 design grid,
 * scaled into whatever rectangle the caller gives. Grid turns grid coordinates into device points,
 * and the heart and star outlines are built once so the outlined and filled variants share them.
 * paint strokes a symbol with a round-capped pen and mirrors the arrow symbols for right-to-left
 * text. icon renders the same drawing into 1x and 2x pixmaps for a QIcon.
 */
#include "components/marketplace/MarketplaceSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace kelvaro::marketplace::symbols {

namespace {

// Points on a 24 x 24 grid mapped into `r`.
struct Grid {
    QRectF r;
    // x scales by the width and y by the height, so a non-square rect stretches the symbol; with r
    // = (0, 0, 48, 48), p(12, 12) gives (24, 24).
    QPointF p(qreal x, qreal y) const {
        return {r.left() + x * r.width() / 24.0, r.top() + y * r.height() / 24.0};
    }
    // Uses the width only, so radii and pen widths follow the horizontal scale even when the rect
    // is not square.
    qreal s(qreal v) const { return v * r.width() / 24.0; }
    // Width and height are in grid units, converted through the two corners.
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {p(x, y), p(x + w, y + h)}; }
};

// Runs from the bottom tip up the left lobe to the dip at (12, 6.3), then down the right lobe back
// to the tip, so the outline ends where it began and fills cleanly.
QPainterPath heartPath(const Grid& g) {
    QPainterPath path;
    path.moveTo(g.p(12, 20.5));
    path.cubicTo(g.p(5, 15.5), g.p(2.5, 12), g.p(2.5, 8.5));
    path.cubicTo(g.p(2.5, 5.5), g.p(4.8, 3.5), g.p(7.5, 3.5));
    path.cubicTo(g.p(9.5, 3.5), g.p(11, 4.7), g.p(12, 6.3));
    path.cubicTo(g.p(13, 4.7), g.p(14.5, 3.5), g.p(16.5, 3.5));
    path.cubicTo(g.p(19.2, 3.5), g.p(21.5, 5.5), g.p(21.5, 8.5));
    path.cubicTo(g.p(21.5, 12), g.p(19, 15.5), g.p(12, 20.5));
    return path;
}

QPainterPath starPath(const Grid& g) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting at -90 degrees, which is straight up because
        // screen y grows downward; even points sit on the outer radius 10 and odd ones on the
        // inner radius 4.2, around the centre (12, 12.5).
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal radius = i % 2 == 0 ? 10 : 4.2;
        const QPointF point = g.p(12 + radius * std::cos(angle), 12.5 + radius * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QColor& colour,
           Qt::LayoutDirection direction) {
    // The save/restore pair keeps the pen, brush and right-to-left mirror from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Grid g{rect};
    // A stroke of 1.8 grid units, never thinner than 1.2 px. At size 24 it is 1.8, at 16 it is
    // exactly 1.2, and at 12 the floor lifts 0.9 to 1.2.
    QPen pen(colour, std::max<qreal>(1.2, g.s(1.8)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Arrows point the way the text reads.
    if (direction == Qt::RightToLeft && (symbol == Symbol::Back || symbol == Symbol::Send)) {
        // Mirrors about the rect's centre rather than the origin, so the flipped drawing stays
        // inside the same rect.
        painter.translate(rect.center());
        painter.scale(-1, 1);
        painter.translate(-rect.center());
    }
    switch (symbol) {
    case Symbol::Package:
        painter.drawPolygon(
            QPolygonF{g.p(12, 2.5), g.p(21, 7), g.p(21, 17), g.p(12, 21.5), g.p(3, 17), g.p(3, 7)});
        painter.drawPolyline(QPolygonF{g.p(3, 7), g.p(12, 11.5), g.p(21, 7)});
        painter.drawLine(g.p(12, 11.5), g.p(12, 21.5));
        painter.drawLine(g.p(7.5, 4.8), g.p(16.5, 9.3));
        break;
    case Symbol::Heart:
        painter.drawPath(heartPath(g));
        break;
    case Symbol::HeartFilled:
        // The brush fills the same heart outline that the pen strokes, so both variants have
        // identical shapes.
        painter.setBrush(colour);
        painter.drawPath(heartPath(g));
        break;
    case Symbol::Cart:
        painter.drawPolyline(
            QPolygonF{g.p(2, 3), g.p(5, 3), g.p(7.5, 15), g.p(19, 15), g.p(21, 6.5), g.p(6, 6.5)});
        painter.drawEllipse(g.p(9, 19.5), g.s(1.5), g.s(1.5));
        painter.drawEllipse(g.p(17, 19.5), g.s(1.5), g.s(1.5));
        break;
    case Symbol::Compare:
        painter.drawRoundedRect(g.rect(3, 4, 7, 16), g.s(1.5), g.s(1.5));
        painter.drawRoundedRect(g.rect(14, 4, 7, 16), g.s(1.5), g.s(1.5));
        painter.drawLine(g.p(12, 2), g.p(12, 22));
        break;
    case Symbol::Star:
        painter.drawPath(starPath(g));
        break;
    case Symbol::StarFilled:
        painter.setBrush(colour);
        painter.drawPath(starPath(g));
        break;
    case Symbol::Building:
        painter.drawRect(g.rect(4, 3, 11, 18));
        painter.drawPolyline(QPolygonF{g.p(15, 9), g.p(20, 9), g.p(20, 21)});
        painter.drawLine(g.p(2, 21), g.p(22, 21));
        for (qreal y : {7.0, 11.0, 15.0}) {
            painter.drawLine(g.p(7.5, y), g.p(8, y));
            painter.drawLine(g.p(11, y), g.p(11.5, y));
        }
        break;
    case Symbol::Phone: {
        QPainterPath path;
        path.moveTo(g.p(5, 3));
        path.lineTo(g.p(9, 3));
        path.lineTo(g.p(10.5, 7.5));
        path.lineTo(g.p(8.3, 9));
        path.cubicTo(g.p(9.5, 11.8), g.p(12.2, 14.5), g.p(15, 15.7));
        path.lineTo(g.p(16.5, 13.5));
        path.lineTo(g.p(21, 15));
        path.lineTo(g.p(21, 19));
        path.cubicTo(g.p(21, 20.2), g.p(20.2, 21), g.p(19, 21));
        path.cubicTo(g.p(10.5, 20.5), g.p(3.5, 13.5), g.p(3, 5));
        path.cubicTo(g.p(3, 3.8), g.p(3.8, 3), g.p(5, 3));
        painter.drawPath(path);
        break;
    }
    case Symbol::Mail:
        painter.drawRoundedRect(g.rect(2.5, 5, 19, 14), g.s(2), g.s(2));
        painter.drawPolyline(QPolygonF{g.p(3, 6), g.p(12, 13), g.p(21, 6)});
        break;
    case Symbol::Person:
        painter.drawEllipse(g.p(12, 8), g.s(4), g.s(4));
        // Arc angles are in sixteenths of a degree, so 0 to 180 * 16 draws only the upper half.
        // The rect's centre is at y 21, so the shoulders span y 14 to 21, and the rest of the
        // ellipse below the grid is never drawn.
        painter.drawArc(g.rect(4, 14, 16, 14), 0, 180 * 16);
        break;
    case Symbol::Send:
        painter.drawPolygon(QPolygonF{g.p(3, 3), g.p(21, 12), g.p(3, 21), g.p(6, 12)});
        painter.drawLine(g.p(6, 12), g.p(13, 12));
        break;
    case Symbol::Plus:
        painter.drawLine(g.p(12, 5), g.p(12, 19));
        painter.drawLine(g.p(5, 12), g.p(19, 12));
        break;
    case Symbol::Minus:
        painter.drawLine(g.p(5, 12), g.p(19, 12));
        break;
    case Symbol::Trash:
        painter.drawLine(g.p(3, 6), g.p(21, 6));
        painter.drawPolyline(QPolygonF{g.p(9, 6), g.p(9, 3), g.p(15, 3), g.p(15, 6)});
        painter.drawPolyline(QPolygonF{g.p(5, 6), g.p(6, 21), g.p(18, 21), g.p(19, 6)});
        painter.drawLine(g.p(10, 10), g.p(10, 17));
        painter.drawLine(g.p(14, 10), g.p(14, 17));
        break;
    case Symbol::Back:
        painter.drawLine(g.p(20, 12), g.p(4, 12));
        painter.drawPolyline(QPolygonF{g.p(10, 6), g.p(4, 12), g.p(10, 18)});
        break;
    case Symbol::Close:
        painter.drawLine(g.p(6, 6), g.p(18, 18));
        painter.drawLine(g.p(18, 6), g.p(6, 18));
        break;
    case Symbol::Message:
        painter.drawPolygon(QPolygonF{g.p(3, 4), g.p(21, 4), g.p(21, 17), g.p(10, 17), g.p(5, 21),
                                      g.p(5, 17), g.p(3, 17)});
        break;
    }
    painter.restore();
}

QIcon icon(Symbol symbol, const QColor& colour, int size, Qt::LayoutDirection direction) {
    QIcon out;
    // One pixmap per device pixel ratio. For size 16 these are 16 x 16 and 32 x 32 pixels, and
    // setting the ratio lets paint use the same logical 16 x 16 rect for both.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new QPixmap's content is undefined, so it is cleared before drawing to keep the
        // corners transparent.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(painter, QRectF(0, 0, size, size), symbol, colour, direction);
        // Painting is ended before the pixmap is handed to the icon, so the icon receives the
        // finished drawing.
        painter.end();
        out.addPixmap(pixmap);
    }
    return out;
}

} // namespace kelvaro::marketplace::symbols
