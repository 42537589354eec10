#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// How stored vocabulary values and moments read on screen in the interface language. The
// stored values stay as they are ("Pending Review", "cash"); only what is shown changes.
namespace kelvaro::labels {

// A repair status ("Waiting for Parts"); an unknown status as stored.
QString status(const QString& stored);
// A repair priority ("Normal", "High", "Urgent", "Express"); others as stored.
QString priority(const QString& stored);
// A payment method ("cash", "card", "split", "wallet"); others as stored.
QString paymentMethod(const QString& stored);

// The interface language's locale for dates and times: its month and day names, Western
// digits as the shops write them in every language (the catalogue's choice for Arabic).
QLocale locale();

// A day and a moment in the interface language's short and long forms.
QString date(const QDate& day, QLocale::FormatType format = QLocale::ShortFormat);
QString dateTime(const QDateTime& moment, QLocale::FormatType format = QLocale::ShortFormat);
// A day with a pattern of QLocale::toString ("d MMM"), month names in the interface language.
QString date(const QDate& day, const QString& pattern);
QString dateTime(const QDateTime& moment, const QString& pattern);

} // namespace kelvaro::labels
