#include "components/ui/RecordListModel.h"

#include <QJsonValue>

namespace kelvaro::ui {

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractListModel(parent) {}

QString RecordListModel::fold(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            folded.append(c.toLower());
        }
    }
    return folded;
}

void RecordListModel::setSearchKeys(const QStringList& keys) {
    m_searchKeys = keys;
}

void RecordListModel::setDisplay(std::function<QString(const QJsonObject&)> display) {
    m_display = std::move(display);
    if (!m_visible.isEmpty()) {
        emit dataChanged(index(0), index(int(m_visible.size()) - 1), {Qt::DisplayRole});
    }
}

void RecordListModel::setRecords(QList<QJsonObject> records) {
    m_records = std::move(records);
    m_folded.clear();
    m_folded.reserve(m_records.size());
    for (const QJsonObject& record : std::as_const(m_records)) {
        QString text;
        for (const QString& key : std::as_const(m_searchKeys)) {
            const QJsonValue value = record.value(key);
            text += (value.isString() ? value.toString() : value.toVariant().toString());
            text += QChar(0x1f); // keeps words of two fields from joining into a match
        }
        m_folded.append(fold(text));
    }
    refilter();
}

void RecordListModel::setFilterText(const QString& text) {
    const QStringList words = fold(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words == m_words) {
        return;
    }
    m_words = words;
    refilter();
}

void RecordListModel::setPredicate(std::function<bool(const QJsonObject&)> predicate) {
    m_predicate = std::move(predicate);
    refilter();
}

void RecordListModel::refilter() {
    beginResetModel();
    m_visible.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        bool match = true;
        for (const QString& word : std::as_const(m_words)) {
            if (!m_folded.at(i).contains(word)) {
                match = false;
                break;
            }
        }
        if (match && m_predicate && !m_predicate(m_records.at(i))) {
            match = false;
        }
        if (match) {
            m_visible.append(i);
        }
    }
    endResetModel();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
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
        return m_searchKeys.isEmpty() ? QString()
                                      : record.value(m_searchKeys.first()).toVariant().toString();
    case RecordRole:
        return record;
    case SourceRowRole:
        return source;
    default:
        return {};
    }
}

const QJsonObject& RecordListModel::record(int row) const {
    return m_records.at(m_visible.at(row));
}

} // namespace kelvaro::ui
