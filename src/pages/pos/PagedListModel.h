#pragma once

#include <QAbstractListModel>
#include <QPointer>

namespace kelvaro::pos {

// One page of a list model: rows [(page - 1) * pageSize, page * pageSize) of the source, so a
// grid view lays out a page, not the whole catalogue. Follows the source's resets.
class PagedListModel : public QAbstractListModel {
    Q_OBJECT
public:
    PagedListModel(QAbstractItemModel* source, int pageSize, QObject* parent = nullptr);

    void setPage(int page); // clamped to the pages there are
    int page() const { return m_page; }
    int pageCount() const;
    int pageSize() const { return m_pageSize; }
    // The source row of a row of this page.
    int sourceRow(int row) const { return (m_page - 1) * m_pageSize + row; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QPointer<QAbstractItemModel> m_source;
    int m_pageSize;
    int m_page = 1;
};

} // namespace kelvaro::pos
