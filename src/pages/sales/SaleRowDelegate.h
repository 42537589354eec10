#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

namespace kelvaro::sales {

// Paints a sale row of the history: the payment method's symbol, the transaction number, date
// and customer, the total and discount, a print button and the expand marker. A details row is
// as high as the widget the view shows in it.
class SaleRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 64;

    explicit SaleRowDelegate(QAbstractItemView* view);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Where the print button of a row drawn in `rect` sits.
    static QRect printRect(const QRect& rect, Qt::LayoutDirection direction);

private:
    QAbstractItemView* m_view;
};

} // namespace kelvaro::sales
