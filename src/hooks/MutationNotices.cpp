#include "hooks/MutationNotices.h"

#include "db/DbError.h"

namespace kelvaro::hooks {

QString failureMessage(const std::exception_ptr& failure, const QString& fallback) {
    try {
        std::rethrow_exception(failure);
    } catch (const db::DbError& e) {
        return e.message().isEmpty() ? fallback : e.message();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        return message.isEmpty() ? fallback : message;
    } catch (...) {
        return fallback;
    }
}

} // namespace kelvaro::hooks
