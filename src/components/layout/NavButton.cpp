/*
 * Paints and drives one navigation entry by hand. Row puts the symbol at the start edge with the
 * label beside it, and Stacked puts the symbol above a smaller label. Both can draw a red count
 * badge. setCurrent and setBadgeText repaint only when their value changes, and paintEvent reads
 * them together with hover and focus each time it draws.
 */
#include "components/layout/NavButton.h"

#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace kelvaro::layout {

namespace {
constexpr int SymbolSize = 20;
} // namespace

NavButton::NavButton(QString path, QString symbol, Shape shape, QWidget* parent)
    : QAbstractButton(parent)
    , m_path(std::move(path))
    , m_symbol(std::move(symbol))
    , m_shape(shape) {
    // The name joins a shape prefix to the path, so a Row for "/repairs" is "nav:/repairs" and its
    // Stacked twin is "bottom:/repairs". This keeps the two buttons for one item apart.
    setObjectName((m_shape == Shape::Row ? QStringLiteral("nav:") : QStringLiteral("bottom:")) +
                  m_path);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(m_shape == Shape::Row ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  QSizePolicy::Fixed);
}

void NavButton::setCurrent(bool current) {
    if (m_current != current) {
        m_current = current;
        update();
    }
}

// The badge text is also the accessible description, so assistive tools report the count the badge
// shows. An empty text removes the badge at the next paint.
void NavButton::setBadgeText(const QString& text) {
    if (m_badge != text) {
        m_badge = text;
        setAccessibleDescription(text);
        update();
    }
}

// Row width is the symbol, the label and 64 pixels of insets: a 60-pixel label gives 20 + 60 + 64
// = 144. Stacked cells are at least 56 square and widen only for labels over 44 pixels.
QSize NavButton::sizeHint() const {
    const QFontMetrics metrics(font());
    if (m_shape == Shape::Row) {
        return {SymbolSize + metrics.horizontalAdvance(text()) + 64,
                qMax(40, metrics.height() + 20)};
    }
    return {qMax(56, metrics.horizontalAdvance(text()) + 12), 56};
}

// Return and Enter click the button. Every other key, Space included, goes to QAbstractButton,
// which handles Space itself.
void NavButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void NavButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing stays inside the widget less 4 pixels at the sides and 2 at top and bottom. The
    // focus ring sits one pixel further in, so its 2-pixel pen stays inside that area.
    const QRectF area = QRectF(rect()).adjusted(4, 2, -4, -2);
    const QColor foreground = m_current ? ui::theme::Primary : ui::theme::Text;
    if (m_current || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_current ? ui::theme::PrimarySoft : ui::theme::MutedBackground);
        painter.drawRoundedRect(area, 8, 8);
    }
    if (hasFocus()) {
        painter.setPen(QPen(ui::theme::Primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 8, 8);
    }
    const QPixmap symbol = ui::symbols::icon(m_symbol, foreground, SymbolSize).pixmap(SymbolSize);
    // Right to left, the Row symbol moves to the right end, the label's wide inset swaps sides,
    // and the badge sits 10 pixels in from the left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    painter.setPen(foreground);
    QRectF badgeAnchor;
    if (m_shape == Shape::Row) {
        const qreal y = area.center().y() - SymbolSize / 2.0;
        const qreal symbolX = rtl ? area.right() - 12 - SymbolSize : area.left() + 12;
        painter.drawPixmap(QPointF(symbolX, y), symbol);
        QRectF textRect = area.adjusted(12 + SymbolSize + 12, 0, -12, 0);
        if (rtl) {
            textRect = area.adjusted(12, 0, -(12 + SymbolSize + 12), 0);
        }
        // AlignLeft means "where the text starts": the painter mirrors it right to left.
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
        badgeAnchor =
            QRectF(rtl ? area.left() + 10 : area.right() - 30, area.center().y() - 10, 20, 20);
    } else {
        const qreal x = area.center().x() - SymbolSize / 2.0;
        painter.drawPixmap(QPointF(x, area.top() + 6), symbol);
        // The label shrinks to 85% and the font is restored afterwards, so the badge font is
        // derived from the widget's own font, not the shrunken one.
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        painter.setFont(small);
        painter.drawText(area.adjusted(0, SymbolSize + 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                         text());
        painter.setFont(font());
        badgeAnchor = QRectF(x + SymbolSize - 6, area.top() + 2, 18, 18);
    }
    if (!m_badge.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::theme::Danger);
        painter.drawEllipse(badgeAnchor);
        QFont bold = font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 0.75);
        painter.setFont(bold);
        painter.setPen(Qt::white);
        painter.drawText(badgeAnchor, Qt::AlignCenter, m_badge);
    }
}

} // namespace kelvaro::layout
