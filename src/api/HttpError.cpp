/*
 * Stores the failure details and keeps the message's UTF-8 bytes so what() can return a pointer
 * that lives as long as the error.
 */
#include "api/HttpError.h"

namespace kelvaro::api {

HttpError::HttpError(Kind kind, int status, QString message, QJsonValue body, QString serverMessage)
    : m_kind(kind)
    , m_status(status)
    , m_message(std::move(message))
    , m_body(std::move(body))
    , m_serverMessage(std::move(serverMessage))
    , m_what(m_message.toUtf8()) {}

} // namespace kelvaro::api
