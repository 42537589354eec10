#pragma once

#include "TestHttpServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kelvaro::test {

// The marketplace server as the program sees it: every endpoint the client uses, under "/api",
// with in-memory data. Every route but the sign-in needs a bearer token it issued.
class MarketplaceTestServer : public TestHttpServer {
    Q_OBJECT
public:
    explicit MarketplaceTestServer(QObject* parent = nullptr);

    // The base address the clients are given (http://127.0.0.1:<port>, without "/api").
    QString address() const { return baseUrl().toString(); }

    // Believable demo data: brands, devices, parts, vendors, offers, orders, messages, a wallet,
    // referrals, repair customers. The shop account is demoEmail()/demoPassword().
    void seedDemoData();
    static QString demoEmail() { return QStringLiteral("atelier@kelvaro.test"); }
    static QString demoPassword() { return QStringLiteral("demo1234"); }

    // Accounts. `status` "ACTIVE" signs in; any other answers "Account is not active".
    QJsonObject addUser(const QString& email, const QString& password, const QString& firstName,
                        const QString& lastName, const QString& status = QStringLiteral("ACTIVE"),
                        const QString& suspendedAt = {});
    // A token for the user with that e-mail, as if it had signed in.
    QString issueToken(const QString& email);
    void revokeAllTokens() { m_tokens = {}; }

    QJsonArray& repairs() { return m_repairs; }
    QJsonArray& customers() { return m_customers; }
    QJsonArray& brands() { return m_brands; }
    QJsonArray& devices() { return m_devices; }
    QJsonArray& messages() { return m_messages; }

private:
    void addRoutes();
    // The user the request's bearer token belongs to, or an empty object.
    QJsonObject userFor(const Call& call) const;
    QJsonObject expandOffer(const QJsonObject& offer, bool withVendor = true) const;
    QJsonObject expandPart(const QJsonObject& part) const;
    QJsonObject deviceById(const QString& id) const;
    QJsonObject vendorById(const QString& id) const;
    QJsonObject vendorOfUser(const QString& userId) const;
    QString nextId(const QString& prefix);

    int m_sequence = 0;
    QJsonObject m_tokens; // token -> user id
    QJsonArray m_users;
    QJsonArray m_brands;
    QJsonArray m_devices;
    QJsonArray m_parts;
    QJsonArray m_vendors;
    QJsonArray m_offers;
    QJsonArray m_orders;
    QJsonArray m_messages;
    QJsonArray m_transactions;
    QJsonArray m_referrals;
    QJsonArray m_repairs;
    QJsonArray m_customers;
    QJsonObject m_reward;
    double m_balance = 0;
};

} // namespace kelvaro::test
