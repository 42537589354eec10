/*
 * Stores, lists and searches customers. Removal is soft: it sets is_active to 0. findAll, search,
 * searchStretch and count keep to active rows, while findById and findByPhone also return inactive
 * ones. searchStretch reads a slice of rowids (afterRow, throughRow] so a caller can walk the
 * register piece by piece. lastRow gives the walk its end, and isIndexedSearch tells the walk
 * which kind of condition to use. Writes go through write() and, where they return a record,
 * re-read what was stored.
 */
#include "db/repositories/CustomerRepository.h"

#include "db/repositories/RepositoryHelpers.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

// A text found in this many customers or more is answered by a scan: reading the index for
// most of the register costs more than reading the register.
constexpr int DenseMatches = 10000;

// The message passed to requireName by create and update.
const QString NameRequired = QStringLiteral("Customer name is required");

QList<Customer> toCustomers(const QList<QVariantMap>& rows) {
    QList<Customer> customers;
    customers.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        customers.append(Customer::fromRow(row));
    }
    return customers;
}

std::optional<Customer> selectById(db::Database& db, const QString& id) {
    const auto row = db.selectOne(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {id});
    return row ? std::optional<Customer>(Customer::fromRow(*row)) : std::nullopt;
}

} // namespace

CustomerRepository::CustomerRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<Customer> CustomerRepository::create(const CreateCustomerData& data) {
    return write(m_database, [&data](db::Database& db) {
        // is_active is always stored as 1, and created_at and updated_at share one timestamp.
        requireName(data.customer_name, NameRequired);
        Customer c;
        c.id = newId();
        c.customer_name = data.customer_name;
        c.created_at = c.updated_at = isoTimestamp();
        try {
            db.run(QStringLiteral(
                       "INSERT INTO customers (id, customer_name, mobile_no, email_id, "
                       "whatsapp_number, address, notes, is_active, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                   {c.id, c.customer_name, textOrNull(data.mobile_no), textOrNull(data.email_id),
                    textOrNull(data.whatsapp_number), textOrNull(data.address),
                    textOrNull(data.notes), c.created_at, c.updated_at});
        } catch (const db::DbError& e) {
            // The failure is logged and rethrown, so the returned future still carries the
            // DbError.
            qWarning("Failed to create customer: %s", qPrintable(e.message()));
            throw;
        }
        // What was stored, so the record matches a later read exactly.
        auto stored = selectById(db, c.id);
        qInfo("Customer created: %s %s", qPrintable(c.id), qPrintable(c.customer_name));
        // If the re-read finds nothing, the built record is returned. It holds only the id, name
        // and times, not the contact fields.
        return stored.value_or(c);
    });
}

std::optional<Customer> CustomerRepository::findById(const QString& id) const {
    return selectById(m_database.getDatabase(), id);
}

// An exact match on the stored number. With no ORDER BY, which of several customers sharing a
// number comes back is up to the engine.
std::optional<Customer> CustomerRepository::findByPhone(const QString& phone) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT * FROM customers WHERE mobile_no = ? LIMIT 1"), {phone});
    return row ? std::optional<Customer>(Customer::fromRow(*row)) : std::nullopt;
}

// Ties on created_at are broken by rowid, so offset pages do not overlap or skip rows. The outer
// ORDER BY is needed because the join does not keep the inner order.
QList<Customer> CustomerRepository::findAll(int limit, int offset) const {
    return toCustomers(m_database.getDatabase().select(
        // The newest rows are picked on (created_at, rowid) alone, then read whole: sorting
        // whole rows of a large register costs twice as much.
        QStringLiteral("SELECT c.* FROM (SELECT rowid AS r, created_at AS k FROM customers "
                       "WHERE is_active = 1 ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?) "
                       "AS newest JOIN customers c ON c.rowid = newest.r "
                       "ORDER BY newest.k DESC, newest.r DESC"),
        {limit, offset}));
}

QList<Customer> CustomerRepository::search(const QString& query, int limit) const {
    db::Database& db = m_database.getDatabase();
    const db::SearchCondition match = textSearch(m_database, db, db::SearchTable::Customers,
                                                 QStringLiteral("c"), query, DenseMatches);
    // The search condition's parameters come first and the limit last, in the order of the
    // placeholders.
    QVariantList params = match.params;
    params.append(limit);
    return toCustomers(
        db.select(QStringLiteral("SELECT * FROM customers AS c WHERE is_active = 1 AND ") +
                      match.sql + QStringLiteral(" ORDER BY customer_name ASC LIMIT ?"),
                  params));
}

