#pragma once

#include "records/Sale.h"

#include <QAbstractItemModel>
#include <QList>

namespace kelvaro::sales {

// One page of the history: a row per sale, each with one child row that holds its details
// (shown by the view's index widget while the sale is expanded).
class SalesTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles {
        SaleRowRole = Qt::UserRole + 1, // the sale's row for both a sale and its details
        IsDetailsRole,
    };

    using QAbstractItemModel::QAbstractItemModel;

    void setSales(QList<Sale> sales);
    const QList<Sale>& sales() const { return m_sales; }
    const Sale& sale(int row) const { return m_sales.at(row); }
    int rowOf(const QString& saleId) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Sale> m_sales;
};

} // namespace kelvaro::sales
