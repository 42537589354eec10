#include "db/SearchIndex.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "utils/TextFold.h"

#include <QSet>

#include <limits>
#include <sqlite3.h>

namespace kelvaro::db {

namespace {

struct IndexedTable {
    SearchTable table;
    const char* name;  // the table in the main database
    const char* index; // its index in the `search` database
    QStringList columns;
};

const std::array<IndexedTable, 5>& indexedTables() {
    static const std::array<IndexedTable, 5> tables{{
        {SearchTable::Customers,
         "customers",
         "kelvaro_search_customers",
         {QStringLiteral("customer_name"), QStringLiteral("mobile_no"), QStringLiteral("email_id"),
          QStringLiteral("whatsapp_number")}},
        {SearchTable::Repairs,
         "repairs",
         "kelvaro_search_repairs",
         {QStringLiteral("tracking_id"), QStringLiteral("customer_name"),
          QStringLiteral("contact_number")}},
        {SearchTable::RepairDevices,
         "repair_devices",
         "kelvaro_search_repair_devices",
         {QStringLiteral("brand"), QStringLiteral("device_name"), QStringLiteral("serial_number")}},
        {SearchTable::Products,
         "products",
         "kelvaro_search_products",
         {QStringLiteral("name"), QStringLiteral("sku"), QStringLiteral("description")}},
        {SearchTable::Sales,
         "sales",
         "kelvaro_search_sales",
         {QStringLiteral("transaction_id"), QStringLiteral("customer_name")}},
    }};
    return tables;
}

const IndexedTable& indexedTable(SearchTable table) {
    return indexedTables().at(size_t(table));
}

constexpr qint64 Complete = std::numeric_limits<qint64>::max();

QByteArray foldUtf8(const unsigned char* text, int size) {
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i) {
        ascii = text[i] < 0x80;
    }
    if (ascii) {
        QByteArray folded(reinterpret_cast<const char*>(text), size);
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') {
                c = char(c - 'A' + 'a');
            }
        }
        return folded;
    }
    return foldText(QString::fromUtf8(reinterpret_cast<const char*>(text), size)).toUtf8();
}

// kelvaro_fold(text): the folded text, NULL for NULL. Numbers are compared as their text.
void foldFunction(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const unsigned char* text = sqlite3_value_text(values[0]);
    const QByteArray folded = foldUtf8(text, sqlite3_value_bytes(values[0]));
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// kelvaro_search_text(a, b, ...): what the index holds for a row, the folded values one per line.
void searchTextFunction(sqlite3_context* context, int count, sqlite3_value** values) {
    QByteArray joined;
    for (int i = 0; i < count; ++i) {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL) {
            continue;
        }
        if (!joined.isEmpty()) {
            joined.append('\n');
        }
        joined.append(foldUtf8(sqlite3_value_text(values[i]), sqlite3_value_bytes(values[i])));
    }
    sqlite3_result_text(context, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

QString searchText(const IndexedTable& t, const QString& row) {
    QStringList values;
    for (const QString& column : t.columns) {
        values.append(row + QLatin1Char('.') + column);
    }
    return QStringLiteral("kelvaro_search_text(") + values.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Whether a row's changes reach the index yet: rows above the build's progress are added by
// the build itself.
QString indexedRow(const IndexedTable& t, const QString& row) {
    return row +
           QStringLiteral(".rowid <= (SELECT upto FROM kelvaro_search_progress WHERE name = '") +
           QLatin1String(t.name) + QStringLiteral("')");
}

QString insertRow(const IndexedTable& t, const QString& row) {
    return QStringLiteral("INSERT INTO ") + QLatin1String(t.index) +
           QStringLiteral("(rowid, body) VALUES (") + row + QStringLiteral(".rowid, ") +
           searchText(t, row) + QStringLiteral(");");
}

// The index keeps no text, so a removal names the text the row was indexed with.
QString deleteRow(const IndexedTable& t, const QString& row) {
    return QStringLiteral("INSERT INTO ") + QLatin1String(t.index) + QLatin1Char('(') +
           QLatin1String(t.index) + QStringLiteral(", rowid, body) VALUES ('delete', ") + row +
           QStringLiteral(".rowid, ") + searchText(t, row) + QStringLiteral(");");
}

// The distinct three-character sequences of a folded query, each quoted as an index query
// term, so nothing typed is read as query syntax.
QStringList trigramTerms(const QString& folded) {
    const QList<uint> points = folded.toUcs4();
    QStringList terms;
    QSet<QString> seen;
    for (qsizetype i = 0; i + 3 <= points.size(); ++i) {
        QString term =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + i), 3);
        if (seen.contains(term)) {
            continue;
        }
        seen.insert(term);
        term.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        terms.append(QLatin1Char('"') + term + QLatin1Char('"'));
    }
    return terms;
}

// A sequence held by this many rows or more narrows little (see candidates()).
constexpr int CommonAt = 1000;

} // namespace

