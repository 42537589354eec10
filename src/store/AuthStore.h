#pragma once

#include "store/PersistedState.h"
#include "store/RemoteUser.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kelvaro {

class CredentialVault;

// The remote credential state's fields. The API secret and the marketplace token are left out
// of toJson(): they live in the protected credential store, never in the settings file.
struct RemoteAuth {
    std::optional<RemoteUser> user;
    bool isAuthenticated = false;
    std::optional<QString> apiKey;
    std::optional<QString> apiSecret;
    QString siteUrl;
    QString backendMode = QStringLiteral("erpnext");
    std::optional<QString> marketplaceToken;

    QJsonObject toJson() const;
    static RemoteAuth fromJson(const QJsonObject& o);
    bool operator==(const RemoteAuth&) const = default;
};

// The shop's identity towards the remote backends (`useAuthStore`): persisted under
// "repair-app-auth"; the secret and the token go to the credential vault. Every remote client
// reads it at the moment it prepares a request.
//
// Secrets are read from the vault once at start (loadSecrets). When the vault does not answer,
// secrets are kept in memory for this run only, the user is told once that they will have to
// sign in again next time, and nothing is written to the vault for the rest of the run, so a
// failed read never overwrites a stored secret.
class AuthStore : public PersistedStore<RemoteAuth> {
    Q_OBJECT
public:
    static constexpr auto Key = "repair-app-auth";
    static constexpr auto SecretKey = "apiSecret";
    static constexpr auto TokenKey = "marketplaceToken";

    // `defaultSiteUrl`: the build-time default ERPNext address (empty in release builds).
    AuthStore(SettingsStore& settings, CredentialVault& vault, QString defaultSiteUrl = {},
              QObject* parent = nullptr);

    // Reads the secret and the token from the vault; resolves once both reads have answered.
    QFuture<void> loadSecrets();
    bool secretsLoaded() const { return m_secretsLoaded; }
    // False once the vault failed to answer: secrets then last for this run only.
    bool vaultAvailable() const { return m_vaultAvailable; }

    void setUser(const RemoteUser& user);
    void setApiCredentials(const QString& key, const QString& secret);
    // Only http and https addresses (or an empty text) are accepted; returns false otherwise.
    // A change of origin forgets the stored key pair: a secret only goes to the site it was
    // made for. To move to a new site, save the address first, then its new key pair.
    bool setSiteUrl(const QString& address);
    void setBackendMode(const QString& mode);
    void setMarketplaceToken(const std::optional<QString>& token);
    // Forgets the remote user and the ERP key pair; keeps the address, mode and token.
    void logout();

    // The address ERP requests go to: siteUrl, else the build-time default.
    QString effectiveSiteUrl() const;

    // ERPNext mode with a site to send to: the only set-up whose queued records can ever
    // reach a server. Without one the shop works purely locally.
    bool syncsWithErp() const;

    // The ERP key pair as sent ("key:secret"), or empty when either half is missing.
    QString erpCredential() const;

signals:
    // The vault did not answer; posted once per run (the notice is also posted here).
    void vaultUnavailable();

private:
    template <typename Change>
    void change(Change&& apply);
    void storeSecret(const char* key, const std::optional<QString>& value);
    void markVaultUnavailable(const QString& reason);

    CredentialVault& m_vault;
    QString m_defaultSiteUrl;
    bool m_secretsLoaded = false;
    bool m_vaultAvailable = true;
    bool m_warned = false;
    // Secrets changed in this run before the start-up read answered win over what it reads.
    bool m_secretTouched = false;
    bool m_tokenTouched = false;
};

} // namespace kelvaro
