/*
 * Keeps the shop's remote identity in a persisted state and copies its two secret fields, the API
 * secret and the marketplace token, into the credential vault. Every setter goes through change(),
 * which compares both secrets before and after the update and writes or removes the vault entry
 * for whichever one changed, marking it as touched. loadSecrets() fills the secrets from the vault
 * at start, but only those fields that no setter has touched first. Once a vault read reports
 * Unavailable or a write is refused, vault writes stop for the rest of the run and the user is
 * warned once.
 */
#include "store/AuthStore.h"

#include "i18n/I18n.h"
#include "store/CredentialVault.h"
#include "store/Notices.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QUrl>

#include <memory>

namespace kelvaro {

namespace {

// Calls `done` with the vault's answer while `owner` lives. A watcher owned by the state is
// used rather than a continuation bound to it, so a state destroyed while the keyring is
// still answering is simply never called back.
template <typename T, typename Done>
void whenAnswered(QFuture<T> future, QObject* owner, Done done) {
    // Parenting the watcher to owner ties its life to the state: if owner is destroyed first, the
    // watcher and its connection go with it and done never runs.
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done] {
        // deleteLater rather than delete, because the watcher is still emitting finished; a
        // canceled future or one with no result calls nothing.
        watcher->deleteLater();
        if (!watcher->isCanceled() && watcher->future().resultCount() > 0) {
            done(watcher->result());
        }
    });
    watcher->setFuture(future);
}

