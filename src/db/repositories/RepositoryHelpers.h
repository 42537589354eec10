#pragma once

#include "db/Database.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "db/repositories/RepositorySupport.h"
#include "db/SqlValue.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <optional>
#include <type_traits>

// The write-then-save shape every repository shares, partial updates and the input checks;
// column conversions are in RepositorySupport.h.
namespace kelvaro::repository {

using repo::optionalText;
using repo::textOrNull;

// A future that has already failed with `error`.
template <typename T>
QFuture<T> failedFuture(std::exception_ptr error) {
    QPromise<T> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

// A future that already holds `value`.
template <typename T>
QFuture<std::decay_t<T>> readyFuture(T&& value) {
    QPromise<std::decay_t<T>> promise;
    promise.start();
    promise.addResult(std::forward<T>(value));
    promise.finish();
    return promise.future();
}

// A finished future holding what `read` returns, or its failure: for a write that turns out to
// have nothing to write.
template <typename Fn>
auto readNow(Fn&& read) -> QFuture<std::invoke_result_t<Fn>> {
    try {
        return readyFuture(read());
    } catch (const db::DbError&) {
        return failedFuture<std::invoke_result_t<Fn>>(std::current_exception());
    }
}

// The shape of every repository write: run `statements` on the open database now (several
// statements inside one Transaction), start saving them, and resolve with their result. Once
// the statements have committed the write is done: a failed save is the program's save state,
// retried on its own, never this write's failure, so nobody repeats a write that happened. A
// refused input or a failing statement gives a failed future and commits nothing.
template <typename Fn>
auto write(db::LocalDatabase& local, Fn&& statements)
    -> QFuture<std::invoke_result_t<Fn, db::Database&>> {
    using T = std::invoke_result_t<Fn, db::Database&>;
    try {
        if constexpr (std::is_void_v<T>) {
            statements(local.getDatabase());
            local.saveCommitted();
            QPromise<void> done;
            done.start();
            done.finish();
            return done.future();
        } else {
            T value = statements(local.getDatabase());
            local.saveCommitted();
            return readyFuture(std::move(value));
        }
    } catch (const db::DbError&) {
        return failedFuture<T>(std::current_exception());
    }
}

inline std::optional<qint64> optionalInteger(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toLongLong();
}

inline bool flag(const QVariant& value) {
    return !value.isNull() && value.toLongLong() == 1;
}

// The condition of a typed search on `table`, named `alias` in the statement: any searched
// column contains `query`, folded (db/SearchIndex.h).
inline db::SearchCondition textSearch(db::LocalDatabase& database, db::Database& db,
                                      db::SearchTable table, const QString& alias,
                                      const QString& query, int denseAt = 0) {
    return db::SearchIndex::contains(db, database.searchIndex(), table, alias, query, denseAt);
}

// The LIKE pattern of a "contains" search. The typed text is always bound, never spliced
// into the statement; `%` and `_` typed by the user stay wildcards.
inline QString containsPattern(const QString& query) {
    return QLatin1Char('%') + query + QLatin1Char('%');
}

// The SET list of an update that writes only the fields present.
struct ColumnUpdates {
    QStringList assignments;
    QVariantList params;

    template <typename T>
    void set(const char* column, const std::optional<T>& value) {
        if (value) {
            add(column, QVariant::fromValue(*value));
        }
    }
    void add(const char* column, const QVariant& value) {
        assignments.append(QLatin1String(column) + QLatin1String(" = ?"));
        params.append(value);
    }
    bool isEmpty() const { return assignments.isEmpty(); }
    // "UPDATE table SET ... WHERE id = ?" with `id` bound last.
    void run(db::Database& db, const char* table, const QString& id) const {
        QVariantList all = params;
        all.append(id);
        db.run(QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ") +
                   assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
               all);
    }
};

// Checks of typed input; each failure carries a message fit for a notice.
inline void requireName(const QString& name, const QString& message) {
    if (name.trimmed().isEmpty()) {
        throw db::DbError(message);
    }
}

// A present amount or count must be finite and 0 or more.
template <typename T>
void requireNonNegative(const std::optional<T>& value, const QString& field) {
    if (value) {
        repo::requireAmount(double(*value), field);
    }
}

} // namespace kelvaro::repository