void SearchIndex::defineFunctions(Database& db) {
    db.defineFunction("kelvaro_fold", 1, foldFunction);
    db.defineFunction("kelvaro_search_text", -1, searchTextFunction);
}

SearchIndex::SearchIndex(Database& db)
    : m_db(db) {
    defineFunctions(db);
    // A trigger naming a missing column would fail every write of its table: check first.
    for (const IndexedTable& t : indexedTables()) {
        for (const QString& column : t.columns) {
            if (db.scalar(
                      QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"),
                      {QLatin1String(t.name), column})
                    .toLongLong() != 1) {
                throw DbError(QStringLiteral("no column ") + QLatin1String(t.name) +
                              QLatin1Char('.') + column);
            }
        }
    }
    // Removing a row by REPLACE runs its delete trigger only this way; the main database
    // holds no triggers of its own (an import refuses them), so nothing else changes.
    db.run(QStringLiteral("PRAGMA recursive_triggers = ON"));
    // The temporary database holds the index: never part of the image, a backup or an import,
    // and first in name lookup, so no table of an imported file can stand in for it. In
    // memory: the interface thread never waits on the disk.
    db.run(QStringLiteral("PRAGMA temp_store = MEMORY"));
    QString sql = QStringLiteral("CREATE TABLE temp.kelvaro_search_progress (name TEXT PRIMARY "
                                 "KEY, upto INTEGER NOT NULL);");
    for (const IndexedTable& t : indexedTables()) {
        const QString name = QLatin1String(t.name);
        const QString prefix = QStringLiteral("CREATE TEMP TRIGGER kelvaro_search_") + name;
        const QString on = QStringLiteral(" ON main.") + name;
        QStringList columns;
        QStringList changed;
        for (const QString& column : t.columns) {
            changed.append(QStringLiteral("old.") + column + QStringLiteral(" IS NOT new.") +
                           column);
        }
        // Text only (detail=none, no content): the smallest index that names candidate rows.
        sql += QStringLiteral("CREATE VIRTUAL TABLE temp.") + QLatin1String(t.index) +
               QStringLiteral(" USING fts5(body, content='', detail=none, "
                              "tokenize='trigram case_sensitive 1');") +
               QStringLiteral("INSERT INTO temp.kelvaro_search_progress VALUES ('") + name +
               QStringLiteral("', 0);") + prefix + QStringLiteral("_insert AFTER INSERT") + on +
               QStringLiteral(" WHEN ") + indexedRow(t, QStringLiteral("new")) +
               QStringLiteral(" BEGIN ") + insertRow(t, QStringLiteral("new")) +
               QStringLiteral(" END;") + prefix + QStringLiteral("_delete AFTER DELETE") + on +
               QStringLiteral(" WHEN ") + indexedRow(t, QStringLiteral("old")) +
               QStringLiteral(" BEGIN ") + deleteRow(t, QStringLiteral("old")) +
               QStringLiteral(" END;") + prefix + QStringLiteral("_update AFTER UPDATE") + on +
               QStringLiteral(" WHEN ") + indexedRow(t, QStringLiteral("old")) +
               QStringLiteral(" AND (") + changed.join(QStringLiteral(" OR ")) +
               QStringLiteral(") BEGIN ") + deleteRow(t, QStringLiteral("old")) +
               insertRow(t, QStringLiteral("new")) + QStringLiteral(" END;");
    }
    db.run(sql);
}

SearchIndex::~SearchIndex() = default;

bool SearchIndex::isReady(SearchTable table) const {
    return m_ready.at(size_t(table));
}

bool SearchIndex::isComplete() const {
    for (const bool ready : m_ready) {
        if (!ready) {
            return false;
        }
    }
    return true;
}

