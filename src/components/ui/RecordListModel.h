#pragma once

#include <QAbstractListModel>
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>

namespace kelvaro::ui {

// The one model behind long lists (catalogue items, customers, products, sales): records as
// JSON objects, narrowed by a search text and an optional predicate. The search text of each
// record is folded once when the records are set (lower case, accents and Arabic vowel marks
// dropped), so narrowing 20 000 records on a keystroke is one pass of substring checks, and a
// longer search (another letter typed) only looks again at the rows already shown. Views show
// it through a QListView/QTableView and a delegate; they never make a widget per row.
//
//     auto* model = new ui::RecordListModel(this);
//     model->setSearchKeys({"item_name", "item_code"});
//     model->loadRecords(items);                       // folded on a worker thread
//     connect(search, &ui::SearchInput::valueChanged, model, &ui::RecordListModel::setFilterText);
//     view->setModel(model);
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        RecordRole = Qt::UserRole + 1, // the whole QJsonObject
        SourceRowRole,                 // the row among all records
    };

    explicit RecordListModel(QObject* parent = nullptr);

    // Fields whose text the search matches. Records already set are folded again.
    void setSearchKeys(const QStringList& keys);
    QStringList searchKeys() const { return m_searchKeys; }
    // What Qt::DisplayRole shows; by default the first search key's text.
    void setDisplay(std::function<QString(const QJsonObject&)> display);

    // Replaces the records at once (folding them here: about 1 ms per 1 000 records).
    void setRecords(QList<QJsonObject> records);
    // Replaces the records after folding them on a worker thread, for long lists fresh from a
    // query: the rows shown stay until the new ones are ready, and the filter and predicate in
    // force then apply. A later call (or setRecords) supersedes one still running. The future
    // finishes once the new rows are shown (it is cancelled when superseded).
    QFuture<void> loadRecords(QList<QJsonObject> records);
    QFuture<void> loadRecords(const QJsonArray& records);

    // Case- and accent-insensitive; every word must appear in one of the search keys.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filterText; }
    // Extra narrowing (a category, a status); an empty function keeps every record.
    void setPredicate(std::function<bool(const QJsonObject&)> predicate);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A visible row's record.
    const QJsonObject& record(int row) const;
    int totalCount() const { return int(m_records.size()); }
    const QList<QJsonObject>& records() const { return m_records; }

    // Lower case without accents or other combining marks: how search texts are compared.
    // Safe to call from any thread.
    static QString fold(const QString& text);
    // The folded search text of each record under `keys`; safe to call from any thread.
    static QStringList foldedTexts(const QList<QJsonObject>& records, const QStringList& keys);

private:
    void apply(QList<QJsonObject> records, QStringList folded);
    // Narrows again; `within` limits the scan to the rows already shown (a longer search).
    void refilter(bool within = false);
    bool matches(int source) const;

    QStringList m_searchKeys;
    std::function<QString(const QJsonObject&)> m_display;
    std::function<bool(const QJsonObject&)> m_predicate;
    QList<QJsonObject> m_records;
    QStringList m_folded; // one per record
    QString m_filterText;
    QStringList m_words;      // the folded filter text, split
    QList<int> m_visible;     // rows of m_records shown, in order
    quint64 m_generation = 0; // bumped by every replacement of the records
};

} // namespace kelvaro::ui
