/*
 * Thin request wrappers over the marketplace and messages clients: each method turns its arguments
 * into a path, query items or a JSON body and hands them to one call on the client, returning the
 * client's future unchanged. The file-local path helper builds every route that carries an
 * identifier. Query items keep the order they are appended in. Bearer tokens, error handling and
 * the API base all belong to the client each wrapper holds.
 */
#include "api/MarketplaceApi.h"

#include "api/MarketplaceClient.h"

#include <QStringList>

namespace kelvaro::api {

namespace {

// Joins the prefix, the id as encodeComponent returns it, and the optional suffix. For example,
// path("/parts/brands/", slug, "/devices") puts the slug between the two fixed pieces, with no
// slash added or removed.
QByteArray path(const char* prefix, const QString& id, const char* suffix = "") {
    return QByteArray(prefix) + encodeComponent(id) + suffix;
}

} // namespace

// Turns the parameter list into query items in the same order as the parameters. A value whose
// type is QStringList or QVariantList adds the key once per element through toStringList; for
// example {"grade", ["OEM","PREMIUM"]} gives grade=OEM and grade=PREMIUM, while an empty list adds
// nothing for that key.
QFuture<QJsonValue> MarketplaceApi::search(const SearchParams& params) {
    QueryItems query;
    for (const auto& [key, value] : params) {
        // An unset QVariant and a null one are both dropped, so the key is left out of the query
        // and never sent with an empty value.
        if (!value.isValid() || value.isNull()) {
            continue;
        }
        if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
            for (const QString& element : value.toStringList()) {
                query.append({key, element});
            }
        } else if (value.typeId() == QMetaType::Bool) {
            // Booleans are written explicitly as the words "true" and "false".
            query.append({key, value.toBool() ? QStringLiteral("true") : QStringLiteral("false")});
        } else {
            // Every other type goes through QVariant::toString; a type that has no string
            // conversion gives an empty value here, but the key is still sent.
            query.append({key, value.toString()});
        }
    }
    return m_client.get("/search", query);
}

QFuture<QJsonValue> MarketplaceApi::suggestions(const QString& text) {
    return m_client.get("/search/suggestions", {{QStringLiteral("q"), text}});
}

QFuture<QJsonValue> MarketplaceApi::getVendor(const QString& slug) {
    return m_client.get(path("/vendors/", slug));
}

QFuture<QJsonValue> MarketplaceApi::getVendors(int page, int pageSize) {
    return m_client.get("/vendors", {{QStringLiteral("page"), QString::number(page)},
                                     {QStringLiteral("pageSize"), QString::number(pageSize)}});
}

QFuture<QJsonValue> MarketplaceApi::getBrands() {
    return m_client.get("/parts/brands");
}

QFuture<QJsonValue> MarketplaceApi::createOrder(const QJsonObject& order) {
    return m_client.post("/orders", order);
}

QFuture<QJsonValue> MarketplaceApi::getOrders(const QString& type) {
    return m_client.get("/orders", {{QStringLiteral("type"), type}});
}

QFuture<QJsonValue> MarketplaceApi::getOrder(const QString& id) {
    return m_client.get(path("/orders/", id));
}

QFuture<QJsonValue> MarketplaceApi::getReferralCode() {
    return m_client.get("/referrals/my-code");
}

QFuture<QJsonValue> MarketplaceApi::getMyReferrals() {
    return m_client.get("/referrals/my-referrals");
}

QFuture<QJsonValue> MarketplaceApi::getMyReward() {
    return m_client.get("/referrals/my-reward");
}

QFuture<QJsonValue> MarketplaceApi::getMyCredit() {
    return m_client.get("/referrals/my-credit");
}

QFuture<QJsonValue> MarketplaceApi::claimReward(const QString& rewardType) {
    return m_client.post("/referrals/claim-reward",
                         QJsonObject{{QStringLiteral("rewardType"), rewardType}});
}

QFuture<QJsonValue> MarketplaceApi::getProfile() {
    return m_client.get("/auth/me");
}

