/*
 * Opens a transaction with BEGIN when constructed and rolls it back when destroyed, unless
 * commit() has completed.
 */
#include "db/Transaction.h"

#include "db/Database.h"

#include <sqlite3.h>

namespace kelvaro::db {

Transaction::Transaction(Database& db)
    : m_db(db) {
    m_db.run(QStringLiteral("BEGIN"));
}

Transaction::~Transaction() {
    // A zero autocommit flag means a transaction is still open, so ROLLBACK runs only then.
    if (!m_done && sqlite3_get_autocommit(m_db.handle()) == 0) {
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    m_db.run(QStringLiteral("COMMIT"));
    // Set only after COMMIT returns, so a COMMIT that throws still leaves the rollback to the
    // destructor.
    m_done = true;
}

} // namespace kelvaro::db
