/*
 * Sets up the two REST clients that talk to the marketplace server. Both use the same API base and
 * attach the stored marketplace token. The marketplace client also stamps the session's activity
 * before it sends and ends the session on a 401 answer for the current token.
 */
#include "api/MarketplaceClient.h"

#include "store/AuthStore.h"

namespace kelvaro::api {

QString builtInMarketplaceAddress() {
    return QStringLiteral(KELVARO_MARKETPLACE_URL);
}

QString operatorBankAccount() {
    return QStringLiteral(KELVARO_MARKETPLACE_RIB);
}

// Trims surrounding whitespace before it removes the trailing slash. For example, " host/ "
// becomes "host/api". Only one slash is removed, so "host//" becomes "host//api".
QString marketplaceApiBase(const QString& serverAddress) {
    QString base = serverAddress.trimmed();
    if (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QStringLiteral("/api");
}

namespace {

void addBearer(const AuthStore& auth, RestRequest& request) {
    const std::optional<QString>& token = auth.state().marketplaceToken;
    if (token && !token->isEmpty()) {
        request.headers.insert("Authorization", "Bearer " + token->toUtf8());
        request.credential = *token;
    }
}

} // namespace

// The base is worked out once, when the client is built, and the lambda returns that same value
// for every request; changing the address later means building a new client.
MarketplaceClient::MarketplaceClient(AuthStore& auth, QString serverAddress, QObject* parent)
    : RestClient(
          QStringLiteral("marketplace"),
          [base = marketplaceApiBase(serverAddress)] { return base; }, parent)
    , m_auth(auth) {
    setBeforeSend([this](RestRequest& request) {
        addBearer(m_auth, request);
        // Only requests that carry a token count as activity. A request sent without being logged
        // in leaves the stamp untouched.
        if (!request.credential.isEmpty() && m_hooks.updateMarketplaceActivity) {
            m_hooks.updateMarketplaceActivity();
        }
    });
    setOnError([this](const HttpError& error, const RestRequest& request) {
        if (error.status() != 401) {
            return;
        }
        qWarning("Marketplace session expired or unauthorized");
        const std::optional<QString>& current = m_auth.state().marketplaceToken;
        if (request.credential.isEmpty() || !current || *current != request.credential) {
            return; // the answer is about a token that is no longer the current one
        }
        // The token is cleared before the hook runs, so the hook already sees the store without a
        // token.
        m_auth.setMarketplaceToken(std::nullopt);
        if (m_hooks.clearMarketplaceSession) {
            m_hooks.clearMarketplaceSession();
        }
    });
}

MessagesClient::MessagesClient(AuthStore& auth, QString serverAddress, QObject* parent)
    : RestClient(
          QStringLiteral("messages"), [base = marketplaceApiBase(serverAddress)] { return base; },
          parent) {
    // The lambda holds auth by reference, so the AuthStore must outlive this client.
    setBeforeSend([&auth](RestRequest& request) { addBearer(auth, request); });
}

} // namespace kelvaro::api
