/*
 * Sends JSON requests over HTTP and turns each answer into a QFuture<QJsonValue> that either holds
 * the parsed body or carries an HttpError. send() builds the address from the configured base, the
 * encoded path and the query, lets the before-send step edit the request first, and picks one of
 * three body forms: a multipart file upload, a JSON body, or none. One finished handler per reply
 * sorts the outcome into "too large", network failure, HTTP status error, unreadable answer or
 * success, and calls the error step before failing the future. get, post, put, patch and del are
 * thin wrappers over send().
 */
#include "api/RestClient.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <memory>

namespace kelvaro::api {

namespace {

// Stores the error as the future's exception, so a waiting .then() is skipped and .onFailed()
// receives the HttpError; finish() is what releases the waiting code.
void fail(QPromise<QJsonValue>& promise, const HttpError& error) {
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
}

// Parses any JSON text, bare values included (QJsonDocument only takes containers).
std::optional<QJsonValue> parseJson(const QByteArray& data) {
    // A blank or all-whitespace body becomes JSON null rather than a parse failure, so a 204-style
    // empty answer still succeeds.
    if (data.trimmed().isEmpty()) {
        return QJsonValue(QJsonValue::Null);
    }
    QJsonParseError error;
    // Wrapping the text in brackets lets bare values parse: "42" becomes [42] and gives 42, while
    // "1,2" becomes [1,2], fails the size check below and is rejected.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + data + ']', &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
        return std::nullopt;
    }
    return doc.array().first();
}

} // namespace

QByteArray encodeComponent(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

// A string field is returned as it is; a number field is turned into text with up to 15
// significant digits, so 12 gives "12" and 3.5 gives "3.5". Any other type, or no field, gives the
// fallback.
QString jsonText(const QJsonValue& object, const QString& key, const QString& fallback) {
    const QJsonValue v = object.toObject().value(key);
    if (v.isString()) {
        return v.toString();
    }
    if (v.isDouble()) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    return fallback;
}

// The reverse of jsonText: a numeric string such as "7.25" is read as 7.25, and a string that does
// not parse falls back rather than giving 0.
double jsonNumber(const QJsonValue& object, const QString& key, double fallback) {
    const QJsonValue v = object.toObject().value(key);
    if (v.isDouble()) {
        return v.toDouble();
    }
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        return ok ? d : fallback;
    }
    return fallback;
}

