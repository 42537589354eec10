#pragma once

#include "records/Sale.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <utility>

// The history's rules, free of widgets: periods as UTC days, the labels and formats of a sale,
// and the lines of the CSV export.
namespace kelvaro::sales {

enum class Period { Today, Yesterday, Week, Month, Custom };

// The first and last UTC day (YYYY-MM-DD) of a period at `now`. "Hier" is the UTC day of the
// moment one local calendar day before now; "7 jours" starts 7 local days back (8 dates);
// "30 jours" one local calendar month back. An empty custom end is today, an empty start too.
std::pair<QString, QString> periodRange(Period period, const QDateTime& now,
                                        const QString& customStart = {},
                                        const QString& customEnd = {});

// "Espèces", "Carte", "Mixte", or the stored text for any other method (the details).
QString methodLabel(const QString& method);
// The receipt's and the export's: "Espèces", "Carte", else "Mixte".
QString printedMethodLabel(const QString& method);

// The local moment of a stored timestamp (ISO with Z, or SQLite's "YYYY-MM-DD HH:MM:SS" UTC).
QDateTime saleMoment(const QString& createdAt);
// French (Tunisia) formats: "15/01/2026", "14:30:05", and "15/01/2026 14:30" in the list.
QString frenchDate(const QDateTime& moment);
QString frenchTime(const QDateTime& moment);
QString frenchDateTime(const QDateTime& moment);

// "12 ventes trouvées", "1 vente trouvée".
QString countLine(qint64 count);

// The CSV export: the byte-order mark and the header, then one line per sale, lines separated
// by a line feed (none after the last). A field holding ';', '"', a carriage return or a line feed
// is quoted with its quotes doubled; a text starting with '=', '+', '-', '@', a tab or a carriage
// return gets a leading
// "'" so a spreadsheet never runs it as a formula.
QByteArray csvHeader();               // with the byte-order mark
QByteArray csvLine(const Sale& sale); // without its separator
// `stored` marks text that came from the data (names, numbers typed elsewhere): only such text
// gets the formula guard, so the export's own "-" for "no customer" stays as it is.
QString csvField(const QString& text, bool stored = true);
// "ventes_YYYY-MM-DD.csv" with the UTC date of `now`.
QString exportFileName(const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace kelvaro::sales
