#pragma once

#include "db/Database.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "db/repositories/RepositorySupport.h"
#include "db/repositories/WriteSupport.h"
#include "db/SqlValue.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <type_traits>

// The write-then-save shape of the catalogue and customer repositories, partial updates and
// the input checks they share; column conversions are in RepositorySupport.h.
namespace kelvaro::repository {

using repo::optionalText;
using repo::textOrNull;

// A finished future holding what `read` returns, or its failure: for a write that turns out to
// have nothing to write.
template <typename Fn>
auto readNow(Fn&& read) -> QFuture<std::invoke_result_t<Fn>> {
    try {
        return db::readyFuture(read());
    } catch (const db::DbError&) {
        return db::failedFuture<std::invoke_result_t<Fn>>(std::current_exception());
    }
}

// db::persistAfter with the open database handed to `statements`.
template <typename Fn>
auto write(db::LocalDatabase& local, Fn&& statements)
    -> QFuture<std::invoke_result_t<Fn, db::Database&>> {
    return db::persistAfter(local, [&] { return statements(local.getDatabase()); });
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
