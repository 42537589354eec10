#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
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

// A device type as stored with a repair ("Gaming Console") and its label's key.
struct DeviceType {
    QString value;
    QString key; // "devices.types.console"
};
const QList<DeviceType>& deviceTypes();
QString deviceTypeLabel(const QString& value);

// A built-in checklist item or category in the current language; other names as they are.
QString inspectionItemLabel(const QString& name);
QString inspectionCategoryLabel(const QString& category);
// "Pass" / "Fail" / "N/A" / "Not Tested" in the current language; others as stored.
QString inspectionStatusLabel(const QString& status);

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
