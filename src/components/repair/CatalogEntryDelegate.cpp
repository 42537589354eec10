/*
 * Paints each picker entry as two lines of text with a price column at the row's end, mirrored in
 * right-to-left rows. The three texts come from callbacks given through setLines, and a missing
 * callback yields an empty string. sizeHint reserves two lines of the row's font, and paint draws
 * the style's item background, then the price, then the name and identifier in the width left.
 */
#include "components/repair/CatalogEntryDelegate.h"

#include "components/ui/RecordListModel.h"
#include "components/ui/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace kelvaro::repair {

namespace {

constexpr int Padding = 8;

// A missing callback gives an empty line instead of calling an empty std::function.
QString line(const std::function<QString(const QJsonObject&)>& f, const QJsonObject& record) {
    return f ? f(record) : QString();
}

} // namespace

CatalogEntryDelegate::CatalogEntryDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QSize CatalogEntryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics metrics(option.font);
    // Two font lines, padding above and below, and the 2-pixel gap between the lines: with
    // 16-pixel lines, 2*16 + 16 + 2 = 50 pixels.
    return {option.rect.width(), 2 * metrics.height() + 2 * Padding + 2};
}

void CatalogEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QJsonObject record = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    painter->save();
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With the text cleared the style draws only the background, selection and focus, not the
    // model's display text under the custom lines.
    base.text.clear();
    const QWidget* view = option.widget;
    (view != nullptr ? view->style() : QApplication::style())
        ->drawControl(QStyle::CE_ItemViewItem, &base, painter, view);

    const bool rtl = option.direction == Qt::RightToLeft;
    const bool enabled = option.state.testFlag(QStyle::State_Enabled);
    QRect area = option.rect.adjusted(Padding + 4, Padding, -Padding - 4, -Padding);
    const QFontMetrics metrics(option.font);
    QFont strong = option.font;
    strong.setWeight(QFont::DemiBold);
    const QFontMetrics strongMetrics(strong);

    // The price keeps to the end of the row; its digits read left to right.
    // The mark keeps "45.00 TND" in that order in a right-to-left row.
    const QString price = QChar(0x200E) + line(m_lines.price, record);
    // Four spare pixels keep the measured price from being clipped at the rectangle's edge.
    const int priceWidth = strongMetrics.horizontalAdvance(price) + 4;
    const QRect priceArea(rtl ? area.left() : area.right() - priceWidth, area.top(), priceWidth,
                          area.height());
    painter->setFont(strong);
    painter->setPen(enabled ? ui::theme::Text : ui::theme::Placeholder);
    painter->drawText(priceArea, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), price);
    // Takes the price's width plus a 12-pixel gap off the side where the price sits, so a long
    // name is elided before it reaches the price.
    area.adjust(rtl ? priceWidth + 12 : 0, 0, rtl ? 0 : -priceWidth - 12, 0);

    const Qt::Alignment align = Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const QRect top(area.left(), area.top(), area.width(), metrics.height());
    // The name is drawn in the bold font, so it is elided with the bold metrics to fit the width.
    painter->drawText(
        top, align | Qt::TextSingleLine,
        strongMetrics.elidedText(line(m_lines.name, record), Qt::ElideRight, top.width()));
    painter->setFont(option.font);
    painter->setPen(enabled ? ui::theme::Muted : ui::theme::Placeholder);
    const QRect bottom(area.left(), top.bottom() + 2, area.width(), metrics.height());
    painter->drawText(
        bottom, align | Qt::TextSingleLine,
        metrics.elidedText(line(m_lines.identifier, record), Qt::ElideRight, bottom.width()));
    painter->restore();
}

} // namespace kelvaro::repair
