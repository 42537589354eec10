/*
 * A table view for catalogue records. TextDelegate draws the rows: an optional picture or symbol,
 * the name, an optional tag pill and an optional second line. ActionsDelegate draws edit and
 * delete buttons in the column given to setActionsColumn. Clicks, Return/Enter and Delete all go
 * through trigger, which checks the actions flag and the row and then emits editRequested or
 * deleteRequested with the row. Painting, hit testing, tooltips and the cursor all place the
 * buttons with actionRect. Besides the standard roles, the extra data comes from
 * SecondaryTextRole, TagRole and DimmedRole.
 */
#include "pages/catalog/CatalogTable.h"

#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/catalog/RecordTableModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kelvaro::pages::catalog {

namespace {

// Every row is 52 pixels tall, enough for TextDelegate's 36-pixel picture box plus its 4-pixel
// margins above and below.
constexpr int RowHeight = 52;
// Each button is a 28-pixel square, and the two are 4 pixels apart.
constexpr int ActionSize = 28;
constexpr int ActionGap = 4;

// Action 0 is edit and any other value is delete, the same split trigger uses.
QString actionText(int action) {
    return action == 0 ? i18n().t(QStringLiteral("common.edit"))
                       : i18n().t(QStringLiteral("common.delete"));
}

// Paints the two buttons of a row.
class ActionsDelegate : public QStyledItemDelegate {
public:
    // The table is the delegate's parent and is read at every paint to check whether the actions
    // are on.
    ActionsDelegate(CatalogTable* table)
        : QStyledItemDelegate(table)
        , m_table(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex&) const override {
        // Draws the cell's background and selection as the style would, with text and icon
        // emptied, so the model's data for this column never shows behind the buttons.
        QStyleOptionViewItem background = option;
        background.text.clear();
        background.icon = {};
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter,
                                            option.widget);
        // With the actions off, only the background is painted; setActionsEnabled also hides the
        // column.
        if (!m_table->actionsEnabled()) {
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Edit is drawn in the muted colour and delete in the danger colour; indexes 0 and 1 match
        // the action numbers.
        const QColor colours[] = {ui::theme::Muted, ui::theme::Danger};
        for (int action = 0; action < 2; ++action) {
            const QRect rect = CatalogTable::actionRect(option.rect, action, option.direction);
            const QIcon icon =
                ui::symbols::icon(action == 0 ? QStringLiteral("pencil") : QStringLiteral("trash"),
                                  colours[action], 16);
            // Insetting 6 pixels on each side of the 28-pixel button leaves exactly the 16 pixels
            // the icon was made for.
            icon.paint(painter, rect.adjusted(6, 6, -6, -6));
        }
        painter->restore();
    }

private:
    CatalogTable* m_table;
};

} // namespace

CatalogTable::CatalogTable(QWidget* parent)
    : QTableView(parent) {
    // One whole row is selected at a time and nothing is edited in place; changes go through
    // editRequested instead.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // Mouse tracking delivers moves with no button pressed, which viewportEvent uses to change the
    // cursor over the buttons.
    setMouseTracking(true);
    // TextDelegate draws every column except the one handed to setActionsColumn.
    setItemDelegate(new TextDelegate(this));
    verticalHeader()->hide();
    // Fixed heights: the view never measures 20 000 rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void CatalogTable::setActionsColumn(int column) {
    // The old actions column gets its default delegate back before the new column is set; a
    // negative column removes the buttons altogether.
    if (m_actionsColumn >= 0) {
        setItemDelegateForColumn(m_actionsColumn, nullptr);
    }
    m_actionsColumn = column;
    if (column >= 0) {
        setItemDelegateForColumn(column, new ActionsDelegate(this));
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        // 2×28 + 4 + 24 = 84 pixels. From the far end this holds an 8-pixel margin, delete, the
        // 4-pixel gap and edit, and 16 pixels are left over at the start.
        setColumnWidth(column, 2 * ActionSize + ActionGap + 24);
    }
}

void CatalogTable::setActionsEnabled(bool enabled) {
    // trigger and actionAt check this flag too, so clicks and keys stop along with the hidden
    // column.
    m_actionsEnabled = enabled;
    if (m_actionsColumn >= 0) {
        setColumnHidden(m_actionsColumn, !enabled);
    }
    viewport()->update();
}

