/*
 * Serves one page of sales to a Qt tree view as a two-level model: each top-level row is a sale,
 * and each sale has exactly one child row standing for its details. No pointers are kept; a child
 * index finds its sale again from its internal id, so parent and data work out the sale's row
 * arithmetically. setSales swaps the whole list inside a model reset, so every index taken before
 * it is void afterwards.
 */
#include "pages/sales/SalesTreeModel.h"

#include "pages/sales/SalesHistoryLogic.h"

namespace kelvaro::sales {

// Sales rows carry internal id 0; a details row carries its sale's row + 1.

void SalesTreeModel::setSales(QList<Sale> sales) {
    // The reset brackets the swap so attached views drop every index and expanded state before the
    // list they point into changes.
    beginResetModel();
    m_sales = std::move(sales);
    endResetModel();
}

// Linear search over the current page; returns the first match if ids repeat, and -1 when the sale
// is not on this page.
int SalesTreeModel::rowOf(const QString& saleId) const {
    for (int i = 0; i < m_sales.size(); ++i) {
        if (m_sales.at(i).id == saleId) {
            return i;
        }
    }
    return -1;
}

QModelIndex SalesTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // The model has a single column, and negative rows never make an index.
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row < m_sales.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    }
    // Only row 0 under a sale row exists; a details row has a non-zero id and gets no children.
    // Example: parent sale row 3 gives a child with internal id 4.
    if (parent.internalId() == 0 && row == 0 && parent.row() < m_sales.size()) {
        return createIndex(0, 0, quintptr(parent.row() + 1));
    }
    return {};
}

QModelIndex SalesTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) {
        return {};
    }
    // Example: a details index with internal id 4 has sale row 3 as its parent.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int SalesTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return int(m_sales.size());
    }
    // A sale row has exactly one child and a details row has none.
    return parent.internalId() == 0 && parent.column() == 0 ? 1 : 0;
}

int SalesTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant SalesTreeModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const bool details = index.internalId() != 0;
    // A details row reads the same sale as its parent: internal id 4 maps to sale row 3.
    const int row = details ? int(index.internalId() - 1) : index.row();
    const Sale& sale = m_sales.at(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (details) {
            return QString();
        }
        // Example: a sale with no customer name and total 12.5 shows its transaction id, the date,
        // then "12.50 TND"; with a customer, that name sits between the date and the total.
        return QString(
            sale.transactionId + QStringLiteral(" — ") +
            frenchDateTime(saleMoment(sale.createdAt)) +
            (sale.customerName ? QStringLiteral(" — ") + *sale.customerName : QString()) +
            QStringLiteral(" — ") + QString::number(sale.total, 'f', 2) + QStringLiteral(" TND"));
    case SaleRowRole:
        return row;
    case IsDetailsRole:
        return details;
    default:
        return {};
    }
}

} // namespace kelvaro::sales
