/*
 * Wraps a SQLite connection to a database held wholly in memory as a serialized image. Every
 * factory goes through openConnection, and openWith then hands the connection a buffer through
 * sqlite3_deserialize; from then on the engine owns that buffer and may grow it. The query methods
 * share forEachRow, which prepares each statement of a text in turn and passes each row to a
 * callback, while Cursor steps a single statement by hand. Images leave as a copy through
 * exportImage, or as the connection's own bytes, read in place, through readOnlyView and
 * imageStamp.
 */
#include "db/Database.h"

#include "db/DbError.h"
#include "db/SqlValue.h"

#include <atomic>
#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace kelvaro::db {

namespace {

[[noreturn]] void fail(sqlite3* db) {
    throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

} // namespace

Database::Database(sqlite3* db)
    : m_db(db) {
    // The counter is atomic and shared by every connection in the process, so each Database gets a
    // distinct serial even when opened on different threads. imageStamp carries that serial to
    // tell connections apart.
    static std::atomic<quint64> opened = 0;
    m_serial = ++opened;
}

Database::~Database() {
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Database> Database::openConnection(unsigned char* ownedBuffer) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The Database takes the handle before the result is checked, so its destructor closes the
    // handle on failure too. The buffer, which nothing owns yet, is freed here before the throw.
    std::unique_ptr<Database> db(new Database(raw));
    if (rc != SQLITE_OK) {
        sqlite3_free(ownedBuffer);
        fail(raw);
    }
    return db;
}

std::unique_ptr<Database> Database::openWith(unsigned char* buffer, qint64 size, bool untrusted) {
    std::unique_ptr<Database> db = openConnection(buffer);
    sqlite3* raw = db->m_db;
    if (untrusted) {
        // These settings are for images from outside. Defensive mode blocks writes that could
        // corrupt the file's structure. With the schema untrusted, views and triggers can only
        // call functions that are marked innocuous.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    // A null buffer keeps the plain empty ":memory:" database. Otherwise the image replaces it,
    // with size passed as both the used and the allocated length.
    if (buffer != nullptr) {
        // FREEONCLOSE makes the engine free the buffer when the connection closes, and RESIZEABLE
        // lets it reallocate the buffer as the database grows. That is why every buffer here comes
        // from sqlite3_malloc64.
        const int drc =
            sqlite3_deserialize(raw, "main", buffer, size, size,
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
        if (drc != SQLITE_OK) {
            fail(raw);
        }
        // The engine caps a database in memory at 1 GiB unless told otherwise, so a shop's
        // database of some years would refuse every write once it got there. Memory is the
        // only bound.
        sqlite3_int64 limit = MemoryImageLimit;
        sqlite3_file_control(raw, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
        // An image that is not a database fails only when first read: find out now.
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    }
    return db;
}

std::unique_ptr<Database> Database::openEmpty() {
    // An empty image rather than ":memory:", so that every database lives in one block of
    // memory, as a loaded one does, and readOnlyView() works alike on both.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(1));
    if (buffer == nullptr) {
        throw DbError(QStringLiteral("out of memory"));
    }
    return openWith(buffer, 0);
}

std::unique_ptr<Database> Database::readOnlyView() const {
    sqlite3_int64 size = 0;
    // NOCOPY returns the connection's own buffer, or null when there is none. An empty database
    // has size 0 and gets no view.
    unsigned char* data = sqlite3_serialize(m_db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (data == nullptr || size <= 0) {
        return nullptr;
    }
    std::unique_ptr<Database> view = openConnection(nullptr);
    sqlite3* raw = view->m_db;
    // Only defensive mode is set here, because a read-only deserialize already refuses writes.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Neither freed nor grown by the view: the memory stays this connection's.
    if (sqlite3_deserialize(raw, "main", data, size, size, SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK) {
        fail(raw);
    }
    // Pages are read where they lie instead of copied through a small page cache: the view
    // never writes, so nothing needs the memory to move while they are held.
    view->run(QStringLiteral("PRAGMA mmap_size = %1").arg(size));
    return view;
}

qint64 Database::memoryLimit() const {
    sqlite3_int64 limit = -1; // asks without changing it
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
    // Returns the engine's current cap, which openWith raised for loaded images.
    return limit;
}

Database::ImageStamp Database::imageStamp() const {
    sqlite3_int64 size = 0;
    const unsigned char* data = sqlite3_serialize(m_db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    // An image shorter than the 28 bytes that end the counter, an empty database among them, gives
    // a stamp with only the serial.
    if (data == nullptr || size < 28) {
        return {m_serial};
    }
    // The file change counter: big-endian at offset 24, counted up by every commit.
    const quint32 changes = quint32(data[24]) << 24 | quint32(data[25]) << 16 |
                            quint32(data[26]) << 8 | quint32(data[27]);
    // For example, header bytes 00 00 01 02 at offsets 24 to 27 give a counter of 258. The stamp
    // points into the connection's live buffer, not into a copy.
    return {m_serial, data, size, changes};
}

namespace {

unsigned char* copyToEngine(const QByteArray& image) {
    // At least one byte is allocated, because a zero-size request returns null. An empty image
    // then copies nothing and opens with size 0.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(std::max<qint64>(image.size(), 1)));
    if (buffer == nullptr) {
        throw DbError(QStringLiteral("out of memory"));
    }
    std::memcpy(buffer, image.constData(), size_t(image.size()));
    return buffer;
}

} // namespace

std::unique_ptr<Database> Database::openImage(const QByteArray& image) {
    return openWith(copyToEngine(image), image.size());
}

std::unique_ptr<Database> Database::openUntrustedImage(const QByteArray& image) {
    return openWith(copyToEngine(image), image.size(), true);
}

std::unique_ptr<Database> Database::adoptImage(unsigned char* buffer, qint64 size) {
    return openWith(buffer, size);
}

template <typename RowFn>
void Database::forEachRow(const QString& sql, const QVariantList& params, bool firstOnly,
                          RowFn&& fn) {
    const QByteArray text = sql.toUtf8();
    // prepare sets tail past each statement it reads, so the statements of one text, separated by
    // semicolons, run one after another.
    const char* tail = text.constData();
    const char* end = tail + text.size();
    int statementIndex = 0;
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &raw, &tail) != SQLITE_OK) {
            fail(m_db);
        }
        StatementPtr stmt(raw);
        if (!stmt) {
            // Preparing leftover whitespace or a comment succeeds with no statement. The loop
            // moves on because tail has already advanced.
            continue; // only whitespace or a comment was left
        }
        // Parameters are bound to the first statement only, at positions counting from 1.
        if (statementIndex == 0) {
            for (int i = 0; i < params.size(); ++i) {
                bindValue(stmt.get(), i + 1, params.at(i));
            }
        }
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            fn(statementIndex, stmt.get());
        }
        // Any end code other than done throws. The statements after it do not run, but the ones
        // before it stay applied.
        if (rc != SQLITE_DONE) {
            fail(m_db);
        }
        ++statementIndex;
        if (firstOnly) {
            break;
        }
    }
}

QList<ResultSet> Database::exec(const QString& sql, const QVariantList& params) {
    QList<ResultSet> results;
    int current = -1;
    // With parameters only the first statement runs; without them every statement does. For
    // example, "CREATE TABLE t(x); INSERT INTO t VALUES(1)" runs both statements with no
    // parameters, and only the CREATE with one parameter.
    forEachRow(sql, params, !params.isEmpty(), [&](int statementIndex, sqlite3_stmt* stmt) {
        const int count = sqlite3_column_count(stmt);
        // A new ResultSet starts on the first row of each statement. Statements that return no
        // rows add no set, so results can hold fewer entries than there are statements.
        if (statementIndex != current) {
            current = statementIndex;
            ResultSet set;
            for (int i = 0; i < count; ++i) {
                set.columns.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
            }
            results.append(set);
        }
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            row.append(columnValue(stmt, i));
        }
        results.last().values.append(row);
    });
    return results;
}

void Database::run(const QString& sql, const QVariantList& params) {
    forEachRow(sql, params, !params.isEmpty(), [](int, sqlite3_stmt*) {});
}

QList<QVariantMap> Database::select(const QString& sql, const QVariantList& params) {
    QList<QVariantMap> rows;
    // select always runs the first statement only. If two columns share a name, the later column's
    // value wins in the map.
    forEachRow(sql, params, true, [&](int, sqlite3_stmt* stmt) {
        QVariantMap row;
        const int count = sqlite3_column_count(stmt);
        for (int i = 0; i < count; ++i) {
            row.insert(QString::fromUtf8(sqlite3_column_name(stmt, i)), columnValue(stmt, i));
        }
        rows.append(row);
    });
    return rows;
}

std::optional<QVariantMap> Database::selectOne(const QString& sql, const QVariantList& params) {
    // Every row of the query is read before the first is taken.
    const QList<QVariantMap> rows = select(sql, params);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.first();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    QVariant value;
    bool seen = false;
    // Every row is stepped but only the first is kept. With no row the QVariant stays invalid,
    // which schemaVersion relies on.
    forEachRow(sql, params, true, [&](int, sqlite3_stmt* stmt) {
        if (!seen) {
            value = columnValue(stmt, 0);
            seen = true;
        }
    });
    return value;
}

void Database::defineAggregate(const char* name, int arguments, Function step, void* data) {
    // Names are remembered without their argument count, so a later definition under a known name
    // is ignored, even with another count.
    if (m_functions.contains(QByteArray(name))) {
        return;
    }
    // The value is NULL: the step keeps what it gathers.
    const auto noValue = [](sqlite3_context*) {};
    // DIRECTONLY keeps the aggregate out of triggers and views. The final callback sets no result,
    // so the SQL value is NULL, and what the step gathers stays behind `data`.
    if (sqlite3_create_function_v2(m_db, name, arguments, SQLITE_UTF8 | SQLITE_DIRECTONLY, data,
                                   nullptr, step, noValue, nullptr) != SQLITE_OK) {
        fail(m_db);
    }
    m_functions.insert(QByteArray(name));
}

void Database::defineFunction(const char* name, int arguments, Function function) {
    if (m_functions.contains(QByteArray(name))) {
        return;
    }
    // DETERMINISTIC lets the planner reuse a result for equal arguments. INNOCUOUS allows the
    // function in a schema even when the schema is untrusted.
    if (sqlite3_create_function_v2(m_db, name, arguments,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   function, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(m_db);
    }
    m_functions.insert(QByteArray(name));
}

Cursor Database::cursor(const QString& sql, const QVariantList& params) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    // Only the first statement of the text is prepared and the rest is ignored. A text with no
    // statement in it fails like a prepare error.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK ||
        raw == nullptr) {
        sqlite3_finalize(raw);
        fail(m_db);
    }
    // The cursor owns the statement from here on, so a throw while binding still finalizes it.
    Cursor cursor(m_db, raw);
    for (int i = 0; i < params.size(); ++i) {
        bindValue(raw, i + 1, params.at(i));
    }
    return cursor;
}

Cursor::Cursor(sqlite3* db, sqlite3_stmt* stmt)
    : m_db(db)
    , m_stmt(stmt) {}

Cursor::Cursor(Cursor&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(std::exchange(other.m_stmt, nullptr)) {}

Cursor::~Cursor() {
    sqlite3_finalize(m_stmt);
}

bool Cursor::next() {
    // Returns false once the rows are done; an error throws instead.
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        fail(m_db);
    }
    return false;
}

bool Cursor::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

bool Cursor::isText(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT;
}

QByteArrayView Cursor::text(int column) const {
    // The text is fetched before its byte count, the order the engine needs for the length to
    // match. The view stays valid only until the next step.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return {data, sqlite3_column_bytes(m_stmt, column)};
}

double Cursor::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

qint64 Cursor::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

int Database::changes() const {
    // The count of rows changed by the last completed INSERT, UPDATE or DELETE on this connection.
    return sqlite3_changes(m_db);
}

QByteArray Database::exportImage() const {
    sqlite3_int64 size = 0;
    // Flag 0 yields a fresh copy, which is copied into the QByteArray and then freed.
    unsigned char* data = sqlite3_serialize(m_db, "main", &size, 0);
    if (data == nullptr) {
        // Null with a zero size is read as an empty database; null with any other size is a
        // failure.
        if (size == 0) {
            return {};
        }
        throw DbError(QStringLiteral("Cannot export the database image"));
    }
    QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    sqlite3_free(data);
    return image;
}

int Database::schemaVersion() {
    // Gives 0 when there is no schema_version table, or when that table has no row.
    const QVariant exists = scalar(QStringLiteral(
        "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'schema_version'"));
    if (!exists.isValid()) {
        return 0;
    }
    const QVariant version = scalar(QStringLiteral("SELECT version FROM schema_version LIMIT 1"));
    return version.isValid() ? version.toInt() : 0;
}

} // namespace kelvaro::db
