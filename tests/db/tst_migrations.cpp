/*
 * Checks the schema migrations by building databases either fresh through runMigrations or at an
 * older version by replaying migrations() directly, then inspecting the result. It looks at table
 * and index counts, column order, seeded rows, preserved data, rollback of a failed version and
 * which constraints are enforced. The anonymous-namespace helpers feed the test slots:
 * databaseAtVersion builds the older databases, columnsOf reads column lists, and words and
 * indexOnlyVersionIndexes supply expected values. Each slot opens its own database, so slots share
 * only the constant index table and the static regular expression.
 */
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Migrations.h"

#include <QRegularExpression>
#include <QTest>

using namespace kelvaro::db;

namespace {

// Runs versions 1..`upTo` only, as an older release of the program would have.
std::unique_ptr<Database> databaseAtVersion(int upTo) {
    // The statements are run one by one with run() instead of runMigrations, so nothing but the
    // statements themselves records the version. The tests expecting schemaVersion() to equal upTo
    // afterwards rely on each version's statements writing that row. upTo of 0 runs nothing and
    // returns the empty database.
    auto db = Database::openEmpty();
    for (int version = 1; version <= upTo; ++version) {
        for (const QString& statement : migrations().value(version)) {
            db->run(statement);
        }
    }
    return db;
}

QStringList columnsOf(Database& db, const QString& table) {
    QStringList names;
    for (const QVariantMap& row :
         db.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table})) {
        names << row.value(QStringLiteral("name")).toString();
    }
    return names;
}

struct IndexOn {
    const char* name;
    const char* table;
    const char* column;
};
// The indexes schema versions 12 to 14 add and keep.
const IndexOn indexOnlyVersionIndexes[] = {
    {"idx_repair_inspection_items_repair", "repair_inspection_items", "repair_id"},
    {"idx_repair_status_history_repair", "repair_status_history", "repair_id"},
    {"idx_repairs_status_created", "repairs", "status,created_at"},
    {"idx_customers_created", "customers", "created_at"},
    {"idx_sales_status_created", "sales", "status,created_at,total"},
    {"idx_sale_items_sale_cost", "sale_items", "sale_id,product_id,quantity"},
    {"idx_repair_defects_repair_cost", "repair_defects", "repair_id,cost_price"},
    {"idx_repair_products_repair_cost", "repair_products", "repair_id,product_id,quantity"},
    {"idx_customers_active", "customers", "is_active"},
    {"idx_sale_items_created_cost", "sale_items", "created_at,product_id,quantity"},
    {"idx_repair_defects_created_cost", "repair_defects", "created_at,repair_id,cost_price"},
    {"idx_repair_products_created_cost", "repair_products",
     "created_at,repair_id,product_id,quantity"},
    {"idx_repairs_created_figures", "repairs", "created_at,status,total_amount"},
    {"idx_line_time_exceptions_parent", "line_time_exceptions", "kind,parent_created_at"},
    {"idx_line_time_exceptions_line", "line_time_exceptions", "kind,line_created_at"},
};

// Splits on single spaces, so the expected column strings must use exactly one space between
// names; a doubled space would produce an empty entry. Adjacent literals are concatenated, so each
// continued piece ends with a space.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

} // namespace

