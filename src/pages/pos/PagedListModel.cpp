/*
 * Shows one fixed-size page of a source list model as a flat list of its own, reaching source rows
 * by an offset. Every source reset, insert, remove or data change resets this model, so attached
 * views redraw the page. The page number is kept between 1 and the page count both here and in
 * setPage.
 */
#include "pages/pos/PagedListModel.h"

#include <algorithm>

namespace kelvaro::pos {

PagedListModel::PagedListModel(QAbstractItemModel* source, int pageSize, QObject* parent)
    : QAbstractListModel(parent)
    , m_source(source)
    , m_pageSize(std::max(pageSize, 1)) {
    // Any change of the source reshapes the page: reset, and keep the page number in range.
    const auto reset = [this] {
        beginResetModel();
        // An empty source has 0 pages, and the max(…, 1) floor keeps page 1 valid.
        m_page = std::clamp(m_page, 1, std::max(pageCount(), 1));
        endResetModel();
    };
    connect(source, &QAbstractItemModel::modelReset, this, reset);
    connect(source, &QAbstractItemModel::rowsInserted, this, reset);
    connect(source, &QAbstractItemModel::rowsRemoved, this, reset);
    connect(source, &QAbstractItemModel::dataChanged, this, reset);
}

int PagedListModel::pageCount() const {
    const int rows = m_source ? m_source->rowCount() : 0;
    // Ceiling division: 25 rows at 12 a page give (25 + 11) / 12 = 3 pages.
    return (rows + m_pageSize - 1) / m_pageSize;
}

void PagedListModel::setPage(int page) {
    beginResetModel();
    m_page = std::clamp(page, 1, std::max(pageCount(), 1));
    endResetModel();
}

int PagedListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_source) {
        return 0;
    }
    const int first = (m_page - 1) * m_pageSize;
    // On page 3 of 25 rows, first is 24 and 1 row shows. A page past the end clamps to 0 rows
    // rather than going negative.
    return std::clamp(m_source->rowCount() - first, 0, m_pageSize);
}

QVariant PagedListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !m_source) {
        return {};
    }
    return m_source->index(sourceRow(index.row()), 0).data(role);
}

} // namespace kelvaro::pos
