#pragma once

#include <QString>

#include <stdexcept>

namespace kelvaro::db {

// Every database failure: the engine's own message, or one of the fixed messages of the
// persistence layer ("Database not initialized", ...).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace kelvaro::db