RestClient::RestClient(QString logName, BaseUrl baseUrl, QObject* parent)
    : QObject(parent)
    , m_logName(std::move(logName))
    , m_baseUrl(std::move(baseUrl))
    , m_network(new QNetworkAccessManager(this)) {
    // Redirects are followed only within the same origin, so headers set for this server are not
    // sent to another host.
    m_network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// abort() makes each pending reply emit finished, so every outstanding future fails here instead
// of being left unsettled.
RestClient::~RestClient() {
    // Settle every pending answer now, while whatever awaits it still exists.
    for (QNetworkReply* reply : m_network->findChildren<QNetworkReply*>()) {
        reply->abort();
    }
}

// Only one trailing slash is removed, so a base ending in "//" keeps one. The result is then
// joined directly to request paths, which are expected to start with "/".
std::optional<QString> RestClient::normalizedBase(const QString& address) {
    QString base = address.trimmed();
    if (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    const QUrl url(base, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return std::nullopt;
    }
    return base;
}

QFuture<QJsonValue> RestClient::send(RestRequest request) {
    auto promise = std::make_shared<QPromise<QJsonValue>>();
    QFuture<QJsonValue> future = promise->future();
    // The promise is started before any early return, so every failure path below can hand back a
    // future that is already failed.
    promise->start();
    // The before-send step runs before the address is built, so it can still change headers, the
    // path or the credential of this request.
    if (m_beforeSend) {
        m_beforeSend(request);
    }
    const QString configured = m_baseUrl ? m_baseUrl() : QString();
    const std::optional<QString> base = normalizedBase(configured);
    // An empty or invalid base fails at once with a Network error and status 0. It is logged and
    // passed to the error step just like a failed request.
    if (!base) {
        const HttpError error(HttpError::Kind::Network, 0,
                              configured.trimmed().isEmpty()
                                  ? QStringLiteral("No server address is configured")
                                  : QStringLiteral("The server address is not a valid http or "
                                                   "https address"));
        qWarning("[%s] %s %s failed: %s", qPrintable(m_logName), request.method.constData(),
                 request.path.constData(), qPrintable(error.message()));
        if (m_onError) {
            m_onError(error, request);
        }
        fail(*promise, error);
        return future;
    }

    QByteArray target = base->toUtf8() + request.path;
    if (!request.query.isEmpty()) {
        QByteArray query;
        // Keys and values are percent-encoded one by one and joined in list order; for example
        // [("q","a b"),("n","1")] gives "?q=a%20b&n=1".
        for (const auto& [key, value] : std::as_const(request.query)) {
            if (!query.isEmpty()) {
                query += '&';
            }
            query += encodeComponent(key) + '=' + encodeComponent(value);
        }
        target += '?' + query;
    }
    QNetworkRequest netRequest(QUrl::fromEncoded(target, QUrl::StrictMode));
    // When no data moves for this many milliseconds (60000 by default), Qt aborts the reply; the
    // finished handler then reports it as "did not answer in time".
    netRequest.setTransferTimeout(m_timeoutMs);
    netRequest.setRawHeader("Accept", "application/json");
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) {
        netRequest.setRawHeader(it.key(), it.value());
    }

    QNetworkReply* reply = nullptr;
    if (!request.uploadFile.isEmpty()) {
        // The file is opened before any request exists; if it cannot be read, the future fails
        // with the open error and nothing is sent.
        auto* file = new QFile(request.uploadFile);
        if (!file->open(QIODevice::ReadOnly)) {
            const HttpError error(
                HttpError::Kind::Network, 0,
                QStringLiteral("Cannot read the file: %1").arg(file->errorString()));
            delete file;
            fail(*promise, error);
            return future;
        }
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        // The file name travels quoted; quotes and line breaks in it are dropped.
        QString fileName = QFileInfo(request.uploadFile).fileName();
        fileName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(fileName));
        const QString suffix = QFileInfo(request.uploadFile).suffix().toLower();
        part.setHeader(QNetworkRequest::ContentTypeHeader,
                       suffix == QLatin1String("png") ? QByteArray("image/png")
                       : suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")
                           ? QByteArray("image/jpeg")
                           : QByteArray("application/octet-stream"));
        part.setBodyDevice(file);
        // Ownership chain: the file belongs to the multipart, the multipart to the reply, and the
        // reply is deleted later in the finished handler, so all three are freed together.
        file->setParent(multipart);
        multipart->append(part);
        reply = m_network->sendCustomRequest(netRequest, request.method, multipart);
        multipart->setParent(reply);
        // An upload reports its bytes sent as the future's progress, and cancelling the
        // future aborts it.
        connect(reply, &QNetworkReply::uploadProgress, reply, [promise](qint64 sent, qint64 total) {
            if (total > 0) {
                // Progress values are int, so byte counts above INT_MAX are clamped to it; an
                // unknown total (0 or -1) reports nothing.
                promise->setProgressRange(0, int(std::min<qint64>(total, INT_MAX)));
                promise->setProgressValue(int(std::min<qint64>(sent, INT_MAX)));
            }
        });
        // The watcher is a child of the reply, so it is deleted with the reply; while the reply
        // lives, cancelling the returned future aborts the upload.
        auto* cancelWatch = new QFutureWatcher<QJsonValue>(reply);
        connect(cancelWatch, &QFutureWatcherBase::canceled, reply, &QNetworkReply::abort);
        cancelWatch->setFuture(future);
    } else if (request.body) {
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        const QJsonValue& body = *request.body;
        QByteArray data;
        if (body.isObject()) {
            data = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        } else if (body.isArray()) {
            data = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
        } else {
            const QByteArray wrapped =
                QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
            data = wrapped.mid(1, wrapped.size() - 2);
        }
        reply = m_network->sendCustomRequest(netRequest, request.method, data);
    } else {
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        reply = m_network->sendCustomRequest(netRequest, request.method);
    }

    // The flag is shared with the finished handler so it can tell an abort for size apart from a
    // network abort; it is set at most once, so abort() is called at most once.
    auto tooLarge = std::make_shared<bool>(false);
    const qint64 maxSize = m_maxBodySize;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, tooLarge, maxSize](qint64 received, qint64) {
                // Once the received byte count goes past the limit (64 MiB, 67108864 bytes, by
                // default), the transfer is stopped instead of being buffered to the end.
                if (received > maxSize && !*tooLarge) {
                    *tooLarge = true;
                    reply->abort();
                }
            });
    connect(reply, &QNetworkReply::finished, this, [this, reply, promise, request, tooLarge] {
        // deleteLater keeps the reply alive until this handler returns, so its attribute, error
        // and data can still be read below.
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // After a size abort, the partial data is never read or parsed.
        const QByteArray data = *tooLarge ? QByteArray() : reply->readAll();
        std::optional<HttpError> error;
        QJsonValue result;
        if (*tooLarge) {
            error.emplace(HttpError::Kind::Network, 0,
                          QStringLiteral("The server's answer is too large"));
        } else if (status == 0 || (reply->error() != QNetworkReply::NoError && status < 400)) {
            const QString text = reply->error() == QNetworkReply::OperationCanceledError
                                     ? QStringLiteral("The server did not answer in time")
                                     : reply->errorString();
            error.emplace(HttpError::Kind::Network, 0, text);
        } else if (status >= 400) {
            // An error body that is not JSON becomes undefined, so jsonText finds no "message" and
            // the generic text with the status code is used.
            const QJsonValue body = parseJson(data).value_or(QJsonValue());
            const QString serverMessage = jsonText(body, QStringLiteral("message"));
            error.emplace(HttpError::Kind::Status, status,
                          serverMessage.isEmpty()
                              ? QStringLiteral("Request failed with status code %1").arg(status)
                              : serverMessage,
                          body, serverMessage);
        } else if (const auto parsed = parseJson(data)) {
            result = *parsed;
        } else {
            error.emplace(HttpError::Kind::BadAnswer, status,
                          QStringLiteral("The server sent an answer that could not be read"));
        }

        // Every failure is logged with method, path and status, passed to the error step with the
        // request as sent (after before-send), and then set on the future.
        if (error) {
            qWarning("[%s] %s %s -> %d: %s", qPrintable(m_logName), request.method.constData(),
                     request.path.constData(), error->status(), qPrintable(error->message()));
            if (m_onError) {
                m_onError(*error, request);
            }
            fail(*promise, *error);
            return;
        }
        promise->addResult(result);
        promise->finish();
    });
    return future;
}

