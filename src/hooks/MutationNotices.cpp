/*
 * Picks the failure notice's text: the error's own message, or the caller's fallback when only
 * "Unknown error" could be reported.
 */
#include "hooks/MutationNotices.h"

#include "utils/Futures.h"

namespace kelvaro::hooks {

QString failureMessage(const std::exception_ptr& failure, const QString& fallback) {
    const QString message = kelvaro::failureMessage(failure);
    return message == QLatin1String("Unknown error") ? fallback : message;
}

} // namespace kelvaro::hooks
