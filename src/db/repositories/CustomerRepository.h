#pragma once

#include "records/Customer.h"

#include <QFuture>
#include <QList>

#include <optional>
#include <utility>

namespace kelvaro {

namespace db {
class LocalDatabase;
}

// The customer register. Reads are synchronous and throw db::DbError; each write saves the
// database image and resolves once the change is durable. Customers are never deleted, only
// taken out of the register (`is_active` = 0), so sales and repairs keep their customer.
class CustomerRepository {
public:
    static constexpr int DefaultListLimit = 100;
    static constexpr int DefaultSearchLimit = 20;

    explicit CustomerRepository(db::LocalDatabase& database);

    // Refuses a name that is empty or only blanks; empty optional texts are stored as NULL.
    QFuture<Customer> create(const CreateCustomerData& data);
    std::optional<Customer> findById(const QString& id) const;
    std::optional<Customer> findByPhone(const QString& phone) const;
    // Active customers, newest first.
    QList<Customer> findAll(int limit = DefaultListLimit, int offset = 0) const;
    // Active customers whose name, phone, e-mail or WhatsApp number contains `query` in any
    // case, accents and vowel marks aside (`%` and `_` are plain characters), ordered by name.
    QList<Customer> search(const QString& query, int limit = DefaultSearchLimit) const;
    // `search` over one stretch of the table, rows (afterRow, throughRow] in storage order: its
    // first `limit` matches by name, each with its row number. A search of a large register
    // runs stretch by stretch (hooks::CustomerSearch), each short; `indexed` (when
    // isIndexedSearch) reads the search index instead of the stretch's rows.
    QList<std::pair<qint64, Customer>> searchStretch(const QString& query, qint64 afterRow,
                                                     qint64 throughRow,
                                                     int limit = DefaultSearchLimit,
                                                     bool indexed = false) const;
    // Whether the search index answers `query` (else search() scans the table).
    bool isIndexedSearch(const QString& query) const;
    // The highest row number in use (0 for an empty register).
    qint64 lastRow() const;
    // Writes the fields present; resolves to nullopt when no customer has that id.
    QFuture<std::optional<Customer>> update(const QString& id, const UpdateCustomerData& data);
    QFuture<bool> remove(const QString& id);
    int count() const;
    QFuture<QString> quickCreate(const QString& name, const std::optional<QString>& phone = {},
                                 const std::optional<QString>& email = {},
                                 const std::optional<QString>& whatsapp = {});

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
