#pragma once

#include "api/HttpError.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "utils/SettingsStore.h"

#include <QFuture>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace kelvaro::test {

// The outcome of a remote operation: its value, or the error it failed with.
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::optional<api::HttpError> error;
    QString otherError;
    bool ok() const { return value.has_value(); }
};

// Waits (processing events) until `future` settles.
template <typename T>
Outcome<T> await(QFuture<T> future, int timeoutMs = 20000) {
    Outcome<T> out;
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) {
        out.otherError = QStringLiteral("timed out");
        return out;
    }
    try {
        out.value = future.result();
    } catch (const api::HttpError& e) {
        out.error = e;
    } catch (const std::exception& e) {
        out.otherError = QString::fromUtf8(e.what());
    }
    return out;
}

inline void awaitVoid(QFuture<void> future) {
    QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
}

// A settings file in a throw-away folder, a vault in memory and the credential state on them.
struct AuthFixture {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings =
        std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
    MemoryCredentialVault vault;
    std::unique_ptr<AuthStore> auth = std::make_unique<AuthStore>(*settings, vault);
};

} // namespace kelvaro::test
