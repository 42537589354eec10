/*
 * Checks addresses with one regular expression, built on the first call and reused by every later
 * call.
 */
#include "utils/EmailAddress.h"

#include <QRegularExpression>

namespace kelvaro {

bool isValidEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
        "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$"));
    return pattern.match(text).hasMatch();
}

} // namespace kelvaro
