#pragma once

#include "store/Notices.h"
#include "utils/Futures.h"

#include <QFuture>
#include <QString>

#include <exception>
#include <type_traits>

namespace kelvaro::hooks {

inline void showSuccess(const QString& text) {
    if (!text.isEmpty()) {
        notify::success(text);
    }
}

// Shows `success` once `write` has succeeded, or the failure notice (the error's message, else
// `fallback`) when it failed; the future passes on unchanged, failure included, so a dialog
// can stay open. `success` may be empty when the caller picks the text from the result.
template <typename T>
QFuture<T> withNotices(QFuture<T> write, QString success, QString fallback) {
    Notices* context = &Notices::instance();
    auto failed = [fallback]() -> T {
        const std::exception_ptr failure = std::current_exception();
        notify::error(failureMessage(failure, fallback));
        std::rethrow_exception(failure);
    };
    if constexpr (std::is_void_v<T>) {
        return write.then(context, [success] { showSuccess(success); }).onFailed(context, failed);
    } else {
        return write
            .then(context,
                  [success](T value) {
                      showSuccess(success);
                      return value;
                  })
            .onFailed(context, failed);
    }
}

} // namespace kelvaro::hooks
