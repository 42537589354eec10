/*
 * Keeps JSON records with one folded search string per record and an index list of the rows that
 * pass the filter. Changing the records, keys, filter words or predicate recomputes m_visible
 * through matches, and views are reset only when that list changes. loadRecords folds on a
 * QtConcurrent worker and applies the result on the model's thread. A generation counter, bumped
 * by every replacement, makes a stale load cancel its future instead of applying.
 */
#include "components/ui/RecordListModel.h"

#include "utils/TextFold.h"

#include <QFutureWatcher>
#include <QJsonValue>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace kelvaro::ui {

namespace {

constexpr QChar FieldSeparator(0x1f); // keeps words of two fields from joining into a match

// Strings are used as they are and other values go through QVariant: the number 42 gives "42", and
// a missing key gives an empty string.
QString textOf(const QJsonValue& value) {
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractListModel(parent) {}

QString RecordListModel::fold(const QString& text) {
    return foldText(text);
}

QStringList RecordListModel::foldedTexts(const QList<QJsonObject>& records,
                                         const QStringList& keys) {
    QStringList texts;
    texts.reserve(records.size());
    QString text;
    // Example with keys item_name and item_code: "Café" and "A1" become "Café", separator, "A1",
    // separator, then folded to lower case without the accent.
    for (const QJsonObject& record : records) {
        text.clear();
        for (const QString& key : keys) {
            text += textOf(record.value(key));
            text += FieldSeparator;
        }
        texts.append(fold(text));
    }
    return texts;
}

void RecordListModel::setSearchKeys(const QStringList& keys) {
    if (keys == m_searchKeys) {
        return;
    }
    m_searchKeys = keys;
    // With no records only the keys are stored; otherwise every record is folded again and the
    // full list refiltered.
    if (!m_records.isEmpty()) {
        m_folded = foldedTexts(m_records, m_searchKeys);
        refilter();
    }
}

void RecordListModel::setDisplay(std::function<QString(const QJsonObject&)> display) {
    m_display = std::move(display);
    if (!m_visible.isEmpty()) {
        // Only the display roles of the rows shown are announced, because the set of rows is
        // unchanged.
        emit dataChanged(index(0), index(int(m_visible.size()) - 1),
                         {Qt::DisplayRole, Qt::AccessibleTextRole});
    }
}

void RecordListModel::setRecords(QList<QJsonObject> records) {
    // Bumping the generation makes any load still running discard its result.
    ++m_generation;
    QStringList folded = foldedTexts(records, m_searchKeys);
    apply(std::move(records), std::move(folded));
}

QFuture<void> RecordListModel::loadRecords(const QJsonArray& records) {
    QList<QJsonObject> objects;
    objects.reserve(records.size());
    for (const QJsonValue& value : records) {
        objects.append(value.toObject());
    }
    return loadRecords(std::move(objects));
}

QFuture<void> RecordListModel::loadRecords(QList<QJsonObject> records) {
    // The generation and the keys are captured now, to tell once folding ends whether either
    // changed meanwhile.
    const quint64 generation = ++m_generation;
    const QStringList keys = m_searchKeys;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // The watcher belongs to the model: if the model goes first, nothing is called back and
    // the promise, dropped with the connection, reports the load as cancelled.
    auto* watcher = new QFutureWatcher<QStringList>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation, records, keys, promise] {
                watcher->deleteLater();
                if (generation != m_generation) { // superseded by a later load or setRecords
                    // The future is cancelled before it finishes, so the caller sees the load end
                    // as cancelled.
                    promise->future().cancel();
                    promise->finish();
                    return;
                }
                QStringList folded = watcher->result();
                // The search keys changed while the worker ran, so the records are folded again
                // here with the current keys.
                if (keys != m_searchKeys) {
                    folded = foldedTexts(records, m_searchKeys);
                }
                apply(records, std::move(folded));
                promise->finish();
            });
    watcher->setFuture(QtConcurrent::run(
        [records = std::move(records), keys] { return foldedTexts(records, keys); }));
    return promise->future();
}

void RecordListModel::apply(QList<QJsonObject> records, QStringList folded) {
    beginResetModel();
    m_records = std::move(records);
    m_folded = std::move(folded);
    m_visible.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        if (matches(i)) {
            m_visible.append(i);
        }
    }
    endResetModel();
}

void RecordListModel::setFilterText(const QString& text) {
    m_filterText = text;
    // Folding, collapsing runs of spaces and splitting turn "  Café  au" into the words cafe and
    // au; a change that leaves the same words does nothing more.
    const QStringList words = fold(text).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == m_words) {
        return;
    }
    // When every former word lies inside one of the new words (a letter typed at the end, a
    // word added), what matches now matched before: only the rows shown need a second look.
    bool narrower = true;
    // Example: old word caf, new words cafe and lait is narrower; old cafe, new caf is not, so
    // every record is checked again. With no old words the loop doesn't run.
    for (const QString& old : std::as_const(m_words)) {
        narrower = std::any_of(words.cbegin(), words.cend(),
                               [&old](const QString& word) { return word.contains(old); });
        if (!narrower) {
            break;
        }
    }
    m_words = words;
    refilter(narrower);
}

void RecordListModel::setPredicate(std::function<bool(const QJsonObject&)> predicate) {
    m_predicate = std::move(predicate);
    // A new predicate may admit rows now hidden, so every record is scanned.
    refilter();
}

bool RecordListModel::matches(int source) const {
    const QString& folded = m_folded.at(source);
    for (const QString& word : m_words) {
        // Every word must be a substring of the record's folded text, and then the predicate, if
        // set, must accept the record.
        if (!folded.contains(word)) {
            return false;
        }
    }
    return !m_predicate || m_predicate(m_records.at(source));
}

void RecordListModel::refilter(bool within) {
    QList<int> visible;
    if (within) {
        visible.reserve(m_visible.size());
        // Only the rows shown are checked again, in the order they already have.
        for (const int source : std::as_const(m_visible)) {
            if (matches(source)) {
                visible.append(source);
            }
        }
    } else {
        for (int i = 0; i < m_records.size(); ++i) {
            if (matches(i)) {
                visible.append(i);
            }
        }
    }
    if (visible == m_visible) {
        return; // nothing to redraw, and the view keeps its selection
    }
    beginResetModel();
    m_visible = std::move(visible);
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root index has rows.
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int source = m_visible.at(index.row());
    const QJsonObject& record = m_records.at(source);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (m_display) {
            return m_display(record);
        }
        // Without a display function this is the first search key's text, and with no keys an
        // empty string.
        return m_searchKeys.isEmpty() ? QString() : textOf(record.value(m_searchKeys.first()));
    case RecordRole:
        return record;
    case SourceRowRole:
        // The index among all records, not the visible row.
        return source;
    default:
        return {};
    }
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RecordRole, QByteArrayLiteral("record"));
    names.insert(SourceRowRole, QByteArrayLiteral("sourceRow"));
    return names;
}

const QJsonObject& RecordListModel::record(int row) const {
    // `row` counts visible rows and is mapped through m_visible to the record.
    return m_records.at(m_visible.at(row));
}

} // namespace kelvaro::ui
