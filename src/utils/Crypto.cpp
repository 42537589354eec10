/*
 * Produces and checks salted SHA-256 hashes in the stored "salt$digest" form. The asynchronous
 * forms run the synchronous ones on the global thread pool.
 */
#include "utils/Crypto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <array>

namespace kelvaro {

namespace {

// 16 bytes give 32 hex characters of salt text.
constexpr int SaltBytes = 16;

QString digestOf(const QString& salt, const QString& password) {
    // The salt is hashed as its hex text, not its raw bytes.
    const QByteArray input = salt.toUtf8() + password.toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString hashPasswordNow(const QString& password) {
    // The system generator draws from the operating system's secure source.
    std::array<quint32, SaltBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), SaltBytes);
    const QString salt = QString::fromLatin1(bytes.toHex());
    return salt + QLatin1Char('$') + digestOf(salt, password);
}

bool passwordMatches(const QString& password, const QString& storedHash) {
    const QStringList pieces = storedHash.split(QLatin1Char('$'));
    // Pieces after the second are ignored: "s$d$x" is checked with salt "s" against digest "d".
    if (pieces.size() < 2 || pieces.at(0).isEmpty() || pieces.at(1).isEmpty()) {
        return false;
    }
    return digestOf(pieces.at(0), password) == pieces.at(1);
}

QFuture<QString> hashPassword(const QString& password) {
    // Captured by value, so the task keeps its own password after the caller returns.
    return QtConcurrent::run([password] { return hashPasswordNow(password); });
}

QFuture<bool> verifyPassword(const QString& password, const QString& storedHash) {
    return QtConcurrent::run(
        [password, storedHash] { return passwordMatches(password, storedHash); });
}

} // namespace kelvaro
