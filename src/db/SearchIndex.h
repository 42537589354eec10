#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

namespace kelvaro::db {

class Database;

// What a typed search looks in.
enum class SearchTable { Customers, Repairs, RepairDevices, Products, Sales };

// A condition on one table's rows and its bound values, to join into a WHERE clause.
struct SearchCondition {
    QString sql;
    QVariantList params;
};

// Typed searches: a row matches when one of its searched columns, folded (utils/TextFold.h),
// contains the folded query; `%` and `_` are plain characters.
//
// Without help that is a scan of the whole table. The index narrows it to a few candidate
// rows: a trigram index per table, kept in the connection's temporary database (in memory),
// so it is never part of the stored image, a backup or an import, and built again whenever a
// database is opened. Temporary triggers keep it current with every write, in the
// writer's own transaction. It is built a stretch of rows at a time (buildStep()), so opening
// a large shop waits for none of it; until a table is complete, its searches scan.
//
// The index stores no text, only which rows hold each three-character sequence; every
// candidate is checked against its row, so results never depend on the index's state.
class SearchIndex {
public:
    // Attaches and creates the empty index on `db` and starts keeping it current.
    // Throws DbError when the engine cannot (the searches then scan).
    explicit SearchIndex(Database& db);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Indexes up to `rows` more rows in one transaction; false once every table is complete.
    // Must run outside any transaction of the connection.
    bool buildStep(int rows);
    bool isReady(SearchTable table) const;
    bool isComplete() const;

    // The columns a search of `table` looks in.
    static const QStringList& columns(SearchTable table);

    // The condition "a row of `table` (named `alias` in the statement) whose searched columns
    // contain `query`": served by `index` when it can (it may be null), else a scan; the same
    // rows either way. Registers the fold function on `db` when needed. `denseAt`: see
    // candidates().
    static SearchCondition contains(Database& db, const SearchIndex* index, SearchTable table,
                                    const QString& alias, const QString& query, int denseAt = 0);

    // Only the check on the row's own columns (no index), for callers composing conditions.
    static SearchCondition containsScan(Database& db, const QString& alias,
                                        const QStringList& columns, const QString& query);
    // "SELECT rowid FROM <index> WHERE ..." naming the candidate rows of `table` for `query`,
    // or nothing when the index cannot serve it (query shorter than three characters, index
    // not built yet): the caller then scans. With `denseAt` > 0, also nothing when `denseAt`
    // rows or more are candidates: then matches are everywhere, and a caller reading rows in
    // its own order finds its first page sooner by checking rows as they come.
    std::optional<SearchCondition> candidates(SearchTable table, const QString& query,
                                              int denseAt = 0) const;
    // Whether `query` is long enough for the index (three characters once folded).
    static bool isIndexable(const QString& query);

    // Defines the fold functions on a connection (idempotent).
    static void defineFunctions(Database& db);

private:
    Database& m_db;
    std::array<bool, 5> m_ready{};
};

} // namespace kelvaro::db
