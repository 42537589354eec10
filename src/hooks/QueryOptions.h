#pragma once

#include <QFuture>
#include <QJsonValue>
#include <QPromise>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace kelvaro::hooks {

// A cached result's name, most general part first: {"repairs"}, {"repairs", id},
// {"repairs", "list", filterText}. Marking {"repairs"} stale covers all three.
using QueryKey = QStringList;

// How a result is written to and read from the persisted cache.
template <typename T>
struct QueryCodec {
    std::function<QJsonValue(const T&)> toJson;
    // nullopt for a value that no longer reads (it is then fetched again).
    std::function<std::optional<T>(const QJsonValue&)> fromJson;
};

// One cached read: its key, how to fetch it, and whether it survives a restart.
template <typename T>
struct QueryOptions {
    QueryKey key;
    std::function<QFuture<T>()> fetch;
    // Unset: never persisted. Leave it unset for any result that holds a secret (device
    // passwords, tokens): only results with a codec ever reach the settings file.
    std::optional<QueryCodec<T>> persistAs = std::nullopt;
};

// A synchronous read (a repository call) as a future: its result, or its failure.
template <typename Fn>
auto readNow(Fn&& read) -> QFuture<std::invoke_result_t<Fn>> {
    using T = std::invoke_result_t<Fn>;
    QPromise<T> promise;
    promise.start();
    try {
        if constexpr (std::is_void_v<T>) {
            read();
        } else {
            promise.addResult(read());
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return promise.future();
}

} // namespace kelvaro::hooks
