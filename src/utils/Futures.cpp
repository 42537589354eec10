/*
 * Turns a stored failure into display text by rethrowing it and catching std::exception; an empty
 * what() or any other thrown type gives the fallback.
 */
#include "utils/Futures.h"

namespace kelvaro {

QString failureMessage(const std::exception_ptr& failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? fallback : message;
    } catch (...) {
        return fallback;
    }
}

} // namespace kelvaro
