#include "components/ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace kelvaro::ui::symbols {

namespace {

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
    p.save();
    p.setClipRect(r);
    const qreal h = r.height();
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
    p.fillRect(QRectF(r.left() + 2 * third, r.top(), r.width() - 2 * third, r.height()),
               QColor(0xed, 0x29, 0x39));
}

void paintTunisia(QPainter& p, const QRectF& r) {
    const QColor red(0xe7, 0x00, 0x13);
    p.fillRect(r, red);
    const QPointF c = r.center();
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
    p.drawPath(crescent.subtracted(cut));
    p.drawPolygon(star(QPointF(c.x() + disc * 0.2, c.y()), disc * 0.45, disc * 0.18, -18.0));
}

} // namespace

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
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

QPixmap flag(const QString& languageCode, const QSize& size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintFlag(painter, QRectF(QPointF(0, 0), QSizeF(size)), languageCode);
    return pixmap;
}

void paintSymbol(QPainter& p, const QRectF& rect, Symbol symbol, const QColor& colour,
                 Qt::LayoutDirection direction) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid, like common line-icon sets.
    p.translate(rect.topLeft());
    p.scale(rect.width() / 24.0, rect.height() / 24.0);
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const bool rtl = direction == Qt::RightToLeft;
    switch (symbol) {
    case Symbol::Globe:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 4, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    case Symbol::Search:
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
        break;
    case Symbol::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case Symbol::ChevronStart:
    case Symbol::ChevronEnd: {
        const bool pointsLeft = (symbol == Symbol::ChevronStart) != rtl;
        if (pointsLeft) {
            p.drawPolyline(QPolygonF({{15, 6}, {9, 12}, {15, 18}}));
        } else {
            p.drawPolyline(QPolygonF({{9, 6}, {15, 12}, {9, 18}}));
        }
        break;
    }
    case Symbol::Inbox:
        p.drawPolyline(QPolygonF({{3, 13}, {8, 13}, {10, 16}, {14, 16}, {16, 13}, {21, 13}}));
        p.drawPolygon(QPolygonF({{6, 5}, {18, 5}, {21, 13}, {21, 19}, {3, 19}, {3, 13}}));
        break;
    case Symbol::Wrench: {
        QPainterPath path;
        path.moveTo(14.5, 6);
        path.arcTo(QRectF(12, 2, 10, 10), 200, -300);
        path.lineTo(6, 20);
        path.lineTo(4, 18);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Symbol::User:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        p.drawArc(QRectF(4, 14, 16, 12), 0, 180 * 16);
        break;
    }
    p.restore();
}

QIcon icon(Symbol symbol, const QColor& colour, int size, Qt::LayoutDirection direction) {
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintSymbol(painter, QRectF(0, 0, size, size), symbol, colour, direction);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace kelvaro::ui::symbols
