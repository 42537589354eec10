#pragma once

#include "api/HttpError.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace kelvaro::api {

// Query keys and values in order; values are percent-encoded as URI components when sent.
using QueryItems = QList<std::pair<QString, QString>>;

// Percent-encodes one path segment or query value as a URI component ("a b/c+d" ->
// "a%20b%2Fc%2Bd"), so typed text can never change the path or the query it lands in.
QByteArray encodeComponent(const QString& value);

// One request before it is sent. `path` is already encoded (build it with encodeComponent).
struct RestRequest {
    QByteArray method = "GET";
    QByteArray path;
    QueryItems query;
    std::optional<QJsonValue> body; // sent as JSON when present
    // When set: a multipart form with one part "file". The answer's future then reports the
    // bytes sent as its progress (QFutureWatcher::progressValueChanged), and cancelling it
    // aborts the upload.
    QString uploadFile;
    QHash<QByteArray, QByteArray> headers;
    // The credential this request carries (token or key pair), filled by the client's
    // before-send step so an error step can tell whether it is still the current one.
    QString credential;
};

// The HTTP engine under every remote client: a base address, a before-send step and an error
// step, JSON in and out, asynchronous answers as QFuture<QJsonValue> (the parsed body; null
// when empty). A request without an answer for timeoutMs fails like a network error. TLS
// errors are never ignored and redirects stay on the same origin, so credentials never
// travel to a host they were not made for. Logs name method, path, status and the server's
// message only: never a header, a body or a credential.
class RestClient : public QObject {
    Q_OBJECT
public:
    using BaseUrl = std::function<QString()>;
    using BeforeSend = std::function<void(RestRequest&)>;
    using OnError = std::function<void(const HttpError&, const RestRequest&)>;

    explicit RestClient(QString logName, BaseUrl baseUrl, QObject* parent = nullptr);
    ~RestClient() override;

    void setBeforeSend(BeforeSend step) { m_beforeSend = std::move(step); }
    void setOnError(OnError step) { m_onError = std::move(step); }
    void setTimeout(int msecs) { m_timeoutMs = msecs; }
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }

    QFuture<QJsonValue> send(RestRequest request);

    QFuture<QJsonValue> get(const QByteArray& path, QueryItems query = {});
    QFuture<QJsonValue> post(const QByteArray& path, std::optional<QJsonValue> body = {});
    QFuture<QJsonValue> put(const QByteArray& path, std::optional<QJsonValue> body = {});
    QFuture<QJsonValue> patch(const QByteArray& path, std::optional<QJsonValue> body = {});
    QFuture<QJsonValue> del(const QByteArray& path);

    // The base address with one trailing "/" removed; only http and https are accepted.
    static std::optional<QString> normalizedBase(const QString& address);

private:
    QString m_logName;
    BaseUrl m_baseUrl;
    BeforeSend m_beforeSend;
    OnError m_onError;
    int m_timeoutMs = 60000;
    qint64 m_maxBodySize = 64 * 1024 * 1024;
    QNetworkAccessManager* m_network;
};

// Null-safe reads of server data: a missing field or one of the wrong type gives the fallback.
QString jsonText(const QJsonValue& object, const QString& key, const QString& fallback = {});
double jsonNumber(const QJsonValue& object, const QString& key, double fallback = 0);

} // namespace kelvaro::api
