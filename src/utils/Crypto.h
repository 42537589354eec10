#pragma once

#include <QFuture>
#include <QString>

namespace kelvaro {

// Stored password hashes: 32 lower-case hex digits of random salt, "$", and 64 lower-case hex
// digits of SHA-256 over the UTF-8 bytes of the salt text followed by the password. Backups move
// between installations, so this layout never changes.

// A fresh hash of `password`, with a new salt on every call. Runs off the interface thread.
QFuture<QString> hashPassword(const QString& password);

// Whether `password` matches `storedHash`; a malformed stored value never matches.
QFuture<bool> verifyPassword(const QString& password, const QString& storedHash);

// The synchronous forms of the two above.
QString hashPasswordNow(const QString& password);
bool passwordMatches(const QString& password, const QString& storedHash);

} // namespace kelvaro
