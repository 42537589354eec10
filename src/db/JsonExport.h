#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace kelvaro {
struct Progress;
}

namespace kelvaro::db {

class Database;

// The tables of the readable backup, in the order they are written.
const QStringList& jsonExportTables();

// The readable backup: `_meta` then one array of row objects per table, two-space indented;
// whole reals are written without a decimal point and a missing table is left out.
QByteArray exportAsJson(Database& db, const QDateTime& exportedAt, Progress* progress = nullptr);

} // namespace kelvaro::db
