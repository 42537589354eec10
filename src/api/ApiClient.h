#pragma once

#include "api/RestClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace kelvaro {
class AuthStore;
}

namespace kelvaro::api {

// The arguments of a Frappe list request; each goes into the query only when present.
struct FrappeListArgs {
    std::optional<QJsonObject> filters; // an empty object is still sent, as "{}"
    std::optional<QStringList> fields;
    std::optional<QString> orderBy;
    std::optional<int> limit; // sent only when not 0
};

// `apiClient`: the ERPNext site's HTTP client. Its base is the stored site address, else the
// build-time default. It adds "Authorization: token key:secret" when both halves are stored and
// the request brings no header of its own. A 401 or 403 forgets the ERP key pair, but only when
// the request carried the pair that is still stored.
class ApiClient : public RestClient {
    Q_OBJECT
public:
    explicit ApiClient(AuthStore& auth, QObject* parent = nullptr);

    AuthStore& auth() const { return m_auth; }

    // POST /api/method/<method>; answers the response's `message`.
    QFuture<QJsonValue> frappeCall(const QString& method,
                                   const std::optional<QJsonObject>& args = std::nullopt);
    QFuture<QJsonObject> frappeGetDoc(const QString& doctype, const QString& name);
    QFuture<QJsonArray> frappeGetList(const QString& doctype, const FrappeListArgs& args = {});
    QFuture<QJsonObject> frappeCreateDoc(const QString& doctype, const QJsonObject& fields);
    QFuture<QJsonObject> frappeUpdateDoc(const QString& doctype, const QString& name,
                                         const QJsonObject& fields);
    QFuture<void> frappeDeleteDoc(const QString& doctype, const QString& name);

    // The path of a document: the doctype as it is (its blanks encoded), the name encoded as a
    // URI component so a "/" in it cannot reach another resource.
    static QByteArray resourcePath(const QString& doctype, const QString& name = {});
    static QueryItems listQuery(const FrappeListArgs& args);

private:
    AuthStore& m_auth;
};

} // namespace kelvaro::api
