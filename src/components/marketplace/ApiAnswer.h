#pragma once

#include "api/HttpError.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QJsonValue>
#include <QObject>

namespace kelvaro::marketplace {

// Calls `onAnswer(value)` or `onError(error)` on the interface thread once a remote request
// settles, unless `context` is gone by then (the watcher is its child, so a closed screen is
// never called back). Failures other than HttpError arrive as a network-kind HttpError.
template <typename OnAnswer, typename OnError>
void whenAnswered(QObject* context, QFuture<QJsonValue> future, OnAnswer onAnswer,
                  OnError onError) {
    auto* watcher = new QFutureWatcher<QJsonValue>(context);
    QObject::connect(
        watcher, &QFutureWatcherBase::finished, context,
        [watcher, onAnswer = std::move(onAnswer), onError = std::move(onError)]() mutable {
            watcher->deleteLater();
            QFuture<QJsonValue> done = watcher->future();
            try {
                done.waitForFinished();
                if (done.isCanceled() || done.resultCount() == 0) {
                    onError(api::HttpError(api::HttpError::Kind::Network, 0,
                                           QStringLiteral("Cancelled")));
                    return;
                }
            } catch (const api::HttpError& error) {
                onError(error);
                return;
            } catch (const std::exception& error) {
                onError(api::HttpError(api::HttpError::Kind::Network, 0,
                                       QString::fromUtf8(error.what())));
                return;
            } catch (...) {
                onError(api::HttpError(api::HttpError::Kind::Network, 0,
                                       QStringLiteral("Unknown error")));
                return;
            }
            onAnswer(done.result());
        });
    watcher->setFuture(future);
}

} // namespace kelvaro::marketplace
