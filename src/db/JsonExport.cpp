/*
 * Builds the readable backup by hand into one byte array. It writes a `_meta` array holding the
 * export time and schema version, then one array of row objects for each table of
 * jsonExportTables(), in that order, read with `SELECT *` through Database::exec(). Each value is
 * written by its QVariant type: integers as digits, reals in shortest round-trip form, text
 * escaped, blobs as base64 strings and anything else as null. A table whose query throws gets no
 * key at all. When a Progress is given, it moves once per table and again every 1024 rows.
 */
#include "db/JsonExport.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Migrations.h"
#include "records/Progress.h"
#include "utils/Identifiers.h"

#include <charconv>
#include <cmath>

namespace kelvaro::db {

namespace {

// Escaping works on the UTF-8 bytes, so multi-byte characters pass through unchanged because all
// their bytes are 0x80 or above; only the quote, the backslash and bytes below 0x20 are escaped.
void appendString(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendNumber(QByteArray& out, double value) {
    // JSON has no NaN or infinity, so these become null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // Shortest text that reads back as the same double: 19 rather than 19.0, 0.1 not 0.1000..1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

void appendValue(QByteArray& out, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        break;
    case QMetaType::Double:
        appendNumber(out, value.toDouble());
        break;
    case QMetaType::QString:
        appendString(out, value.toString());
        break;
    case QMetaType::QByteArray:
        appendString(out, QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    // A NULL column, or any type not listed above, is written as null.
    default:
        out += "null";
    }
}

} // namespace

const QStringList& jsonExportTables() {
    static const QStringList tables = {
        QStringLiteral("users"),
        QStringLiteral("customers"),
        QStringLiteral("repairs"),
        QStringLiteral("repair_devices"),
        QStringLiteral("repair_defects"),
        QStringLiteral("repair_products"),
        QStringLiteral("repair_inspection_items"),
        QStringLiteral("product_categories"),
        QStringLiteral("products"),
        QStringLiteral("device_brands"),
        QStringLiteral("device_models"),
        QStringLiteral("defect_categories"),
        QStringLiteral("defects"),
    };
    return tables;
}

QByteArray exportAsJson(Database& db, const QDateTime& exportedAt, Progress* progress) {
    QByteArray out;
    out += "{\n  \"_meta\": [\n    {\n      \"exportedAt\": ";
    appendString(out, isoTimestamp(exportedAt));
    // This is the program's own SCHEMA_VERSION, not the version stored in the database being
    // exported.
    out += ",\n      \"schemaVersion\": " + QByteArray::number(SCHEMA_VERSION) + "\n    }\n  ]";
    const QStringList& tables = jsonExportTables();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QString& table = tables.at(t);
        if (progress != nullptr) {
            progress->set(double(t) / double(tables.size()));
        }
        QList<ResultSet> results;
        QStringList columns;
        try {
            // The table names are our own constants, never outside text.
            results = db.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        } catch (const DbError&) {
            // The table is left out entirely, without even an empty array.
            qInfo("Table %s not found, skipping", qPrintable(table));
            continue;
        }
        out += ",\n  ";
        appendString(out, table);
        // exec() yields no ResultSet for a table without rows, so such a table is written as an
        // empty array.
        if (results.isEmpty()) {
            out += ": []";
            continue;
        }
        const ResultSet& set = results.first();
        out += ": [";
        bool firstRow = true;
        qsizetype written = 0;
        for (const QVariantList& row : set.values) {
            // The fraction within a table is added to the table's index. For example, with 13
            // tables, after 1024 of the 4096 rows of table 2 the value is (2 + 0.25) / 13, about
            // 0.173.
            if (progress != nullptr && ++written % 1024 == 0) {
                progress->set((double(t) + double(written) / double(set.values.size())) /
                              double(tables.size()));
            }
            // Commas go before every row but the first, so no trailing comma is left.
            out += firstRow ? "\n    {" : ",\n    {";
            firstRow = false;
            for (int i = 0; i < set.columns.size(); ++i) {
                out += i == 0 ? "\n      " : ",\n      ";
                appendString(out, set.columns.at(i));
                out += ": ";
                appendValue(out, row.at(i));
            }
            out += "\n    }";
        }
        out += "\n  ]";
    }
    out += "\n}";
    if (progress != nullptr) {
        progress->set(1.0);
    }
    return out;
}

} // namespace kelvaro::db
