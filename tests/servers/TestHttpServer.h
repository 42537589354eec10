#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

namespace kelvaro::test {

// One request as the server received it, for tests to check.
struct RecordedRequest {
    QByteArray method;                        // "GET", "POST", ...
    QString path;                             // decoded, for reading
    QByteArray rawPath;                       // exactly as sent on the request line
    QByteArray rawQuery;                      // exactly as sent, without "?"
    QList<std::pair<QString, QString>> query; // decoded pairs in order ("+" read as a blank)
    QHash<QByteArray, QByteArray> headers;    // names in lower case
    QByteArray body;

    bool hasQueryKey(const QString& key) const;
    QString queryValue(const QString& key) const; // first value, or a null string
    QStringList queryValues(const QString& key) const;
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonValue json() const; // the body parsed, or undefined
};

// The answer a route gives.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static Reply json(const QJsonValue& value, int status = 200);
    static Reply error(int status, const QString& message, QJsonObject extra = {});
    static Reply noContent() { return Reply{204, {}, {}}; }
};

// A fault a test injects on a route, in place of (or before) the route's own answer.
struct Fault {
    enum class Kind { Status, Malformed, Empty, Drop, Delay };
    Kind kind = Kind::Status;
    int status = 500;
    QByteArray body;
    int delayMs = 0;
    int remaining = -1; // how many requests it hits; -1 for all

    static Fault withStatus(int status, QByteArray body = {});
    static Fault malformedBody(int status = 200);
    static Fault emptyBody(int status = 200);
    static Fault droppedConnection();
    static Fault delay(int ms); // then the route answers normally
    Fault times(int n) const;
};

// What a route handler sees: the request and the values of its ":name" path segments.
struct Call {
    const RecordedRequest& request;
    QHash<QString, QString> params;

    QString param(const QString& name) const { return params.value(name); }
    QJsonObject body() const { return request.json().toObject(); }
    QString bearerToken() const;
};

// A small HTTP/1.1 server on 127.0.0.1 built on Qt HttpServer: routes with ":name" segments,
// per-route fault injection and a record of every request. Answers are written on the socket
// directly so a fault can be anything (any status, any body, a delay, a dropped connection).
class TestHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Reply(const Call&)>;

    explicit TestHttpServer(QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: any free port); returns false when it cannot.
    bool start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    void addRoute(const QByteArray& method, const QString& pattern, Handler handler);

    // Faults match like routes: the method and a pattern whose ":name" segments match any one
    // segment. The newest matching fault wins.
    void injectFault(const QByteArray& method, const QString& pattern, const Fault& fault);
    void clearFaults() { m_faults.clear(); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    RecordedRequest lastRequest() const {
        return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last();
    }
    int countRequests(const QByteArray& method, const QString& pattern) const;

signals:
    void requestReceived(const QByteArray& method, const QString& path);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    struct FaultRule {
        QByteArray method;
        QStringList segments;
        Fault fault;
    };
    static QStringList splitPattern(const QString& pattern);
    static bool matches(const QStringList& pattern, const QStringList& rawSegments,
                        QHash<QString, QString>* params);
    void answer(QTcpSocket* socket, const RecordedRequest& request);
    Reply dispatch(const RecordedRequest& request) const;
    void writeReply(QTcpSocket* socket, const Reply& reply);

    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<FaultRule> m_faults;
    QList<RecordedRequest> m_requests;
};

} // namespace kelvaro::test
