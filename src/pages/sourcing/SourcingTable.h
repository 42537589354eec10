#pragma once

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QStyledItemDelegate>

#include <optional>

// The sourcing screen's table: the marketplace parts sourced for repairs that match the
// screen's search and status, with the actions each line offers.
namespace kelvaro::pages::sourcing {

enum class Action { Ship, Receive };

// "Réceptionner" while a line is neither received nor cancelled; "Expédié" while ordered.
QList<Action> actionsFor(const QJsonObject& line);
QString actionText(Action action);

// A line's stored status ("Ordered") in the interface language.
QString statusText(const QString& status);

// "05 Mar 2025" and "14:30" (local time) of a line's ordered_at, month in the interface
// language; "Reçu le 05/03" of a received one ("--" without a reception time).
QString orderedDay(const QString& iso);
QString orderedTime(const QString& iso);
QString receivedText(const QJsonObject& line);

class SourcingTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Date, Repair, Part, SupplierPrice, SellingPrice, Status, Actions, ColumnCount };
    static constexpr int LineRole = Qt::UserRole + 1;

    explicit SourcingTableModel(QObject* parent = nullptr);

    // The lines to show, already narrowed and in order (newest first).
    void setLines(QList<QJsonObject> lines);
    const QJsonObject& line(int row) const { return m_lines.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<QJsonObject> m_lines;
};

// Draws the two-line date, the repair link, the status badge and the action buttons.
class SourcingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 56;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The buttons of a line drawn in `cell`, from the cell's start.
    static QList<std::pair<Action, QRect>> buttons(const QJsonObject& line, const QRect& cell,
                                                   const QFont& font,
                                                   Qt::LayoutDirection direction);
};

} // namespace kelvaro::pages::sourcing
