#pragma once

#include "db/Database.h"
#include "records/Amounts.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QVariant>

#include <exception>

#include <functional>
#include <optional>

// Small helpers shared by the repositories: how optional inputs become bound values, how money
// input is checked, and how amounts are compared.
namespace kelvaro::repo {

// An absent or empty optional text is stored as NULL.
QVariant textOrNull(const std::optional<QString>& text);
QVariant textOrNull(const QString& text);

// A column read back: NULL as nullopt, anything else as text.
std::optional<QString> optionalText(const QVariant& value);

// Refuses NaN, infinities and negative numbers with "<what> must be a number of 0 or more".
double requireAmount(double value, const QString& what);
// As requireAmount, but 0 is refused too ("<what> must be a number above 0").
double requirePositiveAmount(double value, const QString& what);

// Draws candidates until `isFree` accepts one, at most `attempts` times; returns the free
// candidate or throws DbError(`exhaustedMessage`).
QString drawUnique(const std::function<QString(int attempt)>& draw,
                   const std::function<bool(const QString&)>& isFree,
                   const QString& exhaustedMessage, int attempts = 8);

template <typename>
struct FutureValue;
template <typename T>
struct FutureValue<QFuture<T>> {
    using type = T;
};

// Runs a write; a refusal or an engine error thrown before the save becomes the failure of the
// returned future, so callers handle every failure in one place.
template <typename Fn>
auto guarded(Fn&& write) -> std::invoke_result_t<Fn> {
    using T = typename FutureValue<std::invoke_result_t<Fn>>::type;
    try {
        return write();
    } catch (...) {
        QPromise<T> promise;
        promise.start();
        promise.setException(std::current_exception());
        promise.finish();
        return promise.future();
    }
}

} // namespace kelvaro::repo