QRect CatalogTable::actionRect(const QRect& cell, int action, Qt::LayoutDirection direction) {
    // The buttons sit at the cell's far end: edit, then delete last.
    const int top = cell.center().y() - ActionSize / 2;
    const int fromEnd = (1 - action) * (ActionSize + ActionGap) + 8;
    const int x = direction == Qt::RightToLeft ? cell.left() + fromEnd
                                               : cell.right() - fromEnd - ActionSize + 1;
    return {x, top, ActionSize, ActionSize};
}

void CatalogTable::trigger(int row, int action) {
    // Refuses calls while the actions are off, and any row outside the model's current range.
    if (!m_actionsEnabled || row < 0 || model() == nullptr || row >= model()->rowCount()) {
        return;
    }
    if (action == 0) {
        emit editRequested(row);
    } else {
        emit deleteRequested(row);
    }
}

// Returns −1 unless the point lies inside a button of the actions column. row is written only on a
// hit, so callers set it to −1 beforehand.
int CatalogTable::actionAt(const QPoint& position, int* row) const {
    const QModelIndex index = indexAt(position);
    if (!m_actionsEnabled || !index.isValid() || index.column() != m_actionsColumn) {
        return -1;
    }
    const QRect cell = visualRect(index);
    for (int action = 0; action < 2; ++action) {
        if (actionRect(cell, action, layoutDirection()).contains(position)) {
            *row = index.row();
            return action;
        }
    }
    return -1;
}

void CatalogTable::mouseReleaseEvent(QMouseEvent* event) {
    int row = -1;
    // The hit is found before the base view handles the release, and the signal is emitted after,
    // so the view finishes its own release handling before any receiver runs.
    const int action =
        event->button() == Qt::LeftButton ? actionAt(event->position().toPoint(), &row) : -1;
    QTableView::mouseReleaseEvent(event);
    if (action >= 0) {
        trigger(row, action);
    }
}

void CatalogTable::keyPressEvent(QKeyEvent* event) {
    // Return or Enter edits the current row and Delete deletes it. The key is consumed even when
    // trigger refuses it, so the base view never acts on it.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        trigger(row, 0);
        return;
    }
    if (row >= 0 && event->key() == Qt::Key_Delete) {
        trigger(row, 1);
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CatalogTable::viewportEvent(QEvent* event) {
    // Tooltips and the cursor are handled on the viewport, whose coordinates are the ones indexAt
    // and actionAt expect.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = -1;
        const int action = actionAt(help->pos(), &row);
        if (action >= 0) {
            QToolTip::showText(help->globalPos(), actionText(action), viewport());
            // Returning true keeps the base view from showing the cell's own tooltip over a
            // button.
            return true;
        }
    } else if (event->type() == QEvent::MouseMove) {
        int row = -1;
        const auto* move = static_cast<QMouseEvent*>(event);
        // Each move sets the cursor again, so leaving a button brings back the arrow.
        viewport()->setCursor(actionAt(move->position().toPoint(), &row) >= 0
                                  ? Qt::PointingHandCursor
                                  : Qt::ArrowCursor);
    }
    return QTableView::viewportEvent(event);
}

void CatalogTable::changeEvent(QEvent* event) {
    // The buttons change sides with the layout direction, so the viewport is repainted.
    if (event->type() == QEvent::LayoutDirectionChange) {
        viewport()->update();
    }
    QTableView::changeEvent(event);
}

void TextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString secondary = index.data(SecondaryTextRole).toString();
    const QString tag = index.data(TagRole).toString();
    const bool dimmed = index.data(DimmedRole).toBool();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;

    // Background and selection as the style draws them, without text or icon.
    QStyleOptionViewItem background = opt;
    background.text.clear();
    background.icon = {};
    // The style is taken from the option's widget, which this paint requires.
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    // Dimmed rows paint their content at half opacity; the background above was already drawn at
    // full strength.
    if (dimmed) {
        painter->setOpacity(0.5);
    }
    const bool rtl = opt.direction == Qt::RightToLeft;
    // Leaves 8 pixels at each side and 4 above and below.
    QRect rect = opt.rect.adjusted(8, 4, -8, -4);
    // A picture or a symbol first, in a 36-pixel box.
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.isValid()) {
        constexpr int Box = 36;
        // In right-to-left the box sits at the right edge: with rect.right() at 500 it spans 465
        // to 500.
        const QRect box(rtl ? rect.right() - Box + 1 : rect.left(), rect.center().y() - Box / 2,
                        Box, Box);
        painter->setRenderHint(QPainter::Antialiasing);
        // A pixmap is scaled into the box; any other decoration is painted as an icon on a rounded
        // muted square, inset 8 pixels.
        if (decoration.userType() == QMetaType::QPixmap) {
            painter->drawPixmap(box, decoration.value<QPixmap>());
        } else {
            painter->setPen(Qt::NoPen);
            painter->setBrush(ui::theme::MutedBackground);
            painter->drawRoundedRect(box, 6, 6);
            decoration.value<QIcon>().paint(painter, box.adjusted(8, 8, -8, -8));
        }
        // The text then gives up the box and a 10-pixel gap, 46 pixels in all, on the box's side.
        rect.adjust(rtl ? 0 : Box + 10, 0, rtl ? -(Box + 10) : 0, 0);
    }
    // The colour follows the selection state, unless the model supplies a foreground, which wins
    // in both states.
    QColor text = opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                       : QPalette::Text);
    if (const QVariant foreground = index.data(Qt::ForegroundRole); foreground.isValid()) {
        text = foreground.value<QBrush>().color();
    }
    const QFontMetrics metrics(opt.font);
    const int lineHeight = metrics.height();
    const int lines = secondary.isEmpty() ? 1 : 2;
    // Centres one or two lines with a 2-pixel gap between them. With a 16-pixel line height, two
    // lines make a 34-pixel block that starts 17 pixels above the centre.
    const int top = rect.center().y() - (lines * lineHeight + (lines - 1) * 2) / 2;
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;

    // The tag takes its width from the end of the first line.
    int tagWidth = 0;
    QFont tagFont = opt.font;
    // The tag is set in a font 85% the size of the row's font.
    tagFont.setPointSizeF(opt.font.pointSizeF() * 0.85);
    if (!tag.isEmpty()) {
        // The pill is the tag's width plus 8 pixels of padding on each side.
        tagWidth = QFontMetrics(tagFont).horizontalAdvance(tag) + 16;
    }
    QRect first(rect.left(), top, rect.width(), lineHeight);
    painter->setFont(opt.font);
    const QFontMetrics drawn = painter->fontMetrics();
    // The name gets the line minus the pill and a 6-pixel gap, never less than zero, and is elided
    // to fit.
    const int room = std::max(0, first.width() - (tag.isEmpty() ? 0 : tagWidth + 6));
    const QString shown = drawn.elidedText(opt.text, Qt::ElideRight, room);
    // The width actually drawn, plus one pixel for rounding, so the pill follows a short name
    // instead of sitting at the end of the line.
    const int nameWidth = std::min(room, drawn.horizontalAdvance(shown) + 1);
    painter->setPen(text);
    QRect nameRect = first;
    nameRect.setWidth(room);
    if (rtl) {
        nameRect.moveRight(first.right());
    }
    painter->drawText(nameRect, align, shown);
    // After drawing, the rectangle shrinks to the drawn width and, in right-to-left, is anchored
    // again at the right edge, so the pill below starts where the text really ends.
    nameRect.setWidth(nameWidth);
    if (rtl) {
        nameRect.moveRight(first.right());
    }
    if (!tag.isEmpty()) {
        // The pill sits 6 pixels past the name's end: to its right in left-to-right, to its left
        // in right-to-left.
        const QRect pill(rtl ? nameRect.left() - 6 - tagWidth : nameRect.right() + 6,
                         first.top() + 1, tagWidth, lineHeight - 2);
        QColor fill = ui::theme::Primary;
        // An alpha of 30 out of 255 gives a faint tint of the primary colour behind the tag's
        // text.
        fill.setAlpha(30);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        // A radius of half the height gives the pill fully rounded ends.
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setPen(ui::theme::Primary);
        painter->setFont(tagFont);
        painter->drawText(pill, Qt::AlignCenter, tag);
    }
    if (!secondary.isEmpty()) {
        const QRect second(rect.left(), top + lineHeight + 2, rect.width(), lineHeight);
        painter->setFont(opt.font);
        // The second line is muted except on a selected row, where it takes the name's colour.
        painter->setPen(opt.state & QStyle::State_Selected ? text : ui::theme::Muted);
        painter->drawText(
            second, align,
            metrics.elidedText(secondary.simplified(), Qt::ElideRight, second.width()));
    }
    painter->restore();
}

} // namespace kelvaro::pages::catalog
