#pragma once

#include <QSet>
#include <QStyledItemDelegate>

namespace kelvaro::pages::repairs {

// The repairs being read for printing: their print buttons draw disabled (the page lays a
// spinner over them).
using PrintingSet = QSet<QString>;

// A row of the repair list (ui::RecordListModel records in the lean repair-order form): the
// customer with the tracking id beside it and the device below; at the end the status badge,
// the booking date, the total and a print button.
class RepairRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 64;

    RepairRowDelegate(const PrintingSet* printing, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Where the print button of a row drawn in `row` sits.
    static QRect printRect(const QRect& row, Qt::LayoutDirection direction);
    // The print button's tooltip, as a real button's would be.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const PrintingSet* m_printing;
};

// A card of the board: the customer and tracking id with the priority tag, the device with its
// serial number and first defect, and a footer with the date, the rounded total and a print
// button. Cards are drawn with a gap under them inside their row.
class RepairCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int Gap = 8;
    // A card's height in `font` (Arabic lines are taller).
    static int cardHeight(const QFont& font);

    RepairCardDelegate(const PrintingSet* printing, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    static QRect printRect(const QRect& row, Qt::LayoutDirection direction);
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const PrintingSet* m_printing;
};

// The names the painted print buttons go by: "Print Ticket" on list rows, "Print" on cards.
QString rowPrintText();
QString cardPrintText();

} // namespace kelvaro::pages::repairs
