#pragma once

namespace kelvaro::db {

class Database;

// All-or-nothing writes: BEGIN on construction, ROLLBACK on destruction unless commit() ran.
// Nesting is not supported; a repository write opens exactly one.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace kelvaro::db
