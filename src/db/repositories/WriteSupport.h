#pragma once

#include "db/DbError.h"
#include "db/LocalDatabase.h"

#include <QFuture>
#include <QPromise>

#include <exception>
#include <type_traits>

namespace kelvaro::db {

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

// The shape of every repository write: run the statements now, then resolve with their result
// once the change is durable. A failing statement gives a failed future (nothing is saved), so
// callers handle every failure in one place.
template <typename Fn>
auto persistAfter(LocalDatabase& database, Fn&& write) -> QFuture<std::invoke_result_t<Fn>> {
    using T = std::invoke_result_t<Fn>;
    try {
        if constexpr (std::is_void_v<T>) {
            write();
            return database.persistDatabase();
        } else {
            T value = write();
            return database.persistDatabase().then([value] { return value; });
        }
    } catch (const DbError&) {
        return failedFuture<T>(std::current_exception());
    }
}

} // namespace kelvaro::db
