#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <exception>
#include <type_traits>

namespace kelvaro {

// The text of a failure: what() of any std::exception (DbError included), else `fallback`.
QString failureMessage(const std::exception_ptr& failure,
                       const QString& fallback = QStringLiteral("Unknown error"));

// Calls `onSuccess(result)` (or `onSuccess()` for QFuture<void>) or `onFailure(message)` on
// the interface thread once `future` finishes, unless `context` is gone by then. The watcher
// is a child of `context`, so a screen closed while a save or request is pending is simply
// never called back (a continuation bound with then(context, ...) must instead outlive its
// future). A cancelled future without a stored failure reports "Cancelled".
template <typename T, typename OnSuccess, typename OnFailure>
void whenFinished(QObject* context, QFuture<T> future, OnSuccess onSuccess, OnFailure onFailure) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context,
        [watcher, onSuccess = std::move(onSuccess), onFailure = std::move(onFailure)]() mutable {
            watcher->deleteLater();
            QFuture<T> done = watcher->future();
            QString failure;
            try {
                done.waitForFinished(); // rethrows a stored failure
                if (done.isCanceled()) {
                    failure = QStringLiteral("Cancelled");
                } else if constexpr (!std::is_void_v<T>) {
                    if (done.resultCount() == 0) {
                        failure = QStringLiteral("No result");
                    }
                }
            } catch (...) {
                failure = failureMessage(std::current_exception());
            }
            if (!failure.isEmpty()) {
                onFailure(failure);
            } else if constexpr (std::is_void_v<T>) {
                onSuccess();
            } else {
                onSuccess(done.result());
            }
        });
    watcher->setFuture(future);
}

} // namespace kelvaro
