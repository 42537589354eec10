/*
 * Paints each sale row of a list or tree view. The row shows a payment symbol at the leading side,
 * the transaction id above the date and customer, the total and any discount, then a printer icon
 * and a chevron at the trailing end. Rows flagged by IsDetailsRole are drawn by the widget the
 * view holds through indexWidget; the delegate only sizes them. printRect returns the printer
 * square using the same trailingRect arithmetic used for painting. Every horizontal position is
 * mirrored for right-to-left layouts.
 */
#include "pages/sales/SaleRowDelegate.h"

#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/sales/SalesHistoryLogic.h"
#include "pages/sales/SalesTreeModel.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

namespace kelvaro::sales {

namespace {

// One line of text in the direction of its own characters ("35.00 TND" stays so in Arabic).
void drawLine(QPainter* p, const QRectF& rect, Qt::Alignment alignment, const QString& text) {
    // NoWrap keeps the text on one line. The direction comes from the text's own characters rather
    // than the layout, so a Latin amount still reads left to right inside an Arabic row.
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p->drawText(rect, text, option);
}

bool isRtl(const QStyleOptionViewItem& option) {
    return option.direction == Qt::RightToLeft;
}

// A square of `width` at the trailing end of `row`, `offset` pixels in from it.
QRect trailingRect(const QRect& row, Qt::LayoutDirection direction, int offset, int width) {
    // For a row from x 0 to 599, offset 40 and width 32, left to right gives x = 599 − 40 − 32 + 1
    // = 528. The square then spans 528 to 559, leaving 40 pixels to the edge. Right to left gives
    // x = 40. The square is centred vertically within RowHeight.
    const int x =
        direction == Qt::RightToLeft ? row.left() + offset : row.right() - offset - width + 1;
    return {x, row.top() + (SaleRowDelegate::RowHeight - width) / 2, width, width};
}

void paintMethodSymbol(QPainter* p, const QRectF& r, const QString& method) {
    p->setPen(Qt::NoPen);
    // Cash uses Success, card uses Primary, and any other method uses Muted. The same colour at
    // alpha 30 fills the disc under the outline.
    QColor fill = method == QLatin1String("cash")   ? ui::theme::Success
                  : method == QLatin1String("card") ? ui::theme::Primary
                                                    : ui::theme::Muted;
    QColor soft = fill;
    soft.setAlpha(30);
    p->setBrush(soft);
    p->drawEllipse(r);
    p->setPen(QPen(fill, 1.6));
    p->setBrush(Qt::NoBrush);
    // For the 36-pixel symbol, insets of 9 and 12 leave an 18 × 12 drawing area for the icon.
    const QRectF inner = r.adjusted(9, 12, -9, -12);
    if (method == QLatin1String("cash")) {
        // A banknote: a rectangle with a coin in its middle.
        p->drawRoundedRect(inner, 2, 2);
        p->drawEllipse(inner.center(), 3, 3);
    } else if (method == QLatin1String("card")) {
        // A card with its magnetic stripe.
        p->drawRoundedRect(inner, 2, 2);
        p->drawLine(QPointF(inner.left(), inner.top() + 4),
                    QPointF(inner.right(), inner.top() + 4));
    } else {
        // Two overlapping cards: several means of payment.
        p->drawRoundedRect(inner.translated(-2, -2), 2, 2);
        p->drawRoundedRect(inner.translated(2, 2), 2, 2);
    }
}

void paintPrinter(QPainter* p, const QRectF& r, const QColor& colour) {
    p->setPen(QPen(colour, 1.5));
    p->setBrush(Qt::NoBrush);
    // In the 32-pixel square, the body spans x 5 to 27 and y 10 to 24. The paper in is a 5-pixel
    // strip from y 5 to 10. The paper out is a 6-pixel strip straddling the body's bottom edge.
    const QRectF body = r.adjusted(5, 10, -5, -8);
    p->drawRoundedRect(body, 2, 2);
    p->drawRect(r.adjusted(9, 5, -9, -r.height() + 10));                     // the paper in
    p->drawRect(QRectF(r.left() + 9, body.bottom() - 3, r.width() - 18, 6)); // the paper out
}

void paintChevron(QPainter* p, const QRectF& r, bool open, const QColor& colour) {
    p->setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = r.center();
    // With the y axis pointing down, d = 3 puts the middle point lowest, so a closed row shows a
    // down-pointing V. An open row flips it upward.
    const qreal d = open ? -3 : 3;
    QPainterPath path;
    path.moveTo(c.x() - 5, c.y() - d);
    path.lineTo(c.x(), c.y() + d);
    path.lineTo(c.x() + 5, c.y() - d);
    p->drawPath(path);
}

} // namespace

SaleRowDelegate::SaleRowDelegate(QAbstractItemView* view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

QRect SaleRowDelegate::printRect(const QRect& rect, Qt::LayoutDirection direction) {
    return trailingRect(rect, direction, 40, 32);
}

QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // A details row is as tall as its widget's size hint, or 0 before the view holds a widget for
    // it. Every other row has the fixed RowHeight.
    if (index.data(SalesTreeModel::IsDetailsRole).toBool()) {
        QWidget* details = m_view->indexWidget(index);
        return {option.rect.width(), details ? details->sizeHint().height() : 0};
    }
    return {option.rect.width(), RowHeight};
}

void SaleRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    if (index.data(SalesTreeModel::IsDetailsRole).toBool()) {
        return; // its widget draws it
    }
    // The Sale is read from a SalesTreeModel; under any other model the row is left unpainted.
    const auto* model = qobject_cast<const SalesTreeModel*>(index.model());
    if (model == nullptr) {
        return;
    }
    const Sale& sale = model->sale(index.row());
    // The painter is saved here and restored at the end, so fonts, pens and antialiasing set here
    // do not carry over to the next item.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    // Hover and selection share the same muted background.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
        p->fillRect(row, ui::theme::MutedBackground);
    }
    p->setPen(ui::theme::Border);
    p->drawLine(row.bottomLeft(), row.bottomRight());

    const bool rtl = isRtl(option);
    const Qt::Alignment leading = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment trailing = rtl ? Qt::AlignLeft : Qt::AlignRight;
    const int symbol = 36;
    const QRectF symbolRect(rtl ? row.right() - 12 - symbol : row.left() + 12,
                            row.top() + (RowHeight - symbol) / 2.0, symbol, symbol);
    paintMethodSymbol(p, symbolRect, sale.paymentMethod);

    // Expansion is known only from a QTreeView; in other views the chevron is always drawn closed.
    const bool expanded = qobject_cast<QTreeView*>(m_view) != nullptr &&
                          static_cast<QTreeView*>(m_view)->isExpanded(index);
    const QRect print = printRect(row, option.direction);
    // The chevron is a 24-pixel square 8 pixels from the trailing end, so it spans 8 to 32 and
    // sits outside the printer's 40 to 72.
    const QRect chevron = trailingRect(row, option.direction, 8, 24);
    paintPrinter(p, print, ui::theme::Muted);
    paintChevron(p, chevron, expanded, ui::theme::Muted);

    QFont bold = option.font;
    bold.setWeight(QFont::DemiBold);
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.9);
    const int amountWidth = 150;
    const int textStart = 12 + symbol + 12;
    // textStart (60) clears the symbol and its margins. textEnd (234) reserves the printer offset,
    // the printer, a gap and the 150-pixel amount column. In a 0–599 row, text runs from 60 to
    // 365, amounts from 369 to 518, and the printer from 528 to 559.
    const int textEnd = 40 + 32 + 12 + amountWidth;
    const QRect text = rtl ? row.adjusted(textEnd, 10, -textStart, -10)
                           : row.adjusted(textStart, 10, -textEnd, -10);
    const QRect amounts =
        rtl ? QRect(row.left() + 40 + 32 + 8, row.top() + 10, amountWidth, RowHeight - 20)
            : QRect(row.right() - 40 - 32 - 8 - amountWidth, row.top() + 10, amountWidth,
                    RowHeight - 20);
    // The text area is split into halves: the bold id on top and the small muted date line below.
    // Both are elided on the right to fit the width.
    const int half = text.height() / 2;
    p->setFont(bold);
    p->setPen(ui::theme::Text);
    drawLine(p, QRect(text.left(), text.top(), text.width(), half), leading | Qt::AlignVCenter,
             QFontMetrics(bold).elidedText(sale.transactionId, Qt::ElideRight, text.width()));
    QString second = frenchDateTime(saleMoment(sale.createdAt));
    // The customer name follows a bullet only when present and non-empty.
    if (sale.customerName && !sale.customerName->isEmpty()) {
        second += QStringLiteral(" • ") + *sale.customerName;
    }
    p->setFont(small);
    p->setPen(ui::theme::Muted);
    drawLine(p, QRect(text.left(), text.top() + half, text.width(), half),
             leading | Qt::AlignVCenter,
             QFontMetrics(small).elidedText(second, Qt::ElideRight, text.width()));

    p->setFont(bold);
    p->setPen(ui::theme::Text);
    const int amountHalf = amounts.height() / 2;
    // The total always shows two decimals and " TND". A discount line in the danger colour is
    // added below it only above 0.005.
    drawLine(p, QRect(amounts.left(), amounts.top(), amounts.width(), amountHalf),
             trailing | Qt::AlignVCenter,
             QString::number(sale.total, 'f', 2) + QStringLiteral(" TND"));
    if (sale.discountAmount > 0.005) {
        p->setFont(small);
        p->setPen(ui::theme::Danger);
        drawLine(p, QRect(amounts.left(), amounts.top() + amountHalf, amounts.width(), amountHalf),
                 trailing | Qt::AlignVCenter,
                 QStringLiteral("-") + QString::number(sale.discountAmount, 'f', 2) +
                     i18n().t(QStringLiteral("salesHistory.discountSuffix")));
    }
    p->restore();
}

} // namespace kelvaro::sales
