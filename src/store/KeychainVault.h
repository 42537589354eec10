#pragma once

#include "store/CredentialVault.h"

namespace kelvaro {

// The user's keyring through QtKeychain (Secret Service on Linux, Keychain on macOS). Entries
// live under one service name; QtKeychain runs the jobs one after another, so writes land in
// the order they were made. No insecure fallback: without a keyring every call fails.
// Jobs belong to no object and delete themselves once answered: the keyring library calls
// back into a job it started, so a job must never be deleted while its call is in flight.
class KeychainVault : public CredentialVault {
    Q_OBJECT
public:
    explicit KeychainVault(QString service = QStringLiteral("Kelvaro"), QObject* parent = nullptr);

    QFuture<ReadResult> read(const QString& key) override;
    QFuture<bool> write(const QString& key, const QString& value) override;
    QFuture<bool> remove(const QString& key) override;

private:
    QString m_service;
};

} // namespace kelvaro
