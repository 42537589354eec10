/*
 * A wrapping layout in which a single arrange pass both measures the height for a given width and,
 * when applying, places each visible item at its size hint, left to right or mirrored under a
 * right-to-left parent. The layout owns its items; clear also deletes their widgets.
 */
#include "pages/common/FlowLayout.h"

#include <QWidget>

namespace kelvaro::pages {

FlowLayout::FlowLayout(QWidget* parent, int spacing)
    : QLayout(parent)
    , m_gap(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    qDeleteAll(m_items);
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

void FlowLayout::clear() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The widest and tallest single item plus margins, which is enough because every item can go on a
// row of its own.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// x is relative to the content area and y is absolute. A row wraps only once it already holds an
// item, so an item wider than the area still gets a row to itself.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0;
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->widget() && item->widget()->isHidden()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        if (x > 0 && x + hint.width() > area.width()) {
            x = 0;
            y += rowHeight + m_gap;
            rowHeight = 0;
        }
        if (apply) {
            // Mirrored from the right edge: in an area from 0 to 99, an item 30 wide at x 0 is
            // placed at 70 and covers 70 to 99.
            const int left = rtl ? area.right() - x - hint.width() + 1 : area.x() + x;
            item->setGeometry(QRect(QPoint(left, y), hint));
        }
        x += hint.width() + m_gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    // Measured from the rect's top: with zero margins, two rows 20 high and a gap of 8 leave y at
    // 28, giving 48.
    return y + rowHeight - rect.y() + margins.bottom();
}

} // namespace kelvaro::pages