QFuture<QJsonValue> RestClient::get(const QByteArray& path, QueryItems query) {
    RestRequest r;
    r.method = "GET";
    r.path = path;
    r.query = std::move(query);
    return send(std::move(r));
}

// With no body this goes to send()'s third branch, which sends nothing but still labels the
// request as JSON.
QFuture<QJsonValue> RestClient::post(const QByteArray& path, std::optional<QJsonValue> body) {
    RestRequest r;
    r.method = "POST";
    r.path = path;
    r.body = std::move(body);
    return send(std::move(r));
}

QFuture<QJsonValue> RestClient::put(const QByteArray& path, std::optional<QJsonValue> body) {
    RestRequest r;
    r.method = "PUT";
    r.path = path;
    r.body = std::move(body);
    return send(std::move(r));
}

QFuture<QJsonValue> RestClient::patch(const QByteArray& path, std::optional<QJsonValue> body) {
    RestRequest r;
    r.method = "PATCH";
    r.path = path;
    r.body = std::move(body);
    return send(std::move(r));
}

// DELETE never carries a body or query here; a caller that needs either builds a RestRequest and
// calls send().
QFuture<QJsonValue> RestClient::del(const QByteArray& path) {
    RestRequest r;
    r.method = "DELETE";
    r.path = path;
    return send(std::move(r));
}

} // namespace kelvaro::api
