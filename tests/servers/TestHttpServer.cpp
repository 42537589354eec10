/*
 * Implements a loopback HTTP/1.1 server for tests. Each request is first recorded with its method,
 * raw and decoded path, decoded query pairs, lower-cased headers and body. It is then checked
 * against the injected faults and, if none stops it, dispatched to the first route that matches.
 * Fault rules are kept newest first, and each can count down a number of hits; a delay fault still
 * dispatches to the route once its timer fires. Replies are written onto the socket by hand with a
 * Content-Length and "Connection: close", so each connection carries exactly one answer.
 */
#include "TestHttpServer.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kelvaro::test {

namespace {

// Only the listed codes get their standard phrase; any other status is still sent, with the
// generic word "Status" after the number.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 417:
        return "Expectation Failed";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

// "+" becomes a blank before percent-decoding, so "a+b%2B" reads "a b+". Replacing after decoding
// would also turn an encoded "%2B" into a blank.
QString decodeComponent(QByteArray raw, bool plusIsBlank) {
    if (plusIsBlank) {
        raw.replace('+', ' ');
    }
    return QUrl::fromPercentEncoding(raw);
}

} // namespace

// Keys may repeat, so all three lookups walk the ordered pairs. queryValue takes the first match,
// and queryValues takes every match in arrival order.
bool RecordedRequest::hasQueryKey(const QString& key) const {
    for (const auto& [k, v] : query) {
        if (k == key) {
            return true;
        }
    }
    return false;
}

QString RecordedRequest::queryValue(const QString& key) const {
    for (const auto& [k, v] : query) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

QStringList RecordedRequest::queryValues(const QString& key) const {
    QStringList values;
    for (const auto& [k, v] : query) {
        if (k == key) {
            values << v;
        }
    }
    return values;
}

// A body that fails to parse gives undefined rather than an empty object; Call::body then turns
// that into an empty object through toObject.
QJsonValue RecordedRequest::json() const {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

Reply Reply::json(const QJsonValue& value, int status) {
    QByteArray body;
    if (value.isArray()) {
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        // A bare value: wrap and strip, since QJsonDocument only holds containers.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // For the number 42 the wrapped text is "[42]", and dropping the first and last byte
        // leaves "42". Compact output guarantees nothing sits between the brackets and the value.
        body = wrapped.mid(1, wrapped.size() - 2);
    }
    return Reply{status, body, "application/json"};
}

// "message" and "statusCode" are inserted after the caller's extra fields, so they overwrite any
// keys of the same name in `extra`.
Reply Reply::error(int status, const QString& message, QJsonObject extra) {
    extra.insert(QStringLiteral("message"), message);
    extra.insert(QStringLiteral("statusCode"), status);
    return json(extra, status);
}

Fault Fault::withStatus(int status, QByteArray body) {
    Fault f;
    f.kind = Kind::Status;
    f.status = status;
    f.body = std::move(body);
    return f;
}

Fault Fault::malformedBody(int status) {
    Fault f;
    f.kind = Kind::Malformed;
    f.status = status;
    // A fixed body that is not valid JSON, sent with a normal-looking status (200 by default), so
    // the client's parser fails while the HTTP layer succeeds.
    f.body = "{\"data\": [1, 2,, <html>";
    return f;
}

Fault Fault::emptyBody(int status) {
    Fault f;
    f.kind = Kind::Empty;
    f.status = status;
    return f;
}

Fault Fault::droppedConnection() {
    Fault f;
    f.kind = Kind::Drop;
    return f;
}

Fault Fault::delay(int ms) {
    Fault f;
    f.kind = Kind::Delay;
    f.delayMs = ms;
    return f;
}

// Returns a copy with a hit budget. answer() lowers `remaining` on each match and skips the rule
// at 0; the default -1 never reaches 0, so that fault hits every request.
Fault Fault::times(int n) const {
    Fault f = *this;
    f.remaining = n;
    return f;
}

// The lookup ignores the header's case, but the prefix must be exactly "Bearer " (7 bytes, capital
// B, one space). "bearer abc" therefore yields an empty token.
QString Call::bearerToken() const {
    const QByteArray value = request.header("authorization");
    if (!value.startsWith("Bearer ")) {
        return {};
    }
    return QString::fromUtf8(value.mid(7));
}

TestHttpServer::TestHttpServer(QObject* parent)
    : QAbstractHttpServer(parent) {}

// listen() gives back the bound port or 0 on failure. With port 0 the system picks a free port,
// and m_port keeps the real one for baseUrl.
bool TestHttpServer::start(quint16 port) {
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl TestHttpServer::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void TestHttpServer::addRoute(const QByteArray& method, const QString& pattern, Handler handler) {
    m_routes.append(Route{method, splitPattern(pattern), std::move(handler)});
}

void TestHttpServer::injectFault(const QByteArray& method, const QString& pattern,
                                 const Fault& fault) {
    // Prepending puts the newest rule first, so it wins over older rules for the same path. Routes
    // are appended, so there the first route added wins.
    m_faults.prepend(FaultRule{method, splitPattern(pattern), fault});
}

int TestHttpServer::countRequests(const QByteArray& method, const QString& pattern) const {
    const QStringList segments = splitPattern(pattern);
    int n = 0;
    for (const RecordedRequest& r : m_requests) {
        if (r.method == method &&
            matches(segments, QString::fromLatin1(r.rawPath).split(QLatin1Char('/')), nullptr)) {
            ++n;
        }
    }
    return n;
}

// Empty segments are kept: "/api/orders" splits into "", "api" and "orders". A trailing slash adds
// one more segment, so "/api/orders/" does not match "/api/orders".
QStringList TestHttpServer::splitPattern(const QString& pattern) {
    return pattern.split(QLatin1Char('/'));
}

// Segment counts must be equal, so no pattern spans several segments. Raw segments are decoded one
// by one after splitting, so "a%2Fb" stays one segment whose value is "a/b". A ":name" segment
// refuses an empty value.
bool TestHttpServer::matches(const QStringList& pattern, const QStringList& rawSegments,
                             QHash<QString, QString>* params) {
    if (pattern.size() != rawSegments.size()) {
        return false;
    }
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString decoded = QUrl::fromPercentEncoding(rawSegments[i].toLatin1());
        if (pattern[i].startsWith(QLatin1Char(':'))) {
            if (decoded.isEmpty()) {
                return false;
            }
            if (params) {
                params->insert(pattern[i].mid(1), decoded);
            }
        } else if (pattern[i] != decoded) {
            return false;
        }
    }
    return true;
}

bool TestHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    const QUrl url = request.url();
    recorded.rawPath = url.path(QUrl::FullyEncoded).toLatin1();
    recorded.path = url.path();
    recorded.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    if (!recorded.rawQuery.isEmpty()) {
        // Splitting on the raw '&' and '=' before decoding keeps an encoded "%26" or "%3D" inside
        // its value. A pair without "=" records an empty value.
        for (const QByteArray& pair : recorded.rawQuery.split('&')) {
            const qsizetype eq = pair.indexOf('=');
            const QByteArray key = eq < 0 ? pair : pair.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
            recorded.query.append({decodeComponent(key, true), decodeComponent(value, true)});
        }
    }
    for (const auto& [name, value] : request.headers()) {
        recorded.headers.insert(name.toLower(), value);
    }
    recorded.body = request.body();
    // The request is recorded and announced before faults and routes run, so dropped and delayed
    // requests are counted as well.
    m_requests.append(recorded);
    emit requestReceived(recorded.method, recorded.path);
    answer(socket, recorded);
    return true;
}

void TestHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket) {
    writeReply(socket, Reply::error(404, QStringLiteral("Not found")));
}

void TestHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request) {
    const QStringList rawSegments = QString::fromLatin1(request.rawPath).split(QLatin1Char('/'));
    for (FaultRule& rule : m_faults) {
        if (rule.method != request.method || rule.fault.remaining == 0 ||
            !matches(rule.segments, rawSegments, nullptr)) {
            continue;
        }
        // The copy is taken before the decrement, so a rule with 1 hit left still fires in full
        // this time and is skipped from then on.
        const Fault fault = rule.fault;
        if (rule.fault.remaining > 0) {
            --rule.fault.remaining;
        }
        switch (fault.kind) {
        case Fault::Kind::Status:
            writeReply(socket, Reply{fault.status, fault.body, "application/json"});
            return;
        case Fault::Kind::Malformed:
            writeReply(socket, Reply{fault.status, fault.body, "application/json"});
            return;
        case Fault::Kind::Empty:
            writeReply(socket, Reply{fault.status, {}, "application/json"});
            return;
        case Fault::Kind::Drop:
            // Closes the connection without writing any bytes, so the client sees a network error
            // instead of an HTTP answer.
            socket->abort();
            return;
        case Fault::Kind::Delay:
            // The socket is the timer's context, so if the socket is destroyed first the lambda
            // never runs. The lambda holds its own copy of the request, because the reference
            // argument does not outlive this call.
            QTimer::singleShot(fault.delayMs, socket,
                               [this, socket, request] { writeReply(socket, dispatch(request)); });
            return;
        }
    }
    writeReply(socket, dispatch(request));
}

Reply TestHttpServer::dispatch(const RecordedRequest& request) const {
    const QStringList rawSegments = QString::fromLatin1(request.rawPath).split(QLatin1Char('/'));
    for (const Route& route : m_routes) {
        // Each route gets a fresh hash, because matches() inserts captures as it goes and may
        // still fail on a later segment.
        QHash<QString, QString> params;
        if (route.method == request.method && matches(route.segments, rawSegments, &params)) {
            return route.handler(Call{request, params});
        }
    }
    // When no route matches, the 404 message names the method and the decoded path, for example
    // "Cannot GET /api/unknown".
    return Reply::error(
        404, QStringLiteral("Cannot %1 %2").arg(QString::fromLatin1(request.method), request.path));
}

void TestHttpServer::writeReply(QTcpSocket* socket, const Reply& reply) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // The header is left out when the content type is empty, as with noContent(). Content-Length
    // is always sent, even when it is 0.
    if (!reply.contentType.isEmpty()) {
        out += "Content-Type: " + reply.contentType + "\r\n";
    }
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // Sends the pending bytes before closing, which matches the "Connection: close" header.
    socket->disconnectFromHost();
}

} // namespace kelvaro::test
