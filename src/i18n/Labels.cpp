#include "i18n/Labels.h"

#include "i18n/I18n.h"

#include <QHash>

namespace kelvaro::labels {

namespace {

QString lookUp(const QHash<QString, const char*>& keys, const QString& stored) {
    const auto it = keys.constFind(stored);
    return it == keys.constEnd() ? stored : i18n().t(QLatin1String(it.value()), stored);
}

// Figures are written with Western digits in every language, as amounts are, whatever digits
// the locale's data would give.
QString westernDigits(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669) {
            c = QChar(u'0' + (u - 0x0660));
        } else if (u >= 0x06F0 && u <= 0x06F9) {
            c = QChar(u'0' + (u - 0x06F0));
        }
    }
    return text;
}

} // namespace

QString status(const QString& stored) {
    static const QHash<QString, const char*> keys{
        {QStringLiteral("Pending Review"), "values.status.pendingReview"},
        {QStringLiteral("Waiting for Parts"), "values.status.waitingForParts"},
        {QStringLiteral("In Progress"), "values.status.inProgress"},
        {QStringLiteral("On Hold"), "values.status.onHold"},
        {QStringLiteral("Ready for Pickup"), "values.status.readyForPickup"},
        {QStringLiteral("Completed"), "values.status.completed"},
        {QStringLiteral("Delivered"), "values.status.delivered"},
        {QStringLiteral("Cancelled"), "values.status.cancelled"},
    };
    return lookUp(keys, stored);
}

QString priority(const QString& stored) {
    static const QHash<QString, const char*> keys{
        {QStringLiteral("Normal"), "values.priority.normal"},
        {QStringLiteral("High"), "values.priority.high"},
        {QStringLiteral("Urgent"), "values.priority.urgent"},
        {QStringLiteral("Express"), "values.priority.express"},
    };
    return lookUp(keys, stored);
}

QString paymentMethod(const QString& stored) {
    static const QHash<QString, const char*> keys{
        {QStringLiteral("cash"), "values.method.cash"},
        {QStringLiteral("card"), "values.method.card"},
        {QStringLiteral("split"), "values.method.split"},
        {QStringLiteral("wallet"), "values.method.wallet"},
    };
    return lookUp(keys, stored);
}

QLocale locale() {
    const QString code = i18n().displayLanguage();
    if (code == QLatin1String("ar")) {
        // Tunisian Arabic: Arabic month names, Western digits.
        QLocale arabic(QLocale::Arabic, QLocale::Tunisia);
        arabic.setNumberOptions(QLocale::DefaultNumberOptions);
        return arabic;
    }
    if (code == QLatin1String("fr")) {
        return QLocale(QLocale::French, QLocale::Tunisia);
    }
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString date(const QDate& day, QLocale::FormatType format) {
    return day.isValid() ? westernDigits(locale().toString(day, format)) : QString();
}

QString dateTime(const QDateTime& moment, QLocale::FormatType format) {
    return moment.isValid() ? westernDigits(locale().toString(moment.toLocalTime(), format))
                            : QString();
}

QString date(const QDate& day, const QString& pattern) {
    return day.isValid() ? westernDigits(locale().toString(day, pattern)) : QString();
}

QString dateTime(const QDateTime& moment, const QString& pattern) {
    return moment.isValid() ? westernDigits(locale().toString(moment.toLocalTime(), pattern))
                            : QString();
}

} // namespace kelvaro::labels
