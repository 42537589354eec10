#pragma once

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>

namespace kelvaro::ui {

// The one model behind long lists (catalogue items, customers, products, sales): records as
// JSON objects, narrowed by a search text and an optional predicate. The search text of each
// record is folded once when the records are set (lower case, accents dropped), so narrowing
// 20 000 records on a keystroke is one pass of substring checks. Views show it through a
// QListView/QTableView and a delegate; they never make a widget per row.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        RecordRole = Qt::UserRole + 1, // the whole QJsonObject
        SourceRowRole,                 // the row among all records
    };

    explicit RecordListModel(QObject* parent = nullptr);

    // Fields whose text the search matches (before setRecords, or call setRecords again).
    void setSearchKeys(const QStringList& keys);
    // What Qt::DisplayRole shows; by default the first search key's text.
    void setDisplay(std::function<QString(const QJsonObject&)> display);

    void setRecords(QList<QJsonObject> records);
    // Case- and accent-insensitive; every word must appear in one of the search keys.
    void setFilterText(const QString& text);
    // Extra narrowing (a category, a status); an empty function keeps every record.
    void setPredicate(std::function<bool(const QJsonObject&)> predicate);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // A visible row's record.
    const QJsonObject& record(int row) const;
    int totalCount() const { return int(m_records.size()); }
    const QList<QJsonObject>& records() const { return m_records; }

    // Lower case without accents: how search texts are compared.
    static QString fold(const QString& text);

private:
    void refilter();

    QStringList m_searchKeys;
    std::function<QString(const QJsonObject&)> m_display;
    std::function<bool(const QJsonObject&)> m_predicate;
    QList<QJsonObject> m_records;
    QStringList m_folded; // one per record
    QStringList m_words;  // the folded filter text, split
    QList<int> m_visible; // rows of m_records shown, in order
};

} // namespace kelvaro::ui