bool SearchIndex::buildStep(int rows) {
    for (const IndexedTable& t : indexedTables()) {
        if (isReady(t.table)) {
            continue;
        }
        const QString name = QLatin1String(t.name);
        const qint64 upto =
            m_db.scalar(
                    QStringLiteral("SELECT upto FROM temp.kelvaro_search_progress WHERE name = ?"),
                    {name})
                .toLongLong();
        const QVariant last =
            m_db.scalar(QStringLiteral("SELECT max(rowid) FROM (SELECT rowid FROM main.") + name +
                            QStringLiteral(" WHERE rowid > ? ORDER BY rowid LIMIT ?)"),
                        {upto, rows});
        m_db.run(QStringLiteral("BEGIN"));
        try {
            if (last.isNull()) {
                m_db.run(QStringLiteral(
                             "UPDATE temp.kelvaro_search_progress SET upto = ? WHERE name = ?"),
                         {Complete, name});
            } else {
                m_db.run(QStringLiteral("INSERT INTO temp.") + QLatin1String(t.index) +
                             QStringLiteral("(rowid, body) SELECT rowid, ") +
                             searchText(t, QStringLiteral("t")) + QStringLiteral(" FROM main.") +
                             name + QStringLiteral(" AS t WHERE rowid > ? AND rowid <= ?"),
                         {upto, last});
                m_db.run(QStringLiteral(
                             "UPDATE temp.kelvaro_search_progress SET upto = ? WHERE name = ?"),
                         {last, name});
            }
            m_db.run(QStringLiteral("COMMIT"));
        } catch (const DbError&) {
            m_db.run(QStringLiteral("ROLLBACK"));
            throw;
        }
        if (last.isNull()) {
            m_ready.at(size_t(t.table)) = true;
            continue; // an empty stretch costs nothing: go on to the next table
        }
        return true;
    }
    return false;
}

bool SearchIndex::isIndexable(const QString& query) {
    return foldText(query).toUcs4().size() >= 3;
}

std::optional<SearchCondition> SearchIndex::candidates(SearchTable table, const QString& query,
                                                       int denseAt) const {
    if (!isReady(table)) {
        return std::nullopt;
    }
    QStringList terms = trigramTerms(foldText(query));
    if (terms.isEmpty()) {
        return std::nullopt; // fewer than three characters: no sequence to look up
    }
    const QString index = QLatin1String(indexedTable(table).index);
    const QString match = QStringLiteral("SELECT rowid FROM temp.") + index +
                          QStringLiteral(" WHERE ") + index + QStringLiteral(" MATCH ?");
    // The rare sequences alone: one that most rows hold (the shared start of every transaction
    // number, the year) is a walk over all of them that removes nothing, and every candidate
    // is checked against its row anyway. Counting stops at CommonAt.
    if (terms.size() > 1) {
        QStringList rare;
        for (const QString& term : std::as_const(terms)) {
            const qint64 count = m_db.scalar(QStringLiteral("SELECT count(*) FROM (") + match +
                                                 QStringLiteral(" LIMIT ?)"),
                                             {term, CommonAt})
                                     .toLongLong();
            if (count == 0) {
                rare = {term}; // no row holds it: no candidate at all
                break;
            }
            if (count < CommonAt) {
                rare.append(term);
            }
        }
        if (!rare.isEmpty()) {
            terms = rare;
        }
    }
    SearchCondition condition{match, {terms.join(QStringLiteral(" AND "))}};
    if (denseAt > 0) {
        // Counting stops at `denseAt`: the index is read only that far.
        const qint64 count = m_db.scalar(QStringLiteral("SELECT count(*) FROM (") + condition.sql +
                                             QStringLiteral(" LIMIT ?)"),
                                         {condition.params.first(), denseAt})
                                 .toLongLong();
        if (count >= denseAt) {
            return std::nullopt;
        }
    }
    return condition;
}

SearchCondition SearchIndex::containsScan(Database& db, const QString& alias,
                                          const QStringList& columns, const QString& query) {
    defineFunctions(db);
    const QString folded = foldText(query);
    SearchCondition condition;
    QStringList tests;
    for (const QString& column : columns) {
        tests.append(QStringLiteral("instr(kelvaro_fold(") + alias + QLatin1Char('.') + column +
                     QStringLiteral("), ?) > 0"));
        condition.params.append(folded);
    }
    condition.sql = QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return condition;
}

const QStringList& SearchIndex::columns(SearchTable table) {
    return indexedTable(table).columns;
}

SearchCondition SearchIndex::contains(Database& db, const SearchIndex* index, SearchTable table,
                                      const QString& alias, const QString& query, int denseAt) {
    SearchCondition scan = containsScan(db, alias, columns(table), query);
    const std::optional<SearchCondition> narrowed =
        index != nullptr ? index->candidates(table, query, denseAt) : std::nullopt;
    if (!narrowed) {
        return scan;
    }
    SearchCondition condition{alias + QStringLiteral(".rowid IN (") + narrowed->sql +
                                  QStringLiteral(") AND ") + scan.sql,
                              narrowed->params};
    condition.params.append(scan.params);
    return condition;
}

} // namespace kelvaro::db
