/*
 * Turns optional text into bound values and back, refuses unusable money input with a DbError
 * carrying a readable message, and draws candidate identifiers until one is free.
 */
#include "db/repositories/RepositorySupport.h"

#include "db/DbError.h"
#include "db/SqlValue.h"

#include <cmath>

namespace kelvaro::repo {

QVariant textOrNull(const std::optional<QString>& text) {
    // An empty text is stored as NULL just like an absent one, so the two read back alike.
    return text && !text->isEmpty() ? QVariant(*text) : db::sqlNull();
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? db::sqlNull() : QVariant(text);
}

std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

double requireAmount(double value, const QString& what) {
    // isfinite is tested first because NaN < 0 is false, so a NaN would otherwise pass.
    if (!std::isfinite(value) || value < 0) {
        throw db::DbError(what + QStringLiteral(" must be a number of 0 or more"));
    }
    return value;
}

double requirePositiveAmount(double value, const QString& what) {
    if (!std::isfinite(value) || value <= 0) {
        throw db::DbError(what + QStringLiteral(" must be a number above 0"));
    }
    return value;
}

QString drawUnique(const std::function<QString(int attempt)>& draw,
                   const std::function<bool(const QString&)>& isFree,
                   const QString& exhaustedMessage, int attempts) {
    // With attempts of 0 or less no candidate is drawn and the message is thrown at once.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QString candidate = draw(attempt);
        if (isFree(candidate)) {
            return candidate;
        }
    }
    throw db::DbError(exhaustedMessage);
}

} // namespace kelvaro::repo
