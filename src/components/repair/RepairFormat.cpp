/*
 * Reads money fields from a repair order's JSON and formats amounts and stored times for display;
 * both the balance and the owes test compare paid with total through repo::amountReaches.
 */
#include "components/repair/RepairFormat.h"

#include "i18n/Labels.h"
#include "records/Amounts.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace kelvaro::repair {

namespace {

double number(const QJsonObject& order, const char* key) {
    const QJsonValue value = order.value(QLatin1String(key));
    // Accepts amounts sent as JSON numbers or as numeric strings; an unreadable string reads as 0,
    // and NaN or infinity become 0.
    const double amount = value.isString() ? value.toString().toDouble() : value.toDouble();
    return std::isfinite(amount) ? amount : 0;
}

} // namespace

double balanceOf(const QJsonObject& order) {
    const double total = number(order, "total_amount");
    const double paid = number(order, "paid_amount");
    return repo::amountReaches(paid, total) ? 0 : total - paid;
}

bool owesMoney(const QJsonObject& order) {
    return !repo::amountReaches(number(order, "paid_amount"), number(order, "total_amount"));
}

QString amountText(double amount) {
    // Rounds to whole millimes first, so 12.3456 becomes 12346 and then "12.346"; adding 0.0 turns
    // -0 into 0. One trailing zero is dropped, so 70 gives "70.000" and then "70.00".
    const double millimes = std::round(amount * 1000);
    QString text = QString::number(millimes / 1000 + 0.0, 'f', 3);
    if (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

QString dateTimeText(const QString& isoTime) {
    // Tries ISO with milliseconds first, then the plain database form.
    QDateTime when = QDateTime::fromString(isoTime, Qt::ISODateWithMs);
    if (!when.isValid()) {
        // Rows filled by the database default: "YYYY-MM-DD HH:MM:SS", UTC.
        when = QDateTime::fromString(isoTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        when.setTimeZone(QTimeZone::utc());
    }
    if (!when.isValid()) {
        return {};
    }
    return labels::dateTime(when, QLocale::ShortFormat);
}

} // namespace kelvaro::repair
