#include "components/repair/RepairFormat.h"

#include "db/repositories/RepositorySupport.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace kelvaro::repair {

namespace {

double number(const QJsonObject& order, const char* key) {
    const QJsonValue value = order.value(QLatin1String(key));
    const double amount = value.isString() ? value.toString().toDouble() : value.toDouble();
    return std::isfinite(amount) ? amount : 0;
}

} // namespace

QString tnd(double amount) {
    // Adding 0.0 turns a rounded -0 into 0.
    const double rounded = std::round(amount * 100) / 100 + 0.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2) + QStringLiteral(" TND");
}

double balanceOf(const QJsonObject& order) {
    const double total = number(order, "total_amount");
    const double paid = number(order, "paid_amount");
    return repo::amountReaches(paid, total) ? 0 : total - paid;
}

bool owesMoney(const QJsonObject& order) {
    return !repo::amountReaches(number(order, "paid_amount"), number(order, "total_amount"));
}

std::optional<double> readAmount(const QString& typed) {
    QString text;
    text.reserve(typed.size());
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if (c.isSpace() || u == 0x202F || u == 0x00A0) {
            continue;
        }
        if (u >= 0x0660 && u <= 0x0669) { // Arabic-Indic digits
            text.append(QChar(u'0' + (u - 0x0660)));
        } else if (u >= 0x06F0 && u <= 0x06F9) { // Extended Arabic-Indic digits
            text.append(QChar(u'0' + (u - 0x06F0)));
        } else if (u == 0x066B) { // Arabic decimal separator
            text.append(QLatin1Char('.'));
        } else if (u == 0x066C) { // Arabic thousands separator
            text.append(QLatin1Char(','));
        } else {
            text.append(c);
        }
    }
    if (text.isEmpty()) {
        return 0.0;
    }
    const qsizetype comma = text.lastIndexOf(QLatin1Char(','));
    const qsizetype point = text.lastIndexOf(QLatin1Char('.'));
    if (comma > point) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    } else {
        text.remove(QLatin1Char(','));
    }
    // Digits and one decimal point only: no sign, exponent, "inf" or "nan".
    int points = 0;
    int digits = 0;
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('.')) {
            ++points;
        } else if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (points > 1 || digits == 0) {
        return std::nullopt;
    }
    bool ok = false;
    const double amount = text.toDouble(&ok);
    if (!ok || !std::isfinite(amount) || amount < 0) {
        return std::nullopt;
    }
    return amount;
}

QString amountText(double amount) {
    const double millimes = std::round(amount * 1000);
    QString text = QString::number(millimes / 1000 + 0.0, 'f', 3);
    if (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

QString dateTimeText(const QString& isoTime) {
    QDateTime when = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
    if (!when.isValid()) {
        // Rows filled by the database default: "YYYY-MM-DD HH:MM:SS", UTC.
        when = QDateTime::fromString(isoTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        when.setTimeZone(QTimeZone::utc());
    }
    if (!when.isValid()) {
        return {};
    }
    return QLocale::c().toString(when.toLocalTime(), QStringLiteral("MMM d, yyyy, h:mm AP"));
}

} // namespace kelvaro::repair
