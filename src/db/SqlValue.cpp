/*
 * Converts values between Qt variants and SQLite statement slots: bindValue fills one parameter of
 * a prepared statement from a QVariant, and columnValue reads one result column of the current row
 * back as a QVariant. Each bind call goes through check, so a failed bind throws DbError carrying
 * the connection's message. Numbers in the 32-bit range bind as integers, and everything else
 * numeric binds as a double.
 */
#include "db/SqlValue.h"

#include "db/DbError.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace kelvaro::db {

namespace {

// The statement's own connection supplies the message, so the error names the engine's latest
// failure for this statement.
void check(sqlite3_stmt* stmt, int rc) {
    if (rc != SQLITE_OK) {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
    }
}

void bindNumber(sqlite3_stmt* stmt, int index, double number) {
    // Whole means finite with no fraction: 3.0 binds as integer 3, while 3.5, 1e10, NaN and
    // infinity bind as doubles.
    const bool whole = std::isfinite(number) && std::trunc(number) == number;
    if (whole && number >= std::numeric_limits<qint32>::min() &&
        number <= std::numeric_limits<qint32>::max()) {
        check(stmt, sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(number)));
    } else {
        check(stmt, sqlite3_bind_double(stmt, index, number));
    }
}

} // namespace

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    // A variant with no type is refused rather than bound as NULL; only an explicit nullptr
    // variant binds NULL.
    if (!value.isValid()) {
        throw DbError(QStringLiteral(
            "Wrong API use : tried to bind a value of an unknown type (undefined)."));
    }
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        check(stmt, sqlite3_bind_null(stmt, index));
        return;
    case QMetaType::Bool:
        check(stmt, sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        check(stmt, sqlite3_bind_int64(stmt, index, value.toLongLong()));
        return;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong: {
        // Same range rule as bindNumber: 5000000000 exceeds the qint32 maximum and binds as the
        // double 5e9. ULongLong and ULong values are read through toLongLong.
        const qint64 number = value.toLongLong();
        if (number >= std::numeric_limits<qint32>::min() &&
            number <= std::numeric_limits<qint32>::max()) {
            check(stmt, sqlite3_bind_int64(stmt, index, number));
        } else {
            check(stmt, sqlite3_bind_double(stmt, index, static_cast<double>(number)));
        }
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        bindNumber(stmt, index, value.toDouble());
        return;
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        // A null QByteArray's data() is "", never nullptr, so empty text binds as '' not NULL.
        check(stmt,
              sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        check(stmt, sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()),
                                      SQLITE_TRANSIENT));
        return;
    }
    default:
        throw DbError(
            QStringLiteral("Wrong API use : tried to bind a value of an unknown type (%1).")
                .arg(QString::fromLatin1(value.typeName())));
    }
}

QVariant columnValue(sqlite3_stmt* stmt, int index) {
    // Only valid once a step has produced a row; the type is that of the value stored in this row,
    // not the declared column type.
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
        // Integers always come back as qint64, never as int.
        return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, index);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, index));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
        return QByteArray(data, sqlite3_column_bytes(stmt, index));
    }
    default:
        // SQLITE_NULL and any unrecognised type both yield sqlNull().
        return sqlNull();
    }
}

} // namespace kelvaro::db
