#pragma once

#include "store/LocalUser.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace kelvaro {
struct Services;
}

// Local accounts at the door: first-run setup, sign-in and the check of a stored login.
namespace kelvaro::hooks {

// Opens and migrates the database; resolves at once when start-up has opened it already.
QFuture<void> useOpenDatabase(const Services& services);

// A signed-in account and its new session.
struct LocalSignIn {
    LocalUser user;
    QString sessionId;
};

// Checks `password` against the active account of `email` (a disabled account reads as
// unknown); resolves to nullopt when they do not match. On a match, replaces the account's
// sessions with a new one and stamps its last login. Fails only when the database does.
QFuture<std::optional<LocalSignIn>> useLocalSignIn(const Services& services, const QString& email,
                                                   const QString& password);
// A new session (seven days) for `userId`; resolves to its id.
QFuture<QString> useStartLocalSession(const Services& services, const QString& userId);

// Whether any account exists; nullopt when that could not be read.
std::optional<bool> readHasAnyUser(const Services& services);
// Whether `sessionId` is `userId`'s own, unexpired session; nullopt when that could not be read.
std::optional<bool> readLocalSessionValid(const Services& services, const QString& sessionId,
                                          const QString& userId);
// Whether another account than `excludeId` has this e-mail. A failed check answers false: the
// write's own refusal then tells the user.
bool isEmailTaken(const Services& services, const QString& email,
                  const std::optional<QString>& excludeId);

} // namespace kelvaro::hooks