// QtTest runs the private slots in declaration order, and each *_data slot fills the rows for the
// slot of the same name without the suffix.
class TestMigrations : public QObject {
    Q_OBJECT
private slots:
    void freshDatabaseHasTheWholeSchema() {
        auto db = Database::openEmpty();
        // runMigrations returns the version it reached; starting from 0 applies every version.
        QCOMPARE(runMigrations(*db, 0), SCHEMA_VERSION);
        // Excludes SQLite's internal sqlite_ tables; 27 is the 26 tables listed in
        // columnsInCreationOrder_data plus line_time_exceptions.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = "
                                           "'table' AND name NOT LIKE 'sqlite_%'"))
                     .toInt(),
                 27);
        // Only idx_-prefixed names are counted, so the automatic indexes SQLite creates for
        // primary keys and UNIQUE columns are left out.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = "
                                           "'index' AND name LIKE 'idx_%'"))
                     .toInt(),
                 36);
        QCOMPARE(db->schemaVersion(), SCHEMA_VERSION);
        // Exactly one row is expected, so the version is kept as a single replaced row rather than
        // one row per applied version.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM schema_version")).toInt(), 1);
        QCOMPARE(db->scalar(QStringLiteral("SELECT value FROM settings WHERE key = "
                                           "'loyalty_enabled'"))
                     .toString(),
                 QStringLiteral("0"));
        // Checks the default loyalty plan that the migrations seed; selectOne yields an empty
        // result when no row exists, which QVERIFY rejects before any field is read.
        const auto plan = db->selectOne(QStringLiteral("SELECT * FROM loyalty_plans"));
        QVERIFY(plan);
        QCOMPARE(plan->value(QStringLiteral("id")).toString(), QStringLiteral("default-plan"));
        QCOMPARE(plan->value(QStringLiteral("name")).toString(), QStringLiteral("Standard"));
        QCOMPARE(plan->value(QStringLiteral("earn_rate")).toDouble(), 1.0);
        QCOMPARE(plan->value(QStringLiteral("redeem_rate")).toDouble(), 0.01);
        QCOMPARE(plan->value(QStringLiteral("is_default")).toInt(), 1);
        // Fresh migration also writes exactly one installation identity row.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM device_identity")).toInt(), 1);
    }

    void installationIdentifierIsAUuidV4() {
        // Layout of a version 4 UUID in lower-case hex: the third group starts with 4 and the
        // fourth group with one of 8, 9, a or b.
        static const QRegularExpression layout(QStringLiteral(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        // Twenty separate fresh databases must each get a different identifier, which shows the
        // value is generated per database rather than fixed in the migration text.
        for (int i = 0; i < 20; ++i) {
            auto db = Database::openEmpty();
            runMigrations(*db, 0);
            const QString id =
                db->scalar(QStringLiteral("SELECT device_uuid FROM device_identity WHERE id = 1"))
                    .toString();
            // QVERIFY2 prints the offending identifier when it does not match the layout.
            QVERIFY2(layout.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 20);
    }

    void columnsInCreationOrder_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // One row per table, named after the table, listing every column in the order the schema
        // should end up with.
        const std::pair<const char*, const char*> tables[] = {
            {"users", "id email password_hash full_name role is_active created_at last_login_at "
                      "whatsapp_number"},
            {"local_sessions", "id user_id expires_at"},
            {"marketplace_sessions", "id user_id last_activity_at"},
            {"schema_version", "version"},
            {"product_categories", "id name description created_at"},
            {"products", "id sku name description category_id price cost_price stock min_stock "
                         "is_service is_active created_at updated_at image"},
            {"device_brands", "id name logo_url created_at image"},
            {"device_models", "id brand_id name device_type created_at"},
            {"defect_categories", "id name created_at"},
            {"defects", "id name description category_id estimated_time default_price is_active "
                        "created_at image"},
            {"customers", "id customer_name mobile_no email_id address notes is_active created_at "
                          "updated_at loyalty_points total_spent visit_count whatsapp_number"},
            {"repairs", "id tracking_id customer_id customer_name contact_number email status "
                        "priority priority_charge additional_notes total_amount paid_amount "
                        "technician_id technician_name estimated_completion completed_at "
                        "created_at updated_at loyalty_points_earned loyalty_points_used"},
            {"repair_devices", "id repair_id brand device_name device_type serial_number "
                               "device_password device_model_id created_at"},
            {"repair_defects", "id repair_id repair_device_id defect_id defect_title description "
                               "selling_price cost_price status technician_notes created_at"},
            {"repair_products",
             "id repair_id product_id item_name quantity rate amount created_at"},
            {"repair_inspection_items", "id repair_id repair_device_id item_name category status "
                                        "is_defective is_mandatory notes created_at"},
            {"repair_status_history", "id repair_id old_status new_status changed_by notes "
                                      "created_at"},
            {"sales", "id transaction_id customer_id customer_name subtotal discount_type "
                      "discount_value discount_amount tax_rate tax_amount total paid_amount "
                      "change_amount payment_method payment_details loyalty_points_earned "
                      "loyalty_points_used status notes cashier_id cashier_name created_at"},
            {"sale_items", "id sale_id product_id item_type item_name sku unit_price quantity "
                           "discount_type discount_value discount_amount total notes created_at"},
            {"held_carts", "id name customer_id customer_name items subtotal notes held_by "
                           "held_by_name created_at"},
            {"loyalty_transactions", "id customer_id sale_id points type description "
                                     "balance_after created_at repair_id repair_tracking_id"},
            {"cash_register", "id date opening_balance closing_balance total_cash_sales "
                              "total_card_sales total_sales total_refunds transaction_count "
                              "opened_by closed_by notes status created_at closed_at"},
            {"settings", "key value updated_at"},
            {"loyalty_plans", "id name earn_rate redeem_rate is_active is_default created_at "
                              "updated_at"},
            {"repair_marketplace_orders", "id repair_id item_id item_name supplier_price "
                                          "selling_price status ordered_at received_at"},
            {"device_identity", "id device_uuid created_at"},
        };
        for (const auto& [table, columns] : tables) {
            QTest::newRow(table) << QString::fromLatin1(table) << words(columns);
        }
    }
    void columnsInCreationOrder() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        auto db = Database::openEmpty();
        runMigrations(*db, 0);
        // Comparing lists checks order as well as membership, so a renamed, missing or reordered
        // column fails. Columns added by ALTER TABLE in later versions, such as whatsapp_number
        // from version 11, appear at the end of their table.
        QCOMPARE(columnsOf(*db, table), columns);
    }

    void olderImagesReachTheCurrentVersion_data() {
        QTest::addColumn<int>("from");
        // Two starting points below version 11, each of which must be carried all the way up.
        QTest::newRow("version 5") << 5;
        QTest::newRow("version 7") << 7;
    }
    void olderImagesReachTheCurrentVersion() {
        QFETCH(int, from);
        auto old = databaseAtVersion(from);
        // A customer row written at the old version must survive the upgrade.
        old->run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c1', 'Amel')"));
        // Round-trips through an exported image, so the upgrade runs on a database reopened from
        // its serialized form, as an existing file would be.
        auto db = Database::openImage(old->exportImage());
        QCOMPARE(db->schemaVersion(), from);
        // Passing the current version makes runMigrations apply only the later versions.
        QCOMPARE(runMigrations(*db, from), SCHEMA_VERSION);
        QCOMPARE(db->schemaVersion(), SCHEMA_VERSION);
        // Both columns come from versions above 7, so finding them proves the later versions ran.
        QVERIFY(columnsOf(*db, QStringLiteral("customers"))
                    .contains(QStringLiteral("whatsapp_number")));
        QVERIFY(columnsOf(*db, QStringLiteral("repairs"))
                    .contains(QStringLiteral("loyalty_points_used")));
        QCOMPARE(db->scalar(QStringLiteral("SELECT customer_name FROM customers")).toString(),
                 QStringLiteral("Amel"));
    }

    // Versions 12 to 14 change indexes and add the list of lines off their parent's time:
    // every other table, column and row of a version-11 database stays as it was, so older
    // releases still read the file.
    void laterVersionsKeepEveryRow() {
        // Rows go into the tables whose indexes versions 12 to 14 touch. run accepts several
        // semicolon-separated statements. Sale item l1 carries the same created_at text as sale
        // s1, while l2's text differs from it, so l2 is the only line the upgrade should list in
        // line_time_exceptions.
        auto db = databaseAtVersion(11);
        db->run(QStringLiteral(
            "INSERT INTO customers (id, customer_name, mobile_no) VALUES ('c1', 'Amel', '22'), "
            "('c2', 'Sami', NULL);"
            "INSERT INTO repairs (id, tracking_id, customer_id, customer_name, status, "
            "created_at) VALUES ('r1', 'REP-1', 'c1', 'Amel', 'In Progress', '2026-01-02');"
            "INSERT INTO repair_inspection_items (id, repair_id, item_name, status) VALUES "
            "('i1', 'r1', 'Screen', 'OK'), ('i2', 'r1', 'Battery', 'Faulty');"
            "INSERT INTO repair_status_history (id, repair_id, new_status) VALUES "
            "('h1', 'r1', 'Pending Review');"
            "INSERT INTO sales (id, transaction_id, total, payment_method, created_at) VALUES "
            "('s1', 'T-1', 12.5, 'cash', '2026-01-02T09:00:00.000Z');"
            "INSERT INTO sale_items (id, sale_id, item_type, item_name, unit_price, total, "
            "created_at) VALUES ('l1', 's1', 'service', 'Fix', 12.5, 12.5, "
            "'2026-01-02T09:00:00.000Z'), ('l2', 's1', 'service', 'Case', 0, 0, "
            "'2026-01-02 09:00:00');"));
        // Renders every non-index schema object except line_time_exceptions, sorted by name, as
        // its CREATE text. Each table's text is followed by its rows in rowid order, with cells
        // joined by '|' and NULL written out so it differs from an empty string. Indexes and the
        // new table are left out because versions 12 to 14 are allowed to change them. The sort
        // lets before and after be compared entry by entry.
        const auto snapshot = [](Database& d) {
            QStringList out;
            for (const QVariantMap& row : d.select(QStringLiteral(
                     "SELECT type, name, sql FROM sqlite_schema WHERE type <> 'index' "
                     "AND name <> 'line_time_exceptions' ORDER BY name"))) {
                out << row.value(QStringLiteral("sql")).toString();
                if (row.value(QStringLiteral("type")).toString() == QLatin1String("table")) {
                    for (const ResultSet& set :
                         d.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid")
                                    .arg(row.value(QStringLiteral("name")).toString()))) {
                        for (const QVariantList& values : set.values) {
                            QStringList cells;
                            for (const QVariant& v : values) {
                                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                            }
                            out << cells.join(QLatin1Char('|'));
                        }
                    }
                }
            }
            return out;
        };
        const QStringList before = snapshot(*db);
        QCOMPARE(db->schemaVersion(), 11);

        QCOMPARE(runMigrations(*db, 11), SCHEMA_VERSION);
        QCOMPARE(db->schemaVersion(), SCHEMA_VERSION);
        const QStringList after = snapshot(*db);
        // schema_version is the one row that changes.
        QCOMPARE(after.size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            // The entry reading 11 is schema_version's only row, which the upgrade replaces with
            // the new version; any other entry that reads exactly 11 is skipped as well.
            if (before.at(i) != QLatin1String("11")) {
                QCOMPARE(after.at(i), before.at(i));
            }
        }
        // For each expected index, checks the table it belongs to and its key columns in key
        // order. A missing index makes scalar return a null value, whose empty string fails the
        // comparison.
        for (const auto& [name, table, column] : indexOnlyVersionIndexes) {
            QCOMPARE(db->scalar(QStringLiteral("SELECT tbl_name FROM sqlite_schema WHERE type = "
                                               "'index' AND name = ?"),
                                {QString::fromLatin1(name)})
                         .toString(),
                     QString::fromLatin1(table));
            QCOMPARE(
                db->scalar(QStringLiteral("SELECT group_concat(name) FROM pragma_index_info(?)"),
                           {QString::fromLatin1(name)})
                    .toString(),
                QString::fromLatin1(column));
        }
        // Lookups by parent use them, also where a wider index replaced a narrow one.
        for (const auto& [query, index] : QList<std::pair<const char*, const char*>>{
                 {"SELECT * FROM repair_inspection_items WHERE repair_id IN ('r1') ORDER BY rowid",
                  "idx_repair_inspection_items_repair"},
                 {"SELECT * FROM sale_items WHERE sale_id = 's1'", "idx_sale_items_sale_cost"},
                 {"SELECT * FROM repair_defects WHERE repair_id = 'r1'",
                  "idx_repair_defects_repair_cost"},
                 {"SELECT * FROM repair_products WHERE repair_id = 'r1'",
                  "idx_repair_products_repair_cost"}}) {
            // Takes the detail text of the first plan row. On an empty plan, value(0) gives an
            // empty map and an empty string, so the check fails and prints the plan.
            const QString plan =
                db->select(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(query))
                    .value(0)
                    .value(QStringLiteral("detail"))
                    .toString();
            // Each index listed here leads with the parent key column, so an equality or IN lookup
            // on that column can use it.
            QVERIFY2(plan.contains(QString::fromLatin1(index)), qPrintable(plan));
        }
        // The one line written at another time than its sale is listed.
        QCOMPARE(
            db->select(QStringLiteral("SELECT * FROM line_time_exceptions")),
            (QList<QVariantMap>{
                {{QStringLiteral("kind"), QStringLiteral("sale_item")},
                 {QStringLiteral("line_id"), QStringLiteral("l2")},
                 {QStringLiteral("parent_id"), QStringLiteral("s1")},
                 {QStringLiteral("parent_created_at"), QStringLiteral("2026-01-02T09:00:00.000Z")},
                 {QStringLiteral("line_created_at"), QStringLiteral("2026-01-02 09:00:00")}}}));
        QCOMPARE(db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }

    void missingVersionTableCountsAsZero() {
        auto db = Database::openEmpty();
        // With no schema_version table, schemaVersion reports 0 rather than failing.
        QCOMPARE(db->schemaVersion(), 0);
        db->run(QStringLiteral("CREATE TABLE schema_version (version INTEGER PRIMARY KEY)"));
        // An existing but empty schema_version table also reads as 0.
        QCOMPARE(db->schemaVersion(), 0);
    }

    void getMigrationsConcatenatesHigherVersions() {
        // getMigrations(n) returns the statements of every version above n, concatenated in
        // ascending order. Version 14 is the last entry, so nothing lies above it, and a number
        // past the end gives an empty list too.
        QCOMPARE(getMigrations(14), QStringList());
        QCOMPARE(getMigrations(15), QStringList());
        QCOMPARE(getMigrations(13), migrations().value(14));
        QCOMPARE(getMigrations(7), migrations().value(8) + migrations().value(9) +
                                       migrations().value(10) + migrations().value(11) +
                                       migrations().value(12) + migrations().value(13) +
                                       migrations().value(14));
        // Starting from 0 begins with version 1's first statement.
        QCOMPARE(getMigrations(0).first(), migrations().value(1).first());
    }

    void aFailedVersionLeavesTheDatabaseAsItWas() {
        auto db = databaseAtVersion(10);
        // users already has the column, so version 11 fails on its second statement.
        db->run(QStringLiteral("ALTER TABLE users ADD COLUMN whatsapp_number TEXT"));
        // Only a DbError satisfies the check; another exception type or no exception fails the
        // test.
        QVERIFY_THROWS_EXCEPTION(DbError, runMigrations(*db, 10));
        // The version is not advanced past the one that failed.
        QCOMPARE(db->schemaVersion(), 10);
        // Version 11's first statement adds whatsapp_number to customers. Its absence after the
        // failure shows that a version's statements are undone together when any one of them
        // fails.
        QVERIFY(!columnsOf(*db, QStringLiteral("customers"))
                     .contains(QStringLiteral("whatsapp_number")));
    }

    void constraintsAreEnforcedButReferencesAreNot() {
        auto db = Database::openEmpty();
        runMigrations(*db, 0);
        // Each insert breaks a rule of the schema: a second device_identity id, a role value
        // outside the accepted set, and a payment method outside the accepted set. Each must raise
        // DbError.
        const char* refused[] = {
            "INSERT INTO device_identity (id, device_uuid) VALUES (2, 'x')",
            "INSERT INTO users (id, email, password_hash, full_name, role) VALUES "
            "('u9', 'b@x', 'h', 'B', 'manager')",
            "INSERT INTO sales (id, transaction_id, payment_method) VALUES ('s', 't', 'cheque')",
        };
        for (const char* sql : refused) {
            QVERIFY_THROWS_EXCEPTION(DbError, db->run(QString::fromLatin1(sql)));
        }
        // The same users insert with role admin is accepted, so the earlier refusal came from the
        // role value.
        db->run(QStringLiteral("INSERT INTO users (id, email, password_hash, full_name, role) "
                               "VALUES ('u1', 'a@x', 'h', 'A', 'admin')"));
        // This insert reuses u1's email; the test only requires that it raises DbError.
        QVERIFY_THROWS_EXCEPTION(
            DbError, db->run(QStringLiteral("INSERT INTO users (id, email, password_hash, "
                                            "full_name, role) VALUES ('u2', 'a@x', 'h', 'A', "
                                            "'technicien')")));
        // Only id and name are given, so every other products column must allow NULL or have a
        // default.
        db->run(QStringLiteral("INSERT INTO products (id, name) VALUES ('p1', 'a'), ('p2', 'b')"));
        db->run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name) VALUES "
                               "('r1', 'REP-1', 'C')"));
        db->run(QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_type) "
                               "VALUES ('d1', 'r1', 'B', 'tablet')"));
        // The device row outlives its repair, so deleting a parent neither checks nor cascades to
        // rows that name it.
        db->run(QStringLiteral("DELETE FROM repairs WHERE id = 'r1'"));
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM repair_devices")).toInt(), 1);
    }

    void columnAdditionsAreNotGuarded() {
        auto db = Database::openEmpty();
        runMigrations(*db, 0);
        // Version 11 is replayed by hand on a fully migrated database, outside runMigrations.
        try {
            for (const QString& statement : migrations().value(11)) {
                db->run(statement);
            }
            // Reached only if every statement succeeded, which would mean the column additions
            // check for existing columns.
            QFAIL("version 11 ran twice");
        } catch (const DbError& e) {
            // The error text must name a duplicate column, so the ADD COLUMN statements have no
            // existence check. Migrations must therefore start from the recorded version, never
            // from an earlier one.
            QVERIFY(e.message().contains(QStringLiteral("duplicate column")));
        }
    }
};

// Builds a main that creates a non-GUI application and runs every slot. The moc include is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMigrations)
#include "tst_migrations.moc"
