/*
 * Declares the two request facades used by the marketplace screens: MarketplaceApi runs on the
 * marketplace client and MessagesApi on the messages client. Each facade holds only a reference to
 * its client, so the client must outlive it. Every call returns the client's future of the parsed
 * JSON body.
 */
#pragma once

#include "api/RestClient.h"

#include <QFuture>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace kelvaro::api {

// Forward declarations are enough here because the facades keep only references to their clients.
class MarketplaceClient;
class MessagesClient;

// Search parameters in order: an invalid or null value is left out, a list gives the key once
// per element, anything else is sent once as text.
using SearchParams = QList<std::pair<QString, QVariant>>;

// `marketplaceApi`: one request per operation, each answering the whole parsed body.
class MarketplaceApi {
public:
    // Keeps a reference and nothing else. No request is sent until one of the methods below is
    // called.
    explicit MarketplaceApi(MarketplaceClient& client)
        : m_client(client) {}

    QFuture<QJsonValue> search(const SearchParams& params);
    QFuture<QJsonValue> suggestions(const QString& text);
    QFuture<QJsonValue> getVendor(const QString& slug);
    // With the defaults, the request asks for the first page with twenty vendors per page.
    QFuture<QJsonValue> getVendors(int page = 1, int pageSize = 20);
    QFuture<QJsonValue> getBrands();
    QFuture<QJsonValue> createOrder(const QJsonObject& order);
    // When no type is given, the order list is asked for with type "buy".
    QFuture<QJsonValue> getOrders(const QString& type = QStringLiteral("buy"));
    QFuture<QJsonValue> getOrder(const QString& id);
    QFuture<QJsonValue> getReferralCode();
    QFuture<QJsonValue> getMyReferrals();
    QFuture<QJsonValue> getMyReward();
    QFuture<QJsonValue> getMyCredit();
    // With no argument, the body sends rewardType "MARKETPLACE_CREDIT".
    QFuture<QJsonValue>
    claimReward(const QString& rewardType = QStringLiteral("MARKETPLACE_CREDIT"));
    QFuture<QJsonValue> getProfile();
    QFuture<QJsonValue> updateProfile(const QJsonObject& profile);
    QFuture<QJsonValue> getWallet();
    QFuture<QJsonValue> getWalletHistory(int page = 1, int limit = 20);
    QFuture<QJsonValue> manualRecharge(double amount, const QString& proofUrl,
                                       const QString& description = {});
    QFuture<QJsonValue> uploadImage(const QString& filePath);
    QFuture<QJsonValue> getVendorStats();
    QFuture<QJsonValue> updateVendorProfile(const QJsonObject& vendor);
    // This list pages ten parts at a time by default, while vendors and wallet history default to
    // twenty. The search key is sent only when search is not empty.
    QFuture<QJsonValue> getMyParts(int page = 1, int limit = 10, const QString& search = {});
    QFuture<QJsonValue> addPart(const QJsonObject& offer);
    QFuture<QJsonValue> updatePart(const QString& id, const QJsonObject& offer);
    QFuture<QJsonValue> deletePart(const QString& id);
    QFuture<QJsonValue> getCanonicalParts(const QString& deviceId);
    QFuture<QJsonValue> getDevices(const QString& brandSlug);
    QFuture<QJsonValue> getAttributes(const QString& categoryId);

private:
    // The client, not this facade, adds the bearer token and handles a 401 answer.
    MarketplaceClient& m_client;
};

// `messagesApi`, on the messages client (no activity stamp, no session end on 401).
class MessagesApi {
public:
    explicit MessagesApi(MessagesClient& client)
        : m_client(client) {}

    QFuture<QJsonValue> sendMessage(const QJsonObject& message);
    QFuture<QJsonValue> getConversations();
    QFuture<QJsonValue> getConversation(const QString& userId);
    QFuture<QJsonValue> getOrderMessages(const QString& orderId);
    QFuture<QJsonValue> markAsRead(const QString& messageId);
    QFuture<QJsonValue> getUnreadCount();

private:
    // MessagesClient has no error step, so failures on these calls reach the caller only through
    // the returned future.
    MessagesClient& m_client;
};

} // namespace kelvaro::api
