#pragma once

#include "TestHttpServer.h"

#include <QHash>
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
    QJsonArray& vendors() { return m_vendors; }
    QJsonArray& offers() { return m_offers; }
    QJsonArray& orders() { return m_orders; }
    QJsonArray& users() { return m_users; }
    QJsonArray& transactions() { return m_transactions; }
    QJsonArray& referrals() { return m_referrals; }
    QJsonObject& reward() { return m_reward; }
    void setBalance(double balance) { m_balance = balance; }
    // The `target` GET /referrals/my-reward answers; undefined leaves the field out.
    void setReferralTarget(const QJsonValue& target) { m_referralTarget = target; }
    // The files POST /upload/image received, by the name of their address (GET
    // /uploads/<name> serves them back).
    const QHash<QString, QByteArray>& uploads() const { return m_uploads; }

    // The id of the user with that e-mail, or empty.
    QString userId(const QString& email) const;
    // POST /orders for this vendor answers `status` with `message` (a vendor whose orders fail
    // while others go through); a status of 0 takes the refusal back.
    void refuseOrdersFor(const QString& vendorId, int status, const QString& message);
    // A conversation of `count` messages between the two users, alternating senders, oldest
    // first; the partner's last `unread` messages are unread.
    void addConversation(const QString& shopUserId, const QString& partnerUserId, int count,
                         int unread = 0);
    // GET /images/<name>.png answers a small generated picture; these count what it served.
    int imagesServed() const { return m_imagesServed; }

private:
    void addRoutes();
    void seedMarketplaceScreens(const QString& shopId);
    void seedVendorScreens(const QString& shopId);
    // The user the request's bearer token belongs to, or an empty object.
    QJsonObject userFor(const Call& call) const;
    QJsonObject expandOffer(const QJsonObject& offer, bool withVendor = true) const;
    QJsonObject expandPart(const QJsonObject& part) const;
    QJsonObject deviceById(const QString& id) const;
    QJsonObject vendorById(const QString& id) const;
    QJsonObject vendorOfUser(const QString& userId) const;
    QString nextId(const QString& prefix);

    QJsonObject absolutePictures(QJsonObject record) const;

    int m_sequence = 0;
    int m_imagesServed = 0;
    QHash<QString, std::pair<int, QString>> m_orderRefusals;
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
    QJsonValue m_referralTarget = 3;
    QHash<QString, QByteArray> m_uploads;
    double m_balance = 0;
};

} // namespace kelvaro::test