// Each result carries its rowid so the caller can resume after the last row it saw.
QList<std::pair<qint64, Customer>> CustomerRepository::searchStretch(const QString& query,
                                                                     qint64 afterRow,
                                                                     qint64 throughRow, int limit,
                                                                     bool indexed) const {
    db::Database& db = m_database.getDatabase();
    // With `indexed` false, the condition is a contains scan over the search columns and uses no
    // index. With `indexed` true, textSearch is called without the DenseMatches threshold.
    const db::SearchCondition match =
        indexed
            ? textSearch(m_database, db, db::SearchTable::Customers, QStringLiteral("c"), query)
            : db::SearchIndex::containsScan(db, QStringLiteral("c"),
                                            db::SearchIndex::columns(db::SearchTable::Customers),
                                            query);
    // Parameter order follows the placeholders: the two rowid bounds, then the match parameters,
    // then the limit.
    QVariantList params{afterRow, throughRow};
    params.append(match.params);
    params.append(limit);
    const QList<QVariantMap> rows = db.select(
        QStringLiteral("SELECT c.rowid AS row_number, * FROM customers AS c "
                       "WHERE c.rowid > ? AND c.rowid <= ? AND is_active = 1 AND ") +
            match.sql + QStringLiteral(" ORDER BY customer_name ASC, c.rowid ASC LIMIT ?"),
        params);
    QList<std::pair<qint64, Customer>> found;
    found.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        found.append(
            {row.value(QStringLiteral("row_number")).toLongLong(), Customer::fromRow(row)});
    }
    return found;
}

// True only when a search index exists and its candidates for this query, under the DenseMatches
// threshold, come back with a value.
bool CustomerRepository::isIndexedSearch(const QString& query) const {
    const db::SearchIndex* index = m_database.searchIndex();
    return index != nullptr &&
           index->candidates(db::SearchTable::Customers, query, DenseMatches).has_value();
}

qint64 CustomerRepository::lastRow() const {
    // COALESCE gives 0 for an empty register, so a walk bounded by it reads (0, 0] and finds
    // nothing.
    return m_database.getDatabase()
        .scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM customers"))
        .toLongLong();
}

QFuture<std::optional<Customer>> CustomerRepository::update(const QString& id,
                                                            const UpdateCustomerData& data) {
    ColumnUpdates updates;
    updates.set("customer_name", data.customer_name);
    updates.set("mobile_no", data.mobile_no);
    updates.set("email_id", data.email_id);
    updates.set("whatsapp_number", data.whatsapp_number);
    updates.set("address", data.address);
    updates.set("notes", data.notes);
    // is_active is changed only when the caller gives it, stored as 1 or 0.
    if (data.is_active) {
        updates.add("is_active", *data.is_active ? 1 : 0);
    }
    // With nothing to change, no write happens and updated_at is left as it was. The current
    // record is returned as it stands.
    if (updates.isEmpty()) {
        return readNow([this, &id] { return findById(id); });
    }
    updates.add("updated_at", isoTimestamp());
    return write(m_database, [&](db::Database& db) {
        // The name is checked only when a new one is given, and before any statement runs.
        if (data.customer_name) {
            requireName(*data.customer_name, NameRequired);
        }
        updates.run(db, "customers", id);
        return selectById(db, id);
    });
}

// A soft delete: the row stays but drops out of lists, search and count. The result is true even
// for an unknown id, which simply updates no row.
QFuture<bool> CustomerRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        db.run(QStringLiteral("UPDATE customers SET is_active = 0, updated_at = ? WHERE id = ?"),
               {isoTimestamp(), id});
        return true;
    });
}

int CustomerRepository::count() const {
    // Counts active customers only, matching what findAll lists.
    return m_database.getDatabase()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM customers WHERE is_active = 1"))
        .toInt();
}

// The customer is created without address or notes. Only the new id is passed on once the write
// resolves.
QFuture<QString> CustomerRepository::quickCreate(const QString& name,
                                                 const std::optional<QString>& phone,
                                                 const std::optional<QString>& email,
                                                 const std::optional<QString>& whatsapp) {
    return create({name, phone, email, whatsapp, {}, {}}).then([](const Customer& c) {
        return c.id;
    });
}

} // namespace kelvaro
