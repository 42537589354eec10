/*
 * Keeps one process-wide Notices object, built on first use, that re-emits each post as the posted
 * signal. The notify helpers only post with a fixed kind.
 */
#include "store/Notices.h"

namespace kelvaro {

Notices& Notices::instance() {
    static Notices notices;
    return notices;
}

void Notices::post(NoticeKind kind, const QString& text) {
    emit posted(kind, text);
}

namespace notify {

void success(const QString& text) {
    Notices::instance().post(NoticeKind::Success, text);
}

void error(const QString& text) {
    Notices::instance().post(NoticeKind::Error, text);
}

void info(const QString& text) {
    Notices::instance().post(NoticeKind::Info, text);
}

} // namespace notify
} // namespace kelvaro
