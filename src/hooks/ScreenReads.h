#pragma once

#include "store/Notices.h"

#include <QString>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kelvaro::hooks {

// A short synchronous read for a screen (a repository call): its value, or nullopt once the
// failure is logged as "<what>: <message>". The screen then keeps what it shows, or says so in
// its own words; it never sees the database's exceptions.
template <typename Fn>
auto readOrLog(const char* what, Fn&& read) -> std::optional<std::invoke_result_t<Fn>> {
    try {
        return std::forward<Fn>(read)();
    } catch (const std::exception& e) {
        qWarning("%s: %s", what, e.what());
        return std::nullopt;
    }
}

// The same for a read the user asked for (a summary opened with a button): the failure's
// message is also shown as an error notice.
template <typename Fn>
auto readOrNotify(const char* what, Fn&& read) -> std::optional<std::invoke_result_t<Fn>> {
    try {
        return std::forward<Fn>(read)();
    } catch (const std::exception& e) {
        qWarning("%s: %s", what, e.what());
        notify::error(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

} // namespace kelvaro::hooks