QFuture<QJsonValue> MarketplaceApi::updateProfile(const QJsonObject& profile) {
    return m_client.patch("/auth/profile", profile);
}

QFuture<QJsonValue> MarketplaceApi::getWallet() {
    return m_client.get("/wallet/me");
}

QFuture<QJsonValue> MarketplaceApi::getWalletHistory(int page, int limit) {
    return m_client.get("/wallet/history", {{QStringLiteral("page"), QString::number(page)},
                                            {QStringLiteral("limit"), QString::number(limit)}});
}

// The amount goes into the body as a JSON number, and proofUrl is always sent.
QFuture<QJsonValue> MarketplaceApi::manualRecharge(double amount, const QString& proofUrl,
                                                   const QString& description) {
    QJsonObject body{{QStringLiteral("amount"), amount}, {QStringLiteral("proofUrl"), proofUrl}};
    // An empty description leaves the key out of the body altogether instead of sending an empty
    // string.
    if (!description.isEmpty()) {
        body.insert(QStringLiteral("description"), description);
    }
    return m_client.post("/wallet/recharge/manual", body);
}

// Builds the request by hand because the upload sets uploadFile on the request instead of passing
// a JSON body to a get, post, put, patch or del call.
QFuture<QJsonValue> MarketplaceApi::uploadImage(const QString& filePath) {
    RestRequest request;
    request.method = "POST";
    request.path = "/upload/image";
    request.uploadFile = filePath;
    return m_client.send(std::move(request));
}

QFuture<QJsonValue> MarketplaceApi::getVendorStats() {
    return m_client.get("/vendors/stats");
}

QFuture<QJsonValue> MarketplaceApi::updateVendorProfile(const QJsonObject& vendor) {
    return m_client.put("/vendors/me", vendor);
}

// page and limit are always sent as decimal text.
QFuture<QJsonValue> MarketplaceApi::getMyParts(int page, int limit, const QString& search) {
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("limit"), QString::number(limit)}};
    // The search key is sent only when there is text to match.
    if (!search.isEmpty()) {
        query.append({QStringLiteral("search"), search});
    }
    return m_client.get("/parts/vendor/my-parts", query);
}

QFuture<QJsonValue> MarketplaceApi::addPart(const QJsonObject& offer) {
    return m_client.post("/parts/vendor", offer);
}

QFuture<QJsonValue> MarketplaceApi::updatePart(const QString& id, const QJsonObject& offer) {
    return m_client.put(path("/parts/vendor/", id), offer);
}

QFuture<QJsonValue> MarketplaceApi::deletePart(const QString& id) {
    return m_client.del(path("/parts/vendor/", id));
}

QFuture<QJsonValue> MarketplaceApi::getCanonicalParts(const QString& deviceId) {
    return m_client.get(path("/parts/devices/", deviceId, "/parts"));
}

QFuture<QJsonValue> MarketplaceApi::getDevices(const QString& brandSlug) {
    return m_client.get(path("/parts/brands/", brandSlug, "/devices"));
}

QFuture<QJsonValue> MarketplaceApi::getAttributes(const QString& categoryId) {
    return m_client.get(path("/categories/", categoryId, "/attributes"));
}

QFuture<QJsonValue> MessagesApi::sendMessage(const QJsonObject& message) {
    return m_client.post("/messages", message);
}

QFuture<QJsonValue> MessagesApi::getConversations() {
    return m_client.get("/messages/conversations");
}

QFuture<QJsonValue> MessagesApi::getConversation(const QString& userId) {
    return m_client.get(path("/messages/conversation/", userId));
}

QFuture<QJsonValue> MessagesApi::getOrderMessages(const QString& orderId) {
    return m_client.get(path("/messages/order/", orderId));
}

// A PATCH with no body; the message id is carried in the path alone.
QFuture<QJsonValue> MessagesApi::markAsRead(const QString& messageId) {
    return m_client.patch(path("/messages/", messageId, "/read"));
}

QFuture<QJsonValue> MessagesApi::getUnreadCount() {
    return m_client.get("/messages/unread-count");
}

} // namespace kelvaro::api
