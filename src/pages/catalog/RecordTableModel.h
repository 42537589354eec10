#pragma once

#include "components/ui/RecordListModel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <utility>

namespace kelvaro::pages::catalog {

// Extra roles the catalogue tables' delegates read.
enum CellRole {
    SecondaryTextRole = Qt::UserRole + 20, // a muted second line under the text
    TagRole,                               // a small pill after the text ("Service")
    DimmedRole,                            // an inactive record, drawn faded
};

// The table behind each catalogue tab: plain records, columns described by functions, and a
// filter (folded search words and a predicate) applied in one pass, so 20 000 products narrow
// on a keystroke. The view never makes a widget per row.
template <typename Record>
class RecordTableModel : public QAbstractTableModel {
public:
    struct Column {
        std::function<QString()> title;
        std::function<QVariant(const Record&, int role)> cell;
    };

    explicit RecordTableModel(QObject* parent = nullptr)
        : QAbstractTableModel(parent) {}

    void setColumns(QList<Column> columns) {
        beginResetModel();
        m_columns = std::move(columns);
        endResetModel();
    }
    // The text a search looks in (name, SKU ...), folded once per record.
    void setSearchText(std::function<QString(const Record&)> text) {
        m_searchText = std::move(text);
    }
    void setRecords(QList<Record> records) {
        m_records = std::move(records);
        m_folded.clear();
        m_folded.reserve(m_records.size());
        for (const Record& record : std::as_const(m_records)) {
            m_folded.append(m_searchText ? ui::RecordListModel::fold(m_searchText(record))
                                         : QString());
        }
        refilter();
    }
    // As setRecords and setFilter in one pass, with each record's search text already folded
    // (one per record): for lists read a slice at a time that fold as they arrive.
    void setRecords(QList<Record> records, QStringList folded, const QString& text,
                    std::function<bool(const Record&)> predicate) {
        releaseLater(std::exchange(m_records, std::move(records)),
                     std::exchange(m_folded, std::move(folded)));
        m_words = ui::RecordListModel::fold(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        m_predicate = std::move(predicate);
        refilter();
    }
    // Every word of `text` must appear (ignoring case and accents) and `predicate`, when set,
    // must accept the record.
    void setFilter(const QString& text, std::function<bool(const Record&)> predicate) {
        m_words = ui::RecordListModel::fold(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        m_predicate = std::move(predicate);
        refilter();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_visible.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!checkIndex(index,
                        CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        return m_columns.at(index.column()).cell(record(index.row()), role);
    }
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_columns.size()) {
            return m_columns.at(section).title();
        }
        return {};
    }

    const Record& record(int row) const { return m_records.at(m_visible.at(row)); }
    const QList<Record>& records() const { return m_records; }
    int totalCount() const { return int(m_records.size()); }

    // After a language change or when cells drawn from outside data (pictures) changed.
    void refreshCells() {
        if (!m_columns.isEmpty()) {
            emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
        }
        if (!m_visible.isEmpty()) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    }

private:
    // Freeing 20 000 records takes longer than a frame: a worker drops the last references.
    // Their texts are implicitly shared with atomic counts, so whatever the interface still
    // holds of them stays valid.
    static void releaseLater(QList<Record> records, QStringList folded) {
        if (records.size() < 1000) {
            return;
        }
        QThreadPool::globalInstance()->start(
            [records = std::move(records), folded = std::move(folded)]() mutable {
                records.clear();
                folded.clear();
            });
    }

    void refilter() {
        beginResetModel();
        m_visible.clear();
        for (int i = 0; i < m_records.size(); ++i) {
            bool keep = !m_predicate || m_predicate(m_records.at(i));
            for (qsizetype w = 0; keep && w < m_words.size(); ++w) {
                keep = m_folded.at(i).contains(m_words.at(w));
            }
            if (keep) {
                m_visible.append(i);
            }
        }
        endResetModel();
    }

    QList<Column> m_columns;
    std::function<QString(const Record&)> m_searchText;
    std::function<bool(const Record&)> m_predicate;
    QList<Record> m_records;
    QStringList m_folded;
    QStringList m_words;
    QList<int> m_visible;
};

} // namespace kelvaro::pages::catalog
