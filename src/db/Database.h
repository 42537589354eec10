#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace kelvaro::db {

// One result set of exec(): present only for a statement that produced at least one row.
struct ResultSet {
    QStringList columns;
    QList<QVariantList> values;
};

// Rows of one statement read one at a time, for reads that walk many rows and keep only sums:
// no row is copied into QVariants. A text stays valid until the next call of next().
class Cursor {
public:
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    Cursor& operator=(Cursor&&) = delete;

    // Steps to the next row; false once there is none. Throws DbError on a failure.
    bool next();
    bool isNull(int column) const;
    bool isText(int column) const;
    QByteArrayView text(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

private:
    friend class Database;
    Cursor(sqlite3* db, sqlite3_stmt* stmt);
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

// A SQLite connection on an in-memory database. Statements take positional `?` parameters
// bound by the rules of bindValue(); every failure throws DbError with the engine's message.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // How large a database may grow in memory; the machine's memory is the real bound.
    static constexpr qint64 MemoryImageLimit = qint64(1) << 40;

    static std::unique_ptr<Database> openEmpty();
    // Opens an in-memory database holding a copy of `image` (the bytes of a database file).
    static std::unique_ptr<Database> openImage(const QByteArray& image);
    // Takes ownership of a buffer allocated with sqlite3_malloc64 without copying it.
    static std::unique_ptr<Database> adoptImage(unsigned char* buffer, qint64 size);
    // Opens a copy of an image from outside (an import) with the engine's defensive settings:
    // no writes to the schema tables and no functions or virtual tables called from the
    // schema itself.
    static std::unique_ptr<Database> openUntrustedImage(const QByteArray& image);

    // A second connection reading this one's database in place, without a copy, so that a
    // long read can be shared with another thread. It is valid only while this connection
    // neither writes nor closes, and only reads. nullptr when the database is not in one block.
    std::unique_ptr<Database> readOnlyView() const;
    // The size this database may grow to in memory before a write fails as "disk full".
    qint64 memoryLimit() const;

    // This database's image as it stands: the block it lies in and the count of writes the
    // engine keeps in its header. While the stamp stays equal, nothing has written or moved,
    // so a view made under it still reads what the database holds.
    struct ImageStamp {
        quint64 database = 0; // which Database, never reused
        const void* data = nullptr;
        qint64 size = 0;
        quint32 changes = 0;
        bool operator==(const ImageStamp&) const = default;
    };
    ImageStamp imageStamp() const;

    // Runs the statement(s). With parameters only the first statement runs, bound in order.
    QList<ResultSet> exec(const QString& sql, const QVariantList& params = {});
    // As exec(), returning nothing: with parameters the first statement, else every statement.
    void run(const QString& sql, const QVariantList& params = {});

    // Rows of the first statement as column-name maps, for repositories.
    QList<QVariantMap> select(const QString& sql, const QVariantList& params = {});
    std::optional<QVariantMap> selectOne(const QString& sql, const QVariantList& params = {});
    // The rows of one statement, bound as exec() binds them, read one at a time.
    Cursor cursor(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;

    // The database image: the exact bytes of the equivalent database file.
    QByteArray exportImage() const;

    sqlite3* handle() const { return m_db; }

    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    // Defines an application aggregate for this connection's own statements, the first time it
    // is asked for: never callable from the schema (triggers, views, defaults). `step` gets each
    // row and keeps what it needs itself; the aggregate's value is NULL. An aggregate costs the
    // engine one call per row where a function inside COUNT() costs two. `data` is what `step`
    // gets from sqlite3_user_data(). Throws DbError on a failure.
    void defineAggregate(const char* name, int arguments, Function step, void* data);
    // Defines a pure scalar function (same arguments, same value; no side effects) for this
    // connection, the first time it is asked for. Being harmless, it may also be called from
    // this connection's temporary triggers. `arguments` -1 takes any number.
    void defineFunction(const char* name, int arguments, Function function);

    // The schema version stored in schema_version, 0 when the table is missing or empty.
    int schemaVersion();

private:
    explicit Database(sqlite3* db);
    // An empty in-memory connection; `ownedBuffer` (may be null) is freed if it cannot open.
    static std::unique_ptr<Database> openConnection(unsigned char* ownedBuffer);
    static std::unique_ptr<Database> openWith(unsigned char* buffer, qint64 size,
                                              bool untrusted = false);
    template <typename RowFn>
    void forEachRow(const QString& sql, const QVariantList& params, bool firstOnly, RowFn&& fn);

    sqlite3* m_db = nullptr;
    quint64 m_serial;
    QSet<QByteArray> m_functions;
};

} // namespace kelvaro::db
