#pragma once

#include <QDateTime>
#include <QString>

namespace kelvaro {

// A random UUID version 4 in its canonical lower-case 36-character form.
QString newId();

// ISO 8601 in UTC with milliseconds and a trailing Z, as every program-written timestamp.
QString isoTimestamp(const QDateTime& when = QDateTime::currentDateTimeUtc());

// The UTC calendar date as YYYY-MM-DD (sales days, backup file names).
QString utcDate(const QDateTime& when = QDateTime::currentDateTimeUtc());

} // namespace kelvaro
