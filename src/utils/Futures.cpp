#include "utils/Futures.h"

namespace kelvaro {

QString failureMessage(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? QStringLiteral("Unknown error") : message;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kelvaro
