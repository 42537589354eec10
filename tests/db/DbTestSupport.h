/*
 * Test helpers that turn a QFuture's outcome into an optional failure message, so a test can
 * either assert success with KVERIFY_OK or read the message itself.
 */
#pragma once

#include "db/DbError.h"

#include <QFuture>
#include <QTest>

#include <optional>

namespace kelvaro::test {

// Waits (processing events) for `future`; returns the failure message, or nullopt on success.
template <typename T>
std::optional<QString> settle(QFuture<T> future, int timeoutMs = 20000) {
    // qWaitFor keeps the event loop running, so continuations the future needs on this thread can
    // still run; on timeout the future is left unfinished.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) {
        return QStringLiteral("timed out");
    }
    try {
        // The future has already finished here, so this call does not block; it rethrows any
        // stored exception, which is how a failure reaches the catches below.
        future.waitForFinished();
    } catch (const kelvaro::db::DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

} // namespace kelvaro::test

// The do/while(false) wrapper makes the macro a single statement; on failure QVERIFY2 prints the
// message and returns from the calling test.
#define KVERIFY_OK(future)                                                                         \
    do {                                                                                           \
        const auto failure_ = kelvaro::test::settle(future);                                       \
        QVERIFY2(!failure_, qPrintable(failure_.value_or(QString())));                             \
    } while (false)
