/*
 * Serves the in-memory vault from its hash and completes every call at once with a ready future.
 * While the vault is marked unavailable, reads report an error, and writes and removals leave the
 * entries untouched and resolve to false.
 */
#include "store/CredentialVault.h"

#include <QFuture>

namespace kelvaro {

QFuture<CredentialVault::ReadResult> MemoryCredentialVault::read(const QString& key) {
    ReadResult result;
    if (!m_available) {
        // Status keeps its default, Unavailable.
        result.error = QStringLiteral("No keyring available");
    } else if (m_entries.contains(key)) {
        result.status = ReadStatus::Found;
        result.value = m_entries.value(key);
    } else {
        result.status = ReadStatus::NotFound;
    }
    return QtFuture::makeReadyFuture(result);
}

QFuture<bool> MemoryCredentialVault::write(const QString& key, const QString& value) {
    if (m_available) {
        m_entries.insert(key, value);
    }
    return QtFuture::makeReadyFuture(m_available);
}

QFuture<bool> MemoryCredentialVault::remove(const QString& key) {
    if (m_available) {
        m_entries.remove(key);
    }
    return QtFuture::makeReadyFuture(m_available);
}

} // namespace kelvaro
