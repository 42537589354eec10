/*
 * Builds the ERPNext client on top of RestClient. The base address is read through a lambda over
 * AuthStore rather than fixed at construction. A before-send hook attaches the stored key pair,
 * and an error hook signs out when that stored pair is rejected. The frappe* helpers shape
 * Frappe's resource and method paths and unwrap the answer's `data` or `message` envelope.
 */
#include "api/ApiClient.h"

#include "store/AuthStore.h"

#include <QJsonDocument>

namespace kelvaro::api {

ApiClient::ApiClient(AuthStore& auth, QObject* parent)
    : RestClient(
          QStringLiteral("erpnext"), [&auth] { return auth.effectiveSiteUrl(); }, parent)
    , m_auth(auth) {
    // A request that brings its own Authorization header, as loginWithApiKey's does, keeps it. Its
    // credential records the part after "token ", so that the error hook can compare it with the
    // stored pair.
    setBeforeSend([this](RestRequest& request) {
        const QByteArray own = request.headers.value("Authorization");
        if (!own.isEmpty()) {
            request.credential =
                own.startsWith("token ") ? QString::fromUtf8(own.mid(6)) : QString::fromUtf8(own);
            return;
        }
        // Otherwise the stored pair is added. An empty pair adds no header, and the request goes
        // without credentials.
        const QString pair = m_auth.erpCredential();
        if (!pair.isEmpty()) {
            request.headers.insert("Authorization", "token " + pair.toUtf8());
            request.credential = pair;
        }
    });
    // Only 401 and 403 count, and only when the rejected credential is the one still stored. A
    // trial pair being checked, or a pair that has since been replaced, does not log anyone out.
    setOnError([this](const HttpError& error, const RestRequest& request) {
        if (error.status() != 401 && error.status() != 403) {
            return;
        }
        if (!request.credential.isEmpty() && request.credential == m_auth.erpCredential()) {
            m_auth.logout();
        }
    });
}

QByteArray ApiClient::resourcePath(const QString& doctype, const QString& name) {
    QByteArray path = "/api/resource/" + encodeComponent(doctype);
    // The test is isNull rather than isEmpty. The default QString() gives the collection path,
    // while an empty but non-null name still appends "/".
    if (!name.isNull()) {
        path += '/' + encodeComponent(name);
    }
    return path;
}

QueryItems ApiClient::listQuery(const FrappeListArgs& args) {
    QueryItems query;
    if (args.filters) {
        query.append(
            {QStringLiteral("filters"),
             QString::fromUtf8(QJsonDocument(*args.filters).toJson(QJsonDocument::Compact))});
    }
    if (args.fields) {
        query.append({QStringLiteral("fields"),
                      QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(*args.fields))
                                            .toJson(QJsonDocument::Compact))});
    }
    if (args.orderBy) {
        query.append({QStringLiteral("order_by"), *args.orderBy});
    }
    // A limit of 0 is left out of the query just like a missing one.
    if (args.limit && *args.limit != 0) {
        query.append({QStringLiteral("limit_page_length"), QString::number(*args.limit)});
    }
    return query;
}

QFuture<QJsonValue> ApiClient::frappeCall(const QString& method,
                                          const std::optional<QJsonObject>& args) {
    std::optional<QJsonValue> body;
    if (args) {
        body = QJsonValue(*args);
    }
    // The method name is encoded as one component. The result is the answer's `message`, which is
    // undefined when that key is absent.
    return post("/api/method/" + encodeComponent(method), body).then([](const QJsonValue& v) {
        return v.toObject().value(QStringLiteral("message"));
    });
}

QFuture<QJsonObject> ApiClient::frappeGetDoc(const QString& doctype, const QString& name) {
    return get(resourcePath(doctype, name)).then([](const QJsonValue& v) {
        return v.toObject().value(QStringLiteral("data")).toObject();
    });
}

QFuture<QJsonArray> ApiClient::frappeGetList(const QString& doctype, const FrappeListArgs& args) {
    return get(resourcePath(doctype), listQuery(args)).then([](const QJsonValue& v) {
        return v.toObject().value(QStringLiteral("data")).toArray();
    });
}

QFuture<QJsonObject> ApiClient::frappeCreateDoc(const QString& doctype, const QJsonObject& fields) {
    return post(resourcePath(doctype), fields).then([](const QJsonValue& v) {
        return v.toObject().value(QStringLiteral("data")).toObject();
    });
}

QFuture<QJsonObject> ApiClient::frappeUpdateDoc(const QString& doctype, const QString& name,
                                                const QJsonObject& fields) {
    return put(resourcePath(doctype, name), fields).then([](const QJsonValue& v) {
        return v.toObject().value(QStringLiteral("data")).toObject();
    });
}

QFuture<void> ApiClient::frappeDeleteDoc(const QString& doctype, const QString& name) {
    // The answer body is discarded, so only success or failure reaches the caller.
    return del(resourcePath(doctype, name)).then([](const QJsonValue&) {});
}

} // namespace kelvaro::api
