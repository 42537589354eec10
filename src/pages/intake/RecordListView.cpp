/*
 * List view of JSON records in which a custom delegate paints each row as a bold title line and,
 * when lineCount() is two or more, a muted detail line. Rows for which isChosen() is true get a
 * tint and a check mark. The model holds the records and formats titles, while the view keeps the
 * detail function and the choice predicate. Clicking a row, or pressing Return, Enter or Space on
 * the current row, emits picked with that row's record. Row height comes from the same formula in
 * sizeHint and setVisibleRows.
 */
#include "pages/intake/RecordListView.h"

#include "components/ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace kelvaro::pages::intake {

namespace {

// Space above and below each row's text; both height formulas add it twice per row.
constexpr int RowPadding = 8;

class TwoLineDelegate : public QStyledItemDelegate {
public:
    explicit TwoLineDelegate(RecordListView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    // Height is the line count times the font height plus 16, e.g. two lines at 17 px give 50 px.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QFontMetrics metrics(option.font);
        return {option.rect.width(), m_view->lineCount() * metrics.height() + 2 * RowPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QJsonObject record = index.data(ui::RecordListModel::RecordRole).toJsonObject();
        const bool chosen = m_view->isChosen(record);
        painter->save();
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The text is cleared so the style paints only the background, selection and focus; the
        // lines are drawn by hand below.
        base.text.clear();
        if (chosen) {
            // Chosen rows are tinted with the primary colour at alpha 28 of 255.
            base.backgroundBrush = QColor(ui::theme::Primary.red(), ui::theme::Primary.green(),
                                          ui::theme::Primary.blue(), 28);
        }
        m_view->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, m_view);

        const bool rtl = option.direction == Qt::RightToLeft;
        // The content area is inset by 12 px horizontally and 8 px vertically.
        QRect area = option.rect.adjusted(RowPadding + 4, RowPadding, -RowPadding - 4, -RowPadding);
        const QFontMetrics metrics(option.font);
        if (chosen) {
            // The mark sits at the end of the row.
            const int mark = metrics.height();
            // The mark is a square one line high, at the right end of the row in left-to-right
            // layouts and at the left end in right-to-left ones.
            const QRect markArea(rtl ? area.left() : area.right() - mark, area.top(), mark, mark);
            painter->setPen(QPen(ui::theme::Primary, 2));
            painter->setRenderHint(QPainter::Antialiasing);
            // The three points of the check mark are given as fractions of the square's size.
            const QPointF a(markArea.left() + mark * 0.15, markArea.top() + mark * 0.55);
            const QPointF b(markArea.left() + mark * 0.4, markArea.top() + mark * 0.8);
            const QPointF c(markArea.left() + mark * 0.85, markArea.top() + mark * 0.25);
            painter->drawPolyline(QList<QPointF>{a, b, c});
            // The text area gives up the mark's width plus 6 px on the mark's side, so the text
            // never runs under it.
            area.adjust(rtl ? mark + 6 : 0, 0, rtl ? 0 : -mark - 6, 0);
        }
        const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        QFont titleFont = option.font;
        titleFont.setWeight(QFont::DemiBold);
        painter->setFont(titleFont);
        painter->setPen(option.palette.color(QPalette::Text));
        const int lines = m_view->lineCount();
        // Centres the block of lines vertically: the top offset is the area height minus all
        // lines' height, halved.
        const QRect top(area.left(), area.top() + (area.height() - lines * metrics.height()) / 2,
                        area.width(), metrics.height());
        painter->drawText(top, align | Qt::TextSingleLine,
                          QFontMetrics(titleFont).elidedText(index.data().toString(),
                                                             Qt::ElideRight, top.width()));
        // In single-line mode the row ends after its title.
        if (lines < 2) {
            painter->restore();
            return;
        }
        painter->setFont(option.font);
        painter->setPen(ui::theme::Muted);
        // The detail line starts right below the title.
        const QRect bottom(area.left(), top.bottom() + 1, area.width(), metrics.height());
        painter->drawText(
            bottom, align | Qt::TextSingleLine,
            metrics.elidedText(m_view->detailOf(record), Qt::ElideRight, bottom.width()));
        painter->restore();
    }

private:
    RecordListView* m_view;
};

} // namespace

RecordListView::RecordListView(QWidget* parent)
    : QListView(parent)
    , m_model(new ui::RecordListModel(this)) {
    setModel(m_model);
    setItemDelegate(new TwoLineDelegate(this));
    // Uniform sizes hold because every row has the same height.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With no horizontal scrolling, long text is elided at the row's width instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        emit picked(index.data(ui::RecordListModel::RecordRole).toJsonObject());
    });
}

void RecordListView::setLines(std::function<QString(const QJsonObject&)> title,
                              std::function<QString(const QJsonObject&)> detail) {
    m_model->setDisplay(std::move(title));
    m_detail = std::move(detail);
}

void RecordListView::setChosen(std::function<bool(const QJsonObject&)> chosen) {
    m_chosen = std::move(chosen);
    // Repaints so the marks follow the new predicate. refreshMarks can be called again whenever
    // what counts as chosen changes.
    refreshMarks();
}

void RecordListView::refreshMarks() {
    viewport()->update();
}

void RecordListView::setVisibleRows(int rows) {
    const QFontMetrics metrics(font());
    // For example, 5 rows of 2 lines at 17 px give 5 × (34 + 16) = 250 px, plus the frame on both
    // sides.
    setFixedHeight(rows * (lineCount() * metrics.height() + 2 * RowPadding) + 2 * frameWidth());
}

void RecordListView::keyPressEvent(QKeyEvent* event) {
    const bool pick = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                      event->key() == Qt::Key_Space;
    // Keys are treated as a pick only when there is a current row; otherwise they reach
    // QListView's own handling. Accepting the event stops it from propagating.
    if (pick && currentIndex().isValid()) {
        emit picked(currentIndex().data(ui::RecordListModel::RecordRole).toJsonObject());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace kelvaro::pages::intake
