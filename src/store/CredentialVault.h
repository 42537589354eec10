#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

namespace kelvaro {

// The protected credential store: secrets (the ERP API secret, the marketplace token) kept
// outside the settings file. Every operation answers asynchronously.
class CredentialVault : public QObject {
    Q_OBJECT
public:
    enum class ReadStatus { Found, NotFound, Unavailable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Unavailable;
        QString value;
        QString error;
    };

    using QObject::QObject;

    virtual QFuture<ReadResult> read(const QString& key) = 0;
    // Each resolves to true once the change is stored, false when the store refused it.
    virtual QFuture<bool> write(const QString& key, const QString& value) = 0;
    virtual QFuture<bool> remove(const QString& key) = 0;
};

// A vault in memory, for tests and for builds without a keyring: nothing outlives the run.
// `setAvailable(false)` makes it answer like a missing keyring.
class MemoryCredentialVault : public CredentialVault {
    Q_OBJECT
public:
    using CredentialVault::CredentialVault;

    void setAvailable(bool available) { m_available = available; }
    QHash<QString, QString> entries() const { return m_entries; }

    QFuture<ReadResult> read(const QString& key) override;
    QFuture<bool> write(const QString& key, const QString& value) override;
    QFuture<bool> remove(const QString& key) override;

private:
    bool m_available = true;
    QHash<QString, QString> m_entries;
};

} // namespace kelvaro
