#pragma once

#include <QJsonValue>
#include <QString>

#include <exception>

namespace kelvaro::api {

// The failure of a remote request, as every remote operation reports it (QFuture exception).
// `message()` is what a screen shows: the server's `message` when its answer carries one,
// else the transport's own text.
class HttpError : public std::exception {
public:
    enum class Kind {
        Network,  // no answer: refused, dropped, unreachable, timed out, no address configured
        Status,   // the server answered with a status of 400 or above
        BadAnswer // the server answered 2xx with a body that is not JSON
    };

    HttpError(Kind kind, int status, QString message, QJsonValue body = {},
              QString serverMessage = {});

    Kind kind() const { return m_kind; }
    int status() const { return m_status; } // 0 when the server gave no answer
    QString message() const { return m_message; }
    // The answer's `message` field, or a null string when it had none.
    QString serverMessage() const { return m_serverMessage; }
    QJsonValue body() const { return m_body; } // the parsed error body, when it was JSON
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    int m_status;
    QString m_message;
    QJsonValue m_body;
    QString m_serverMessage;
    QByteArray m_what;
};

} // namespace kelvaro::api
