/*
 * Holds the ordered schema steps that take an SQLite database from an earlier version up to
 * SCHEMA_VERSION, and applies them. buildMigrations fills a map from each version number to the
 * SQL statements that reach that version from the one before it. migrations() builds that map once
 * and shares it. getMigrations joins the pending statements into one flat list, while
 * runMigrations applies them one version at a time, each in its own transaction, and reports the
 * highest version it committed. Version 1 creates schema_version with the row 1, and every later
 * step ends with an update of that row, so the recorded version changes in the same transaction as
 * the schema.
 */
#include "db/Migrations.h"

#include "db/Database.h"
#include "db/LineTimes.h"
#include "db/Transaction.h"

namespace kelvaro::db {

namespace {

// Builds the statement that records `version` in schema_version, for example "UPDATE
// schema_version SET version = 12" for 12. It updates every row rather than inserting one, so it
// depends on the single row that version 1 inserts; on an empty table it would change nothing and
// leave no version recorded.
QString setVersion(int version) {
    return QStringLiteral("UPDATE schema_version SET version = %1").arg(version);
}

// Each key is a version and its list holds, in order, the statements that move a database from the
// version before it to that key; only migrations() calls this, once.
QMap<int, QStringList> buildMigrations() {
    // QMap keeps its keys sorted, so the steps stay in version order whatever order they are
    // assigned in.
    QMap<int, QStringList> m;
    // Version 1: users, the two session tables that are deleted with their user (ON DELETE
    // CASCADE), and schema_version. The role CHECK admits only 'admin' and 'technicien'. INSERT OR
    // IGNORE on the primary key keeps a single row 1 if the step runs on a file that already has
    // it.
    m[1] = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  email TEXT UNIQUE NOT NULL,
  password_hash TEXT NOT NULL,
  full_name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('admin', 'technicien')),
  is_active INTEGER DEFAULT 1,
  created_at TEXT DEFAULT (datetime('now')),
  last_login_at TEXT
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS local_sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at TEXT NOT NULL
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS marketplace_sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  last_activity_at TEXT NOT NULL
))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)"),
        QStringLiteral("INSERT OR IGNORE INTO schema_version (version) VALUES (1)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_users_email ON users(email)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_local_sessions_user_id ON local_sessions(user_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_marketplace_sessions_user_id ON "
                       "marketplace_sessions(user_id)"),
    };
    // Version 2: the catalogue. Deleting a category sets category_id to NULL in products and
    // defects, while deleting a brand deletes its models; SQLite applies these ON DELETE actions
    // only while foreign key enforcement is on for the connection. device_type accepts only the
    // seven listed values.
    m[2] = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS product_categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS products (
  id TEXT PRIMARY KEY,
  sku TEXT UNIQUE,
  name TEXT NOT NULL,
  description TEXT,
  category_id TEXT REFERENCES product_categories(id) ON DELETE SET NULL,
  price REAL NOT NULL DEFAULT 0,
  cost_price REAL DEFAULT 0,
  stock INTEGER DEFAULT 0,
  min_stock INTEGER DEFAULT 0,
  is_service INTEGER DEFAULT 0,
  is_active INTEGER DEFAULT 1,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS device_brands (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  logo_url TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS device_models (
  id TEXT PRIMARY KEY,
  brand_id TEXT NOT NULL REFERENCES device_brands(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  device_type TEXT NOT NULL CHECK (device_type IN ('smartphone', 'tablet', 'laptop', 'desktop', 'smartwatch', 'console', 'other')),
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS defect_categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS defects (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  category_id TEXT REFERENCES defect_categories(id) ON DELETE SET NULL,
  estimated_time INTEGER,
  default_price REAL DEFAULT 0,
  is_active INTEGER DEFAULT 1,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_products_category ON products(category_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_products_sku ON products(sku)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_device_models_brand ON device_models(brand_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_defects_category ON defects(category_id)"),
        setVersion(2),
    };
    // Version 3: customers and repairs. A repair keeps its own customer_name and technician_name
    // copies, so when the referenced customer or user is deleted and the id becomes NULL, the
    // names remain. Every child table is deleted with its repair, and repair_defects and
    // repair_inspection_items are also deleted with their repair_devices row.
    m[3] = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS customers (
  id TEXT PRIMARY KEY,
  customer_name TEXT NOT NULL,
  mobile_no TEXT,
  email_id TEXT,
  address TEXT,
  notes TEXT,
  is_active INTEGER DEFAULT 1,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repairs (
  id TEXT PRIMARY KEY,
  tracking_id TEXT UNIQUE NOT NULL,
  customer_id TEXT REFERENCES customers(id) ON DELETE SET NULL,
  customer_name TEXT NOT NULL,
  contact_number TEXT,
  email TEXT,
  status TEXT NOT NULL DEFAULT 'Pending Review',
  priority TEXT DEFAULT 'Normal',
  priority_charge REAL DEFAULT 0,
  additional_notes TEXT,
  total_amount REAL DEFAULT 0,
  paid_amount REAL DEFAULT 0,
  technician_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  technician_name TEXT,
  estimated_completion TEXT,
  completed_at TEXT,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repair_devices (
  id TEXT PRIMARY KEY,
  repair_id TEXT NOT NULL REFERENCES repairs(id) ON DELETE CASCADE,
  brand TEXT NOT NULL,
  device_name TEXT,
  device_type TEXT NOT NULL,
  serial_number TEXT,
  device_password TEXT,
  device_model_id TEXT REFERENCES device_models(id) ON DELETE SET NULL,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repair_defects (
  id TEXT PRIMARY KEY,
  repair_id TEXT NOT NULL REFERENCES repairs(id) ON DELETE CASCADE,
  repair_device_id TEXT REFERENCES repair_devices(id) ON DELETE CASCADE,
  defect_id TEXT REFERENCES defects(id) ON DELETE SET NULL,
  defect_title TEXT NOT NULL,
  description TEXT,
  selling_price REAL DEFAULT 0,
  cost_price REAL DEFAULT 0,
  status TEXT DEFAULT 'Pending',
  technician_notes TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repair_products (
  id TEXT PRIMARY KEY,
  repair_id TEXT NOT NULL REFERENCES repairs(id) ON DELETE CASCADE,
  product_id TEXT REFERENCES products(id) ON DELETE SET NULL,
  item_name TEXT NOT NULL,
  quantity INTEGER DEFAULT 1,
  rate REAL DEFAULT 0,
  amount REAL DEFAULT 0,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repair_inspection_items (
  id TEXT PRIMARY KEY,
  repair_id TEXT NOT NULL REFERENCES repairs(id) ON DELETE CASCADE,
  repair_device_id TEXT REFERENCES repair_devices(id) ON DELETE CASCADE,
  item_name TEXT NOT NULL,
  category TEXT,
  status TEXT DEFAULT 'Not Tested',
  is_defective INTEGER DEFAULT 0,
  is_mandatory INTEGER DEFAULT 0,
  notes TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repair_status_history (
  id TEXT PRIMARY KEY,
  repair_id TEXT NOT NULL REFERENCES repairs(id) ON DELETE CASCADE,
  old_status TEXT,
  new_status TEXT NOT NULL,
  changed_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  notes TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_customers_mobile ON customers(mobile_no)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_customers_email ON customers(email_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_tracking ON repairs(tracking_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_customer ON repairs(customer_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_status ON repairs(status)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_created ON repairs(created_at)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_repair_devices_repair ON repair_devices(repair_id)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_repair_defects_repair ON repair_defects(repair_id)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_repair_products_repair ON repair_products(repair_id)"),
        setVersion(3),
    };
    // Version 4: SQLite's ALTER TABLE ADD COLUMN has no IF NOT EXISTS form, so running this step
    // on a table that already has `image` fails with a duplicate column error. This step, and 5, 7
    // and 11, can only run once, against the recorded version.
    m[4] = {
        QStringLiteral("ALTER TABLE products ADD COLUMN image TEXT"),
        QStringLiteral("ALTER TABLE device_brands ADD COLUMN image TEXT"),
        QStringLiteral("ALTER TABLE defects ADD COLUMN image TEXT"),
        setVersion(4),
    };
    // Version 5: point of sale. It adds three customer counters and the sales tables.
    // sales.discount_type admits 'loyalty' but sale_items.discount_type admits only 'percentage'
    // and 'fixed'. tax_rate defaults to 19, and a sale's status is limited to completed, refunded
    // or partial_refund.
    m[5] = {
        QStringLiteral("ALTER TABLE customers ADD COLUMN loyalty_points INTEGER DEFAULT 0"),
        QStringLiteral("ALTER TABLE customers ADD COLUMN total_spent REAL DEFAULT 0"),
        QStringLiteral("ALTER TABLE customers ADD COLUMN visit_count INTEGER DEFAULT 0"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS sales (
  id TEXT PRIMARY KEY,
  transaction_id TEXT UNIQUE NOT NULL,
  customer_id TEXT REFERENCES customers(id) ON DELETE SET NULL,
  customer_name TEXT,
  subtotal REAL NOT NULL DEFAULT 0,
  discount_type TEXT CHECK (discount_type IN ('percentage', 'fixed', 'loyalty')),
  discount_value REAL DEFAULT 0,
  discount_amount REAL DEFAULT 0,
  tax_rate REAL DEFAULT 19,
  tax_amount REAL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  paid_amount REAL DEFAULT 0,
  change_amount REAL DEFAULT 0,
  payment_method TEXT NOT NULL CHECK (payment_method IN ('cash', 'card', 'split', 'loyalty')),
  payment_details TEXT,
  loyalty_points_earned INTEGER DEFAULT 0,
  loyalty_points_used INTEGER DEFAULT 0,
  status TEXT DEFAULT 'completed' CHECK (status IN ('completed', 'refunded', 'partial_refund')),
  notes TEXT,
  cashier_id TEXT REFERENCES users(id) ON DELETE SET NULL,
  cashier_name TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS sale_items (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  product_id TEXT REFERENCES products(id) ON DELETE SET NULL,
  item_type TEXT NOT NULL CHECK (item_type IN ('product', 'service')),
  item_name TEXT NOT NULL,
  sku TEXT,
  unit_price REAL NOT NULL,
  quantity INTEGER NOT NULL DEFAULT 1,
  discount_type TEXT CHECK (discount_type IN ('percentage', 'fixed')),
  discount_value REAL DEFAULT 0,
  discount_amount REAL DEFAULT 0,
  total REAL NOT NULL,
  notes TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS held_carts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  customer_id TEXT REFERENCES customers(id) ON DELETE SET NULL,
  customer_name TEXT,
  items TEXT NOT NULL,
  subtotal REAL DEFAULT 0,
  notes TEXT,
  held_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  held_by_name TEXT,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS loyalty_transactions (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES customers(id) ON DELETE CASCADE,
  sale_id TEXT REFERENCES sales(id) ON DELETE SET NULL,
  points INTEGER NOT NULL,
  type TEXT NOT NULL CHECK (type IN ('earned', 'redeemed', 'adjusted', 'expired')),
  description TEXT,
  balance_after INTEGER NOT NULL,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS cash_register (
  id TEXT PRIMARY KEY,
  date TEXT NOT NULL,
  opening_balance REAL DEFAULT 0,
  closing_balance REAL,
  total_cash_sales REAL DEFAULT 0,
  total_card_sales REAL DEFAULT 0,
  total_sales REAL DEFAULT 0,
  total_refunds REAL DEFAULT 0,
  transaction_count INTEGER DEFAULT 0,
  opened_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  closed_by TEXT REFERENCES users(id) ON DELETE SET NULL,
  notes TEXT,
  status TEXT DEFAULT 'open' CHECK (status IN ('open', 'closed')),
  created_at TEXT DEFAULT (datetime('now')),
  closed_at TEXT
))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_transaction ON sales(transaction_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_customer ON sales(customer_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_created ON sales(created_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sale_items_sale ON sale_items(sale_id)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_held_carts_customer ON held_carts(customer_id)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_loyalty_customer ON loyalty_transactions(customer_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_cash_register_date ON cash_register(date)"),
        setVersion(5),
    };
    // Version 6: a key/value settings table and loyalty plans, seeded with loyalty_enabled = '0'
    // and one default plan with the id 'default-plan'. INSERT OR IGNORE leaves an existing row
    // with that key or id as it is, so values a user changed survive a rerun.
    m[6] = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  updated_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS loyalty_plans (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  earn_rate REAL NOT NULL DEFAULT 1.0,
  redeem_rate REAL NOT NULL DEFAULT 0.01,
  is_active INTEGER DEFAULT 1,
  is_default INTEGER DEFAULT 0,
  created_at TEXT DEFAULT (datetime('now')),
  updated_at TEXT DEFAULT (datetime('now'))
))"),
        QStringLiteral(
            "INSERT OR IGNORE INTO settings (key, value) VALUES ('loyalty_enabled', '0')"),
        QStringLiteral(
            "INSERT OR IGNORE INTO loyalty_plans (id, name, earn_rate, redeem_rate, "
            "is_active, is_default) VALUES ('default-plan', 'Standard', 1.0, 0.01, 1, 1)"),
        setVersion(6),
    };
    // Version 7: links loyalty transactions and repairs through plain columns. The added repair_id
    // has no REFERENCES clause, so deleting a repair leaves these values untouched. The two repair
    // counters default to 0 for existing rows.
    m[7] = {
        QStringLiteral("ALTER TABLE loyalty_transactions ADD COLUMN repair_id TEXT"),
        QStringLiteral("ALTER TABLE loyalty_transactions ADD COLUMN repair_tracking_id TEXT"),
        QStringLiteral("ALTER TABLE repairs ADD COLUMN loyalty_points_earned INTEGER DEFAULT 0"),
        QStringLiteral("ALTER TABLE repairs ADD COLUMN loyalty_points_used INTEGER DEFAULT 0"),
        setVersion(7),
    };
    // Version 8 changes no table: it only records the number, so the version sequence goes on
    // without a gap.
    m[8] = {setVersion(8)};
    // Version 9: parts ordered for a repair, deleted with it. status is limited to four values and
    // is indexed on its own as well as by repair_id, so orders can be listed by repair or by
    // state.
    m[9] = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS repair_marketplace_orders (
  id TEXT PRIMARY KEY,
  repair_id TEXT NOT NULL REFERENCES repairs(id) ON DELETE CASCADE,
  item_id TEXT NOT NULL,
  item_name TEXT NOT NULL,
  supplier_price REAL NOT NULL,
  selling_price REAL NOT NULL,
  status TEXT NOT NULL DEFAULT 'Ordered' CHECK (status IN ('Ordered', 'Shipped', 'Received', 'Cancelled')),
  ordered_at TEXT DEFAULT (datetime('now')),
  received_at TEXT
))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_marketplace_orders_repair ON "
                       "repair_marketplace_orders(repair_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_marketplace_orders_status ON "
                       "repair_marketplace_orders(status)"),
        setVersion(9),
    };
    // Version 10: CHECK (id = 1) allows at most one identity row, and INSERT OR IGNORE on id 1
    // keeps an identifier that already exists, so each database draws it once. In the third group,
    // randomblob(2) gives 4 hex digits, substr(..., 2) keeps the last 3, and the leading '4'
    // brings it back to 4. The fourth group does the same with one of 8, 9, a or b in front.
    m[10] = {
        QStringLiteral(R"(CREATE TABLE IF NOT EXISTS device_identity (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  device_uuid TEXT NOT NULL,
  created_at TEXT DEFAULT (datetime('now'))
))"),
        // The installation identifier is drawn by the engine in the UUID version 4 layout.
        QStringLiteral(R"(INSERT OR IGNORE INTO device_identity (id, device_uuid) VALUES (1,
  lower(hex(randomblob(4))) || '-' ||
  lower(hex(randomblob(2))) || '-' ||
  '4' || substr(lower(hex(randomblob(2))), 2) || '-' ||
  substr('89ab', 1 + (abs(random()) % 4), 1) || substr(lower(hex(randomblob(2))), 2) || '-' ||
  lower(hex(randomblob(6)))))"),
        setVersion(10),
    };
    // Version 11: whatsapp_number is nullable with no default, so existing customers and users
    // read NULL until it is set.
    m[11] = {
        QStringLiteral("ALTER TABLE customers ADD COLUMN whatsapp_number TEXT"),
        QStringLiteral("ALTER TABLE users ADD COLUMN whatsapp_number TEXT"),
        setVersion(11),
    };
    // Indexes only: the tables, their columns and rows stay as they are, so releases that
    // stop at version 11 still read the file.
    m[12] = {
        // A repair read with its related lists, and every write that returns it (a payment,
        // a status change), looked the inspection items up by a scan of the whole table.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_inspection_items_repair ON "
                       "repair_inspection_items(repair_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_status_history_repair ON "
                       "repair_status_history(repair_id)"),
        // The repair list filtered by status, newest first, stops after one page.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_status_created ON "
                       "repairs(status, created_at)"),
        // The customer list, newest first, stops after one page.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_customers_created ON customers(created_at)"),
        // The revenue of a day or a month is summed from the index alone.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_status_created ON "
                       "sales(status, created_at, total)"),
        setVersion(12),
    };
    // Indexes only, as version 12. The figures of a period read every line of its sales and
    // repairs: these read them, and walk sales and repairs in id order, from the index alone.
    // Each replaces the index on its first column alone, which it serves as well.
    m[13] = {
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sale_items_sale_cost ON "
                       "sale_items(sale_id, product_id, quantity)"),
        QStringLiteral("DROP INDEX IF EXISTS idx_sale_items_sale"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_defects_repair_cost ON "
                       "repair_defects(repair_id, cost_price)"),
        QStringLiteral("DROP INDEX IF EXISTS idx_repair_defects_repair"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_products_repair_cost ON "
                       "repair_products(repair_id, product_id, quantity)"),
        QStringLiteral("DROP INDEX IF EXISTS idx_repair_products_repair"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_id_figures ON "
                       "sales(id, status, created_at, total)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_id_figures ON "
                       "repairs(id, status, created_at, total_amount)"),
        // The dashboard counts the active customers from the index alone.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_customers_active ON customers(is_active)"),
        setVersion(13),
    };
    // The figures of a period read lines by their own time, in one range of an index per
    // table, instead of one look-up per sale or repair; the lines whose time is not their
    // parent's are listed apart (see LineTimes.h). The ordered passes by id are gone, and with
    // them the two indexes they walked. Rows of the existing tables do not change.
    m[14] =
        QStringList{
            QStringLiteral(R"(CREATE TABLE IF NOT EXISTS line_time_exceptions (
  kind TEXT NOT NULL,
  line_id TEXT NOT NULL,
  parent_id TEXT,
  parent_created_at TEXT,
  line_created_at TEXT,
  PRIMARY KEY (kind, line_id)
))"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_line_time_exceptions_parent ON "
                           "line_time_exceptions(kind, parent_created_at)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_line_time_exceptions_line ON "
                           "line_time_exceptions(kind, line_created_at)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sale_items_created_cost ON "
                           "sale_items(created_at, product_id, quantity)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_defects_created_cost ON "
                           "repair_defects(created_at, repair_id, cost_price)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repair_products_created_cost ON "
                           "repair_products(created_at, repair_id, product_id, quantity)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_repairs_created_figures ON "
                           "repairs(created_at, status, total_amount)"),
            QStringLiteral("DROP INDEX IF EXISTS idx_repairs_created"),
            QStringLiteral("DROP INDEX IF EXISTS idx_sales_id_figures"),
            QStringLiteral("DROP INDEX IF EXISTS idx_repairs_id_figures"),
        } +
        lineTimes::rebuildStatements() + QStringList{setVersion(14)};
    // Versions 12 and 13 only create and drop indexes, and each new index is created before the
    // old one it replaces is dropped. Version 14's list is its own statements, then
    // lineTimes::rebuildStatements(), then setVersion(14), so the number is recorded only after
    // the rebuild statements have run in the same transaction.
    return m;
}

} // namespace

// Returns the same map to every caller. The function-local static is built on the first call, and
// C++ makes that first initialization thread-safe.
const QMap<int, QStringList>& migrations() {
    static const QMap<int, QStringList> all = buildMigrations();
    return all;
}

// Returns, as one flat list with no transaction boundaries, the statements of every version above
// currentVersion up to SCHEMA_VERSION. For example, with currentVersion 11 and SCHEMA_VERSION 13,
// it returns the list of 12 followed by that of 13. A currentVersion at or above SCHEMA_VERSION
// gives an empty list.
QStringList getMigrations(int currentVersion) {
    QStringList statements;
    for (int version = currentVersion + 1; version <= SCHEMA_VERSION; ++version) {
        // value() returns an empty list for a version the map lacks, so such a version adds
        // nothing instead of failing.
        statements += migrations().value(version);
    }
    return statements;
}

// Brings db from currentVersion up to SCHEMA_VERSION one version at a time and returns the last
// version committed. Because each version commits on its own, a stop partway leaves the database
// at a whole version whose number its own setVersion statement has already recorded, and a later
// call resumes from there.
int runMigrations(Database& db, int currentVersion) {
    // Starts at the input, so when nothing is pending the input comes back unchanged:
    // currentVersion 14 with SCHEMA_VERSION 14 returns 14.
    int reached = currentVersion;
    for (int version = currentVersion + 1; version <= SCHEMA_VERSION; ++version) {
        const QStringList statements = migrations().value(version);
        // A version with no statements opens no transaction and does not move `reached`. A later
        // version that does run still raises it past the gap.
        if (statements.isEmpty()) {
            continue;
        }
        // One transaction per version, so a version's statements and its setVersion become visible
        // together or not at all.
        Transaction transaction(db);
        for (const QString& statement : statements) {
            // Statements run in list order; later ones depend on earlier ones, such as an index on
            // a table created just above or a DROP after its replacing CREATE.
            db.run(statement);
        }
        transaction.commit();
        // Set only after commit, so the returned value never names a version whose changes were
        // not committed.
        reached = version;
    }
    return reached;
}

} // namespace kelvaro::db
