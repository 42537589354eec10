#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

class QFormLayout;
class QLabel;
class QWidget;

namespace kelvaro::pages::settings {

// Calls `ok(result)` (or `ok()`) or `fail(failure)` once `future` finishes, unless `context`
// is gone: the watcher is the context's child. The failure is handed over whole, so a screen
// can read a server's refusal body.
template <typename T, typename Ok>
void await(QObject* context, QFuture<T> future, Ok ok,
           std::function<void(std::exception_ptr)> fail) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, ok = std::move(ok), fail = std::move(fail)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         try {
                             done.waitForFinished();
                             if constexpr (std::is_void_v<T>) {
                                 ok();
                             } else {
                                 if (done.resultCount() == 0) {
                                     throw std::runtime_error("No result");
                                 }
                                 ok(done.result());
                             }
                         } catch (...) {
                             fail(std::current_exception());
                         }
                     });
    watcher->setFuture(future);
}

// The server's `message` of a refused request, else `fallback`.
QString serverMessage(const std::exception_ptr& failure, const QString& fallback);
// The failure's own text (what()), else `fallback`.
QString errorText(const std::exception_ptr& failure, const QString& fallback);

// A plain-text label with an object name.
QLabel* label(const QString& text, QWidget* parent, const char* objectName = nullptr);

} // namespace kelvaro::pages::settings
