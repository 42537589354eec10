/*
 * Helpers shared by the catalogue forms. readDecimal and readWhole turn typed text into numbers,
 * and takeDecimal and takeWhole wrap them with an error notice that also refocuses the field.
 * duration formats minutes, and isUniqueViolation sorts storage errors. The take functions return
 * nullopt only after posting their notice, so a caller just stops when it gets nullopt.
 */
#include "pages/catalog/CatalogForms.h"

#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "store/Notices.h"

#include <QLineEdit>

#include <cmath>

namespace kelvaro::pages::catalog {

namespace {

// Kept left to right inside right-to-left text, so "12.00 TND" never reads "TND 12.00".
QString leftToRight(const QString& text) {
    // U+2066 and U+2069 are the Unicode left-to-right isolate and pop directional isolate marks.
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace

QString text(const char* key, const char* french) {
    // The key is prefixed with "catalog.", and the French text is passed to i18n().t as the
    // fallback.
    return i18n().t(QStringLiteral("catalog.") + QLatin1String(key), QString::fromUtf8(french));
}

std::optional<double> readDecimal(const QString& typed) {
    // Negatives are read so that takeDecimal can name them.
    return money::read(typed, {.emptyIsZero = true, .negative = true}).amount;
}

std::optional<int> readWhole(const QString& typed) {
    // Trimmed first, so " 3 " reads as 3; a blank field reads as 0, as in readDecimal.
    const QString number = typed.trimmed();
    if (number.isEmpty()) {
        return 0;
    }
    bool ok = false;
    // toInt fails on "2.5", "abc" and values beyond the int range, and each of these gives
    // nullopt.
    const int value = number.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString numberText(double value) {
    // Fifteen significant digits hide the binary noise of a double, so 0.1 shows as "0.1" and not
    // 0.10000000000000001. The 'g' format drops trailing zeros, so 12.0 shows as "12".
    return QString::number(value, 'g', 15);
}

namespace {

// Posts the notice, then focuses and selects the whole field so the user can type over it straight
// away.
void refuse(QLineEdit* field, const QString& message) {
    notify::error(message);
    field->setFocus();
    field->selectAll();
}

QString negative(const QString& label, const QString& message) {
    // An empty message picks the generic catalogInput.negative text, with the field's label filled
    // in.
    return message.isEmpty() ? i18n().t(QStringLiteral("catalogInput.negative"),
                                        {{QStringLiteral("field"), label}})
                             : message;
}

} // namespace

std::optional<double> takeDecimal(QLineEdit* field, const QString& label,
                                  const QString& negativeMessage) {
    const std::optional<double> value = readDecimal(field->text());
    // The number is checked before the sign, so "abc" gets the not-a-number message and "-3" the
    // negative one.
    if (!value) {
        refuse(field, i18n().t(QStringLiteral("catalogInput.notANumber"),
                               {{QStringLiteral("field"), label}}));
        return std::nullopt;
    }
    if (*value < 0) {
        refuse(field, negative(label, negativeMessage));
        return std::nullopt;
    }
    return value;
}

std::optional<int> takeWhole(QLineEdit* field, const QString& label, const QString& negativeMessage,
                             bool allowNegative) {
    const std::optional<int> value = readWhole(field->text());
    if (!value) {
        refuse(field, i18n().t(QStringLiteral("catalogInput.notAWholeNumber"),
                               {{QStringLiteral("field"), label}}));
        return std::nullopt;
    }
    // With allowNegative set, "-3" passes through as -3; zero passes in every case.
    if (*value < 0 && !allowNegative) {
        refuse(field, negative(label, negativeMessage));
        return std::nullopt;
    }
    return value;
}

QString duration(const std::optional<int>& minutes) {
    if (!minutes || *minutes == 0) {
        return QStringLiteral("-");
    }
    if (*minutes < 60) {
        return leftToRight(QString::number(*minutes) + QStringLiteral(" min"));
    }
    // For 90 minutes, rest is 30 and hours is 1, giving "1h 30min"; 120 gives "2h"; 45 takes the
    // branch above and gives "45 min".
    const int rest = *minutes % 60;
    QString shown = QString::number(*minutes / 60) + QLatin1Char('h');
    if (rest != 0) {
        shown += QLatin1Char(' ') + QString::number(rest) + QStringLiteral("min");
    }
    return leftToRight(shown);
}

bool isUniqueViolation(const QString& message, const char* column) {
    // Both parts must appear: the SQLite phrase and the table.column it names, for example
    // "device_brands.name".
    return message.contains(QLatin1String("UNIQUE constraint failed")) &&
           message.contains(QLatin1String(column));
}

} // namespace kelvaro::pages::catalog