QJsonValue optionalText(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> readOptionalText(const QJsonValue& value) {
    if (value.isString()) {
        return value.toString();
    }
    return std::nullopt;
}

// scheme://host:port, with the scheme's default port filled in; empty for no address.
QString origin(const QString& address) {
    const QUrl url(address.trimmed());
    if (address.trimmed().isEmpty() || !url.isValid()) {
        return {};
    }
    const QString scheme = url.scheme().toLower();
    // Filling in the scheme's default port and lowercasing scheme and host makes an https address
    // without a port equal to the same host written with 443, so only a real change of site counts
    // as a new origin.
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(port);
}

bool acceptableAddress(const QString& address) {
    const QString trimmed = address.trimmed();
    // An empty text is accepted: it means the build-time default is used.
    if (trimmed.isEmpty()) {
        return true;
    }
    // StrictMode rejects malformed input instead of correcting it; the address must also have a
    // host and use http or https.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Told once per run, in the interface's language.
QString vaultNoticeText() {
    // French or Arabic text is picked by display language; any other language gets English.
    const QString language = i18n().displayLanguage();
    if (language == QLatin1String("fr")) {
        return QStringLiteral("Le trousseau du système ne répond pas : vos identifiants ne "
                              "seront gardés que jusqu'à la fermeture du programme. Vous devrez "
                              "vous reconnecter la prochaine fois.");
    }
    if (language == QLatin1String("ar")) {
        return QStringLiteral("خزنة كلمات المرور في النظام لا تستجيب: ستُحفظ بيانات الدخول حتى "
                              "إغلاق البرنامج فقط، وسيتعيّن عليك تسجيل الدخول مجدداً في المرة "
                              "القادمة.");
    }
    return QStringLiteral("The system keyring is not answering: your credentials are kept only "
                          "until the program closes. You will have to sign in again next time.");
}

} // namespace

QJsonObject RemoteAuth::toJson() const {
    // apiSecret and marketplaceToken are not written, so the settings file never holds them.
    return QJsonObject{
        {QStringLiteral("user"), user ? QJsonValue(user->toJson()) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("isAuthenticated"), isAuthenticated},
        {QStringLiteral("apiKey"), optionalText(apiKey)},
        {QStringLiteral("siteUrl"), siteUrl},
        {QStringLiteral("backendMode"), backendMode}};
}

RemoteAuth RemoteAuth::fromJson(const QJsonObject& o) {
    RemoteAuth a;
    const QJsonValue user = o.value(QLatin1String("user"));
    if (user.isObject()) {
        a.user = RemoteUser::fromJson(user.toObject());
    }
    a.isAuthenticated = o.value(QLatin1String("isAuthenticated")).toBool();
    a.apiKey = readOptionalText(o.value(QLatin1String("apiKey")));
    a.apiSecret = readOptionalText(o.value(QLatin1String("apiSecret")));
    a.siteUrl = o.value(QLatin1String("siteUrl")).toString();
    const QString mode = o.value(QLatin1String("backendMode")).toString();
    // An empty or missing mode falls back to erpnext.
    a.backendMode = mode.isEmpty() ? QStringLiteral("erpnext") : mode;
    a.marketplaceToken = readOptionalText(o.value(QLatin1String("marketplaceToken")));
    return a;
}

AuthStore::AuthStore(SettingsStore& settings, CredentialVault& vault, QString defaultSiteUrl,
                     QObject* parent)
    : PersistedStore(settings, QString::fromLatin1(Key),
                     RemoteAuth{std::nullopt, false, std::nullopt, std::nullopt, defaultSiteUrl,
                                QStringLiteral("erpnext"), std::nullopt},
                     0, {}, parent)
    , m_vault(vault)
    , m_defaultSiteUrl(std::move(defaultSiteUrl)) {}

QFuture<void> AuthStore::loadSecrets() {
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Counts the two reads; whichever answers last marks the secrets loaded and resolves the
    // future, in either order.
    auto pending = std::make_shared<int>(2);
    const auto readInto = [this, promise, pending](const char* key, bool AuthStore::*touched,
                                                   std::optional<QString> RemoteAuth::*field) {
        whenAnswered(
            m_vault.read(QString::fromLatin1(key)), this,
            [this, promise, pending, touched, field](const CredentialVault::ReadResult& result) {
                // Unavailable stops vault writes; a Found value is applied only if change() has
                // not already set that field in this run, so a secret entered while the keyring
                // was slow is not replaced by the stored one. Any other status leaves the field as
                // it is.
                if (result.status == CredentialVault::ReadStatus::Unavailable) {
                    markVaultUnavailable(result.error);
                } else if (result.status == CredentialVault::ReadStatus::Found &&
                           !(this->*touched)) {
                    update([&](RemoteAuth& a) { a.*field = result.value; });
                }
                if (--*pending == 0) {
                    m_secretsLoaded = true;
                    promise->finish();
                }
            });
    };
    readInto(SecretKey, &AuthStore::m_secretTouched, &RemoteAuth::apiSecret);
    readInto(TokenKey, &AuthStore::m_tokenTouched, &RemoteAuth::marketplaceToken);
    return promise->future();
}

template <typename Change>
void AuthStore::change(Change&& apply) {
    // Both secrets are saved before the update so only an actual change reaches the vault; changes
    // to other fields cause no vault traffic.
    const std::optional<QString> secret = state().apiSecret;
    const std::optional<QString> token = state().marketplaceToken;
    update(std::forward<Change>(apply));
    if (state().apiSecret != secret) {
        m_secretTouched = true;
        storeSecret(SecretKey, state().apiSecret);
    }
    if (state().marketplaceToken != token) {
        m_tokenTouched = true;
        storeSecret(TokenKey, state().marketplaceToken);
    }
}

void AuthStore::storeSecret(const char* key, const std::optional<QString>& value) {
    if (!m_vaultAvailable) {
        return; // kept in memory for this run; the stored entry stays as it was
    }
    // An absent or empty value removes the vault entry instead of storing an empty secret.
    QFuture<bool> done = value && !value->isEmpty()
                             ? m_vault.write(QString::fromLatin1(key), *value)
                             : m_vault.remove(QString::fromLatin1(key));
    // A refused write counts as an unavailable vault, so later changes stay in memory only.
    whenAnswered(done, this, [this](bool stored) {
        if (!stored) {
            markVaultUnavailable(QStringLiteral("write refused"));
        }
    });
}

void AuthStore::markVaultUnavailable(const QString& reason) {
    m_vaultAvailable = false;
    // m_vaultAvailable is cleared on every call, but the log line, the notice and the signal
    // happen only for the first failure.
    if (m_warned) {
        return;
    }
    m_warned = true;
    qWarning("Credential store unavailable (%s); credentials last for this run only",
             qPrintable(reason));
    notify::info(vaultNoticeText());
    emit vaultUnavailable();
}

void AuthStore::setUser(const RemoteUser& user) {
    change([&](RemoteAuth& a) {
        a.user = user;
        a.isAuthenticated = true;
    });
}

void AuthStore::setApiCredentials(const QString& key, const QString& secret) {
    change([&](RemoteAuth& a) {
        a.apiKey = key;
        a.apiSecret = secret;
        a.isAuthenticated = true;
    });
}

bool AuthStore::setSiteUrl(const QString& address) {
    if (!acceptableAddress(address)) {
        return false;
    }
    const QString trimmed = address.trimmed();
    // An empty address is compared as the default it stands for, so clearing an address that
    // equals the default keeps the key pair.
    const bool newOrigin =
        origin(effectiveSiteUrl()) != origin(trimmed.isEmpty() ? m_defaultSiteUrl : trimmed);
    change([&](RemoteAuth& a) {
        a.siteUrl = trimmed;
        // Resetting apiSecret here makes change() remove the stored secret from the vault; the
        // user stays authenticated only if a remote user is still set.
        if (newOrigin && (a.apiKey || a.apiSecret)) {
            a.apiKey.reset();
            a.apiSecret.reset();
            a.isAuthenticated = a.user.has_value();
        }
    });
    return true;
}

void AuthStore::setBackendMode(const QString& mode) {
    change([&](RemoteAuth& a) { a.backendMode = mode; });
}

void AuthStore::setMarketplaceToken(const std::optional<QString>& token) {
    change([&](RemoteAuth& a) { a.marketplaceToken = token; });
}

void AuthStore::logout() {
    // The token is not reset, so change() touches only the secret's vault entry.
    change([](RemoteAuth& a) {
        a.user.reset();
        a.isAuthenticated = false;
        a.apiKey.reset();
        a.apiSecret.reset();
    });
}

QString AuthStore::effectiveSiteUrl() const {
    return state().siteUrl.isEmpty() ? m_defaultSiteUrl : state().siteUrl;
}

bool AuthStore::syncsWithErp() const {
    const QString site = effectiveSiteUrl().trimmed();
    // The empty check is needed because acceptableAddress accepts an empty text.
    return state().backendMode == QLatin1String("erpnext") && !site.isEmpty() &&
           acceptableAddress(site);
}

QString AuthStore::erpCredential() const {
    const RemoteAuth& a = state();
    // Halves that are present but empty count as missing, so no credential made of a bare colon is
    // ever returned.
    if (!a.apiKey || !a.apiSecret || a.apiKey->isEmpty() || a.apiSecret->isEmpty()) {
        return {};
    }
    return *a.apiKey + QLatin1Char(':') + *a.apiSecret;
}

} // namespace kelvaro
