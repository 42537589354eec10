#pragma once

#include <QVariant>

struct sqlite3_stmt;

namespace kelvaro::db {

// SQL NULL, as bound and as read back. An invalid QVariant() stands for an absent value,
// which binding refuses so a forgotten field never silently becomes NULL.
inline QVariant sqlNull() {
    return QVariant::fromValue(nullptr);
}

// Binds `value` at 1-based `index`: null as NULL, bool as 0/1, a whole number inside the signed
// 32-bit range as INTEGER and any other number as REAL, text as TEXT (empty text as ''),
// bytes as BLOB. Throws DbError for an absent value or an unknown type.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// Reads column `index`: INTEGER as qint64, REAL as double, TEXT as QString, BLOB as QByteArray,
// NULL as sqlNull().
QVariant columnValue(sqlite3_stmt* stmt, int index);

} // namespace kelvaro::db
