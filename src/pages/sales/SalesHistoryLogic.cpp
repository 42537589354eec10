/*
 * Pure helpers behind the sales history, with no widgets involved. periodRange turns a period
 * choice into a pair of UTC day strings for filtering. saleMoment parses stored timestamps into
 * local moments, which the french* functions then format. csvHeader, csvLine and csvField build
 * the export bytes, and csvLine uses saleMoment and the formatters for its date and time columns.
 */
#include "pages/sales/SalesHistoryLogic.h"

#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"

#include <QTimeZone>

namespace kelvaro::sales {

namespace {

// The date is taken after converting to UTC, so it can differ from the local date. Example:
// 2026-01-15 00:30 at UTC+1 is 2026-01-14 23:30 UTC, which gives "2026-01-14".
QString utcDay(const QDateTime& moment) {
    return moment.toUTC().date().toString(Qt::ISODate);
}

// Only a parsable ISO day counts; an empty or malformed text gives an invalid QDate and so false.
bool validDay(const QString& text) {
    return QDate::fromString(text, Qt::ISODate).isValid();
}

} // namespace

std::pair<QString, QString> periodRange(Period period, const QDateTime& now,
                                        const QString& customStart, const QString& customEnd) {
    // The day arithmetic runs on local time so "yesterday" and "a month back" follow the local
    // calendar; only the final day of each bound is taken in UTC.
    const QDateTime local = now.toLocalTime();
    const QString today = utcDay(local);
    switch (period) {
    case Period::Today:
        return {today, today};
    case Period::Yesterday: {
        const QString day = utcDay(local.addDays(-1));
        return {day, day};
    }
    case Period::Week:
        // Both bounds are inclusive. Example: at local 2026-01-15 10:00 in UTC+1, the range is
        // "2026-01-08" to "2026-01-15".
        return {utcDay(local.addDays(-7)), today};
    case Period::Month:
        return {utcDay(local.addMonths(-1)), today};
    case Period::Custom:
        // Each bound falls back to today on its own, so a valid start with an empty end spans from
        // that start to today.
        return {validDay(customStart) ? customStart : today,
                validDay(customEnd) ? customEnd : today};
    }
    // Reached only when period holds a value outside the five named cases, since the switch
    // returns for each of them.
    return {today, today};
}

QString methodLabel(const QString& method) {
    return labels::paymentMethod(method);
}

QString printedMethodLabel(const QString& method) {
    // Only the exact texts "cash" and "card" get their own word; an empty or unknown method prints
    // as "Mixte".
    if (method == QLatin1String("cash")) {
        return QStringLiteral("Espèces");
    }
    if (method == QLatin1String("card")) {
        return QStringLiteral("Carte");
    }
    return QStringLiteral("Mixte");
}

QDateTime saleMoment(const QString& createdAt) {
    // First tries ISO with optional milliseconds; a text ending in Z or carrying an offset keeps
    // its own zone.
    QDateTime moment = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        // Fallback for the space-separated form. It parses as a local wall time, and setTimeZone
        // then relabels it UTC without changing the clock fields.
        moment = QDateTime::fromString(createdAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        moment.setTimeZone(QTimeZone::utc());
    }
    // An ISO text with no zone suffix parses as local time, so it is relabelled UTC like the
    // fallback. If both parses failed, the moment stays invalid, and the formatters then give
    // empty text.
    if (moment.isValid() && moment.timeSpec() == Qt::LocalTime &&
        !createdAt.endsWith(QLatin1Char('Z'))) {
        moment.setTimeZone(QTimeZone::utc()); // stored times are UTC
    }
    return moment.toLocalTime();
}

QString frenchDate(const QDateTime& moment) {
    return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString frenchTime(const QDateTime& moment) {
    return moment.time().toString(QStringLiteral("HH:mm:ss"));
}

QString frenchDateTime(const QDateTime& moment) {
    return frenchDate(moment) + QLatin1Char(' ') + moment.time().toString(QStringLiteral("HH:mm"));
}

QString countLine(qint64 count) {
    // Zero counts as plural, so a count of 0 uses the "found_other" key.
    const bool plural = count != 1;
    return i18n().t(plural ? QStringLiteral("salesHistory.found_other")
                           : QStringLiteral("salesHistory.found_one"),
                    {{QStringLiteral("n"), QString::number(count)}});
}

QString csvField(const QString& text, bool stored) {
    QString field = text;
    // Leading characters that a spreadsheet may read as the start of a formula.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (stored && !field.isEmpty() && formulaStarts.contains(field.at(0))) {
        field.prepend(QLatin1Char('\''));
    }
    // Quoting runs after the guard. So `=a;b` becomes `"'=a;b"`, and `say "hi"` becomes `"say
    // ""hi"""`.
    if (field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
        field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'))) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

QByteArray csvHeader() {
    return QByteArrayLiteral("\xEF\xBB\xBF") +
           QStringLiteral("Transaction;Date;Heure;Client;Sous-total;Remise;TVA;Total;Paiement;"
                          "Statut")
               .toUtf8();
}

QByteArray csvLine(const Sale& sale) {
    const QDateTime moment = saleMoment(sale.createdAt);
    const QString client = sale.customerName.value_or(QString());
    // An empty customer becomes a bare "-" that skips csvField. The payment label is a fixed word,
    // so it is passed with stored set to false.
    const QStringList fields{
        csvField(sale.transactionId),
        frenchDate(moment),
        frenchTime(moment),
        client.isEmpty() ? QStringLiteral("-") : csvField(client),
        money::format(sale.subtotal, money::Currency::None),
        money::format(sale.discountAmount, money::Currency::None),
        money::format(sale.taxAmount, money::Currency::None),
        money::format(sale.total, money::Currency::None),
        csvField(printedMethodLabel(sale.paymentMethod), false),
        csvField(sale.status),
    };
    // The line carries no line feed; the caller puts one before each line.
    return fields.join(QLatin1Char(';')).toUtf8();
}

QString exportFileName(const QDateTime& now) {
    // Uses the UTC date, so just after local midnight east of UTC the name still carries the
    // previous day.
    return QStringLiteral("ventes_") + now.toUTC().date().toString(Qt::ISODate) +
           QStringLiteral(".csv");
}

} // namespace kelvaro::sales
