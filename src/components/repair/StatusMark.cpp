/*
 * Round 20×20 status mark painted by hand. The static forInspection and forSourcing functions map
 * a status string to a Kind. paintEvent fills a circle in that kind's colour and draws its glyph
 * in the matching ink, or paints nothing for None.
 */
#include "components/repair/StatusMark.h"

#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvaro::repair {

StatusMark::StatusMark(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind) {
    // The fixed size matches sizeHint, so layouts never stretch the circle.
    setFixedSize(20, 20);
}

StatusMark::Kind StatusMark::forInspection(const QString& status) {
    if (status == QLatin1String("Pass")) {
        return Kind::Check;
    }
    if (status == QLatin1String("Fail")) {
        return Kind::Cross;
    }
    if (status == QLatin1String("N/A")) {
        return Kind::Dash;
    }
    // Any other inspection status, including an empty one, maps to FaintDash.
    return Kind::FaintDash;
}

StatusMark::Kind StatusMark::forSourcing(const QString& status) {
    if (status == QLatin1String("Ordered")) {
        return Kind::Clock;
    }
    if (status == QLatin1String("Shipped")) {
        return Kind::Lorry;
    }
    if (status == QLatin1String("Received")) {
        return Kind::Check;
    }
    // An unknown sourcing status leaves the widget blank, but it still takes its 20×20 space.
    return Kind::None;
}

void StatusMark::paintEvent(QPaintEvent*) {
    if (m_kind == Kind::None) {
        return;
    }
    namespace theme = ui::theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset keeps the antialiased edge inside the widget; the box runs from 1 to 19.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // These defaults are overwritten by every drawable case below.
    QColor fill = theme::MutedBackground;
    QColor ink = theme::Muted;
    switch (m_kind) {
    case Kind::Check:
        fill = theme::Success;
        ink = theme::White;
        break;
    case Kind::Cross:
        fill = theme::Danger;
        ink = theme::White;
        break;
    case Kind::Dash:
        fill = theme::Muted;
        ink = theme::White;
        break;
    case Kind::FaintDash:
        fill = theme::Border;
        ink = theme::Muted;
        break;
    case Kind::Clock:
        fill = theme::WarningSoft;
        ink = theme::WarningText;
        break;
    case Kind::Lorry:
        fill = theme::InfoSoft;
        ink = theme::InfoText;
        break;
    case Kind::None:
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    // With the 18×18 box, the glyph area is 8×8, from 6 to 14.
    const QRectF inner = box.adjusted(5, 5, -5, -5);
    if (m_kind == Kind::Lorry) {
        // The lorry uses the shared truck symbol in a larger 12×12 area, drawn for the widget's
        // layout direction.
        ui::symbols::paintSymbol(painter, box.adjusted(3, 3, -3, -3), ui::symbols::Symbol::Truck,
                                 ink, layoutDirection());
        return;
    }
    QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = inner.center();
    switch (m_kind) {
    case Kind::Check: {
        QPainterPath path;
        path.moveTo(inner.left(), c.y());
        // The stroke goes from the middle of the left edge down to the bottom at 38% of the width,
        // then up to the top right. In the 8 px area, the lowest point sits at about x 9.
        path.lineTo(inner.left() + inner.width() * 0.38, inner.bottom() - 0.5);
        path.lineTo(inner.right(), inner.top() + 0.5);
        painter.drawPath(path);
        break;
    }
    case Kind::Cross:
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
        break;
    case Kind::Dash:
    case Kind::FaintDash:
        painter.drawLine(QPointF(inner.left(), c.y()), QPointF(inner.right(), c.y()));
        break;
    case Kind::Clock: {
        // The clock face sits 3 px inside the circle. Both hands start at the shared centre: one
        // rises to 3 px below the face's top, the other reaches to 3.5 px short of its right edge.
        const QRectF face = box.adjusted(3, 3, -3, -3);
        painter.drawEllipse(face);
        painter.drawLine(c, QPointF(c.x(), face.top() + 3));
        painter.drawLine(c, QPointF(face.right() - 3.5, c.y()));
        break;
    }
    case Kind::Lorry:
    case Kind::None:
        break;
    }
}

} // namespace kelvaro::repair
