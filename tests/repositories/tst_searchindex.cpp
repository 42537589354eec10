/*
 * Checks the full-text search index against a plain row-by-row rule on a small shop fixture.
 * expectedRows applies the rule in C++, and foundRows runs the SQL condition from
 * SearchIndex::contains, either with an index or with nullptr for the scan. Each test builds the
 * index in small steps with buildAll, then requires identical ordered rowid lists. The tests cover
 * tricky query texts, transaction numbers that share a long prefix, writes made around a partial
 * build, and database import, which must reject images carrying triggers or virtual tables and
 * must rebuild the index.
 */
#include "RepositoryFixture.h"

#include "db/Migrations.h"
#include "db/repositories/CustomerRepository.h"
#include "db/SearchIndex.h"
#include "db/SqlValue.h"
#include "utils/TextFold.h"

#include <QFile>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;
using db::SearchIndex;
using db::SearchTable;

namespace {

// Maps each SearchTable to the SQL table that both helpers query. The empty string is only reached
// for a value outside the five cases.
const char* tableName(SearchTable table) {
    switch (table) {
    case SearchTable::Customers:
        return "customers";
    case SearchTable::Repairs:
        return "repairs";
    case SearchTable::RepairDevices:
        return "repair_devices";
    case SearchTable::Products:
        return "products";
    case SearchTable::Sales:
        return "sales";
    }
    return "";
}

// Lets each test walk every indexed table in one loop.
constexpr SearchTable AllTables[] = {SearchTable::Customers, SearchTable::Repairs,
                                     SearchTable::RepairDevices, SearchTable::Products,
                                     SearchTable::Sales};

// The rule itself, row by row in C++: any searched column, folded, contains the folded text.
QList<qint64> expectedRows(db::Database& db, SearchTable table, const QString& query) {
    // The needle is folded the same way as each column value, so case and accent differences are
    // removed on both sides before contains() runs.
    const QString needle = foldText(query);
    QList<qint64> rows;
    for (const QVariantMap& row :
         db.select(QStringLiteral("SELECT rowid AS r, * FROM ") + QLatin1String(tableName(table)) +
                   QStringLiteral(" ORDER BY rowid"))) {
        // Only the index's own column list is checked, so text in other columns never makes a row
        // expected. The break below adds each row at most once, even when several columns match.
        for (const QString& column : SearchIndex::columns(table)) {
            const QVariant value = row.value(column);
            if (!value.isNull() && foldText(value.toString()).contains(needle)) {
                rows.append(row.value(QStringLiteral("r")).toLongLong());
                break;
            }
        }
    }
    return rows;
}

// Passing nullptr as index still yields a condition, the unindexed scan, which the tests compare
// against the same rule as the indexed form.
QList<qint64> foundRows(db::Database& db, const SearchIndex* index, SearchTable table,
                        const QString& query) {
    const db::SearchCondition match =
        SearchIndex::contains(db, index, table, QStringLiteral("t"), query);
    QList<qint64> rows;
    for (const QVariantMap& row : db.select(
             QStringLiteral("SELECT t.rowid AS r FROM ") + QLatin1String(tableName(table)) +
                 QStringLiteral(" AS t WHERE ") + match.sql + QStringLiteral(" ORDER BY t.rowid"),
             match.params)) {
        rows.append(row.value(QStringLiteral("r")).toLongLong());
    }
    return rows;
}

// Takes QVariant columns so callers can pass db::sqlNull() for columns left empty.
void addCustomer(db::Database& db, const QString& id, const QVariant& name, const QVariant& phone,
                 const QVariant& email, const QVariant& whatsapp) {
    db.run(QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no, email_id, "
                          "whatsapp_number) VALUES (?, ?, ?, ?, ?)"),
           {id, name, phone, email, whatsapp});
}

// A small shop whose texts hold the cases that differ between matching rules.
void fillShop(db::Database& db) {
    const QVariant none = db::sqlNull();
    addCustomer(db, "c1", "Amélie Durand", "+216 98 000 123", "amelie@mail.tn", none);
    addCustomer(db, "c2", "AMEL Ben Ali", "98000123", none, "+216 55 100%");
    addCustomer(db, "c3", "مُحَمَّد الطرابلسي", none, "k_t@x.tn", none);
    addCustomer(db, "c4", "Karim_Trabelsi", "55 333 444", none, none);
    addCustomer(db, "c5", "Zoé \"Quote\" 'Single'", none, none, "aaaa");
    addCustomer(db, "c6", "ÉLODIE Mrad", none, "elodie_m@mail.tn", none);
    const QStringList repairs[] = {{"r1", "REP-260101-0001", "Amélie Durand", "+216 98 000 123"},
                                   {"r2", "REP-260102-0002", "مُحَمَّد", "55 100%"},
                                   {"r3", "rep-260103-0003", "Karim_T", QString()}};
    for (const QStringList& r : repairs) {
        db.run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, "
                              "contact_number) VALUES (?, ?, ?, ?)"),
               {r[0], r[1], r[2], r[3].isNull() ? db::sqlNull() : QVariant(r[3])});
    }
    db.run(QStringLiteral(
        "INSERT INTO repair_devices (id, repair_id, brand, device_type, device_name, "
        "serial_number) VALUES ('d1', 'r1', 'Samsung', 'phone', 'Galaxy S21', '356938035643809'), "
        "('d2', 'r2', 'Apple', 'phone', 'iPhone 12 Pro', 'F2LX_0%9'), "
        "('d3', 'r3', 'Huawei', 'tablet', 'MatePad', NULL)"));
    db.run(QStringLiteral("INSERT INTO products (id, sku, name, description, price) VALUES "
                          "('p1', 'SKU-01999', 'Caméra arrière iPhone 12', 'Module 12 MP', 40), "
                          "('p2', 'SKU_02000', 'Écran OLED', NULL, 120), "
                          "('p3', NULL, 'شاشة سامسونج', '100% أصلية', 90)"));
    db.run(QStringLiteral(
        "INSERT INTO sales (id, transaction_id, customer_name, payment_method) VALUES "
        "('s1', 'S-260101-0001', 'Amélie Durand', 'cash'), "
        "('s2', 'S-260101-0002', NULL, 'card'), "
        "('s3', 'S-260102-0003', 'مُحَمَّد', 'cash')"));
}

// QVERIFY returns from buildAll on failure, so a build that keeps reporting more work stops after
// 1000 steps instead of looping forever.
void buildAll(SearchIndex& index, int rows) {
    for (int guard = 0; index.buildStep(rows); ++guard) {
        QVERIFY(guard < 1000);
    }
    QVERIFY(index.isComplete());
}

// Short and long texts, LIKE wildcards, Arabic with and without vowel marks, quotes and an
// SQL-looking string. The index must treat each of them as literal text, exactly as the rule does.
const QStringList Queries = {
    "am",       "AM",           "é",       "amel",      "AMÉL", "amelie",   "Élodie", "98 000",
    "98000",    "100%",         "0%",      "%",         "_",    "k_t",      "m_r",    "_0%",
    "محمد",     "مُحَمَّد",         "مـحـمـد", "الطرابلسي", "aaa",  "aaaa",     "aaaaa",  "\"quote\"",
    "'single'", "\" OR 1=1 --", "sku-019", "rep-2601",  "f2lx", "galaxy s", "356938", "iphone 12",
    "e@m",      "zzqx",         "   "};

} // namespace

class TestSearchIndex : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each test gets a fresh migrated database and a new, unbuilt index over the same fill.
    void init() {
        m_db = db::Database::openEmpty();
        db::runMigrations(*m_db, 0);
        fillShop(*m_db);
        m_index = std::make_unique<SearchIndex>(*m_db);
    }
    // The index is released before the database it was built on.
    void cleanup() {
        m_index.reset();
        m_db.reset();
    }

    // The indexed search, the scan and the rule itself agree on every table, for short texts,
    // typed `%` and `_`, accents, Arabic vowel marks, case and quotes.
    void indexedSearchGivesTheRuleRows_data() {
        QTest::addColumn<QString>("query");
        for (const QString& query : Queries) {
            QTest::newRow(qPrintable(query)) << query;
        }
    }
    void indexedSearchGivesTheRuleRows() {
        QFETCH(QString, query);
        // Two rows per step forces several steps, so the build's resumption between batches is
        // exercised.
        buildAll(*m_index, 2);
        for (const SearchTable table : AllTables) {
            const QList<qint64> expected = expectedRows(*m_db, table, query);
            QCOMPARE(foundRows(*m_db, nullptr, table, query), expected);
            QCOMPARE(foundRows(*m_db, m_index.get(), table, query), expected);
            // Three characters or more are the index's to answer.
            QCOMPARE(m_index->candidates(table, query).has_value(), query.toUcs4().size() >= 3);
        }
    }

    // Transaction numbers all start alike, so most of a number's sequences are in nearly every
    // row: the index narrows by the rare ones alone, with the rows the rule gives.
    void sharedPrefixesGiveTheRuleRows() {
        // Zero-padding to seven digits gives ids such as i = 7 → "TXN-20261201-0000007". Odd i
        // carry the name "Salma" and even i carry NULL.
        for (int i = 0; i < 1500; ++i) {
            m_db->run(QStringLiteral("INSERT INTO sales (id, transaction_id, customer_name, "
                                     "payment_method) VALUES (?, ?, ?, 'cash')"),
                      {QStringLiteral("t%1").arg(i),
                       QStringLiteral("TXN-20261201-%1").arg(i, 7, 10, QLatin1Char('0')),
                       i % 2 ? QVariant(QStringLiteral("Salma")) : db::sqlNull()});
        }
        // With 400 rows per step, the 1500 added sales plus the shop rows take several steps to
        // index.
        buildAll(*m_index, 400);
        // The queries range from text in every row ("txn-2026") to exactly one row ("-0001499"),
        // no row ("20261201-9999999"), and a plain name on half the rows.
        for (const QString& query :
             {QStringLiteral("txn-2026"), QStringLiteral("20261201-0001234"),
              QStringLiteral("1201-00012"), QStringLiteral("-0001499"),
              QStringLiteral("TXN-20261201-0000007"), QStringLiteral("20261201-9999999"),
              QStringLiteral("salma"), QStringLiteral("00014")}) {
            const QList<qint64> expected = expectedRows(*m_db, SearchTable::Sales, query);
            QCOMPARE(foundRows(*m_db, m_index.get(), SearchTable::Sales, query), expected);
            QCOMPARE(foundRows(*m_db, nullptr, SearchTable::Sales, query), expected);
        }
    }

    // Writes before, during and after the build, and writes undone, all reach the index.
    void writesKeepTheIndexCurrent() {
        // The first step returning true means the build is unfinished, so the writes below land
        // while Customers is only partly indexed.
        QVERIFY(m_index->buildStep(2)); // two customers in: the rest is still to come
        QVERIFY(!m_index->isReady(SearchTable::Customers));
        m_db->run(QStringLiteral("UPDATE customers SET customer_name = 'Amélia Nouvelle' "
                                 "WHERE id = 'c1'"));
        m_db->run(QStringLiteral("UPDATE customers SET email_id = 'zoe@new.tn' WHERE id = 'c5'"));
        m_db->run(QStringLiteral("DELETE FROM customers WHERE id IN ('c2', 'c4')"));
        addCustomer(*m_db, "c7", "Nouveau Client", "71 000 000", db::sqlNull(), db::sqlNull());
        // After the build completes, both the rows indexed before the writes and the rows written
        // during the build must reflect their current text.
        buildAll(*m_index, 2);

        addCustomer(*m_db, "c8", "Amélie Seconde", db::sqlNull(), db::sqlNull(), db::sqlNull());
        m_db->run(QStringLiteral("UPDATE customers SET mobile_no = '98 000 555' WHERE id = 'c3'"));
        // The comparison only looks at searched columns, so an update touching other columns must
        // leave search results unchanged.
        m_db->run(QStringLiteral("UPDATE customers SET notes = 'unsearched' WHERE id = 'c6'"));
        m_db->run(QStringLiteral("DELETE FROM customers WHERE id = 'c7'"));
        // INSERT OR REPLACE deletes the existing p1 row and inserts a new one, so the old name and
        // sku must vanish from results and description becomes NULL.
        m_db->run(QStringLiteral("INSERT OR REPLACE INTO products (id, sku, name, price) "
                                 "VALUES ('p1', 'SKU-03000', 'Batterie Amélie', 10)"));
        m_db->run(QStringLiteral("UPDATE repair_devices SET serial_number = '990000862471854' "
                                 "WHERE id = 'd3'"));
        m_db->run(QStringLiteral("DELETE FROM sales WHERE id = 's1'"));
        // The rollback must undo both the c9 insert and the c8 delete in the index as well as in
        // the table.
        m_db->run(QStringLiteral("BEGIN"));
        addCustomer(*m_db, "c9", "Annulé Amélie", db::sqlNull(), db::sqlNull(), db::sqlNull());
        m_db->run(QStringLiteral("DELETE FROM customers WHERE id = 'c8'"));
        m_db->run(QStringLiteral("ROLLBACK"));

        const QStringList queries =
            Queries + QStringList{"amélia", "nouveau", "zoe@new", "71 000", "batterie",
                                  "sku-03", "990000",  "annulé",  "seconde"};
        for (const QString& query : queries) {
            for (const SearchTable table : AllTables) {
                QCOMPARE(foundRows(*m_db, m_index.get(), table, query),
                         expectedRows(*m_db, table, query));
            }
        }
        // Exactly one "seconde" row shows c8 survived the rolled-back delete and was not indexed
        // twice.
        QCOMPARE(foundRows(*m_db, m_index.get(), SearchTable::Customers, "seconde").size(), 1);
    }

    // The index never enters the stored image or a backup; an import refuses files carrying
    // triggers or virtual tables, and a good one is searched through an index built afresh.
    void importStaysStrictAndIndexIsRebuilt() {
        RepositoryFixture fixture;
        fillShop(fixture.db());
        // QTRY_VERIFY polls while background indexing finishes, because the fixture's database
        // indexes on its own schedule.
        QTRY_VERIFY(fixture.database.isSearchIndexed());
        const QByteArray image = fixture.database.exportDatabase();
        const auto stored = db::Database::openImage(image);
        // The exported image is checked for any FTS5 table, index data table, trigger or view. It
        // must contain none of them.
        QCOMPARE(stored
                     ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE sql LIKE "
                                             "'%fts5%' OR name LIKE '%idx_%data%' OR type IN "
                                             "('trigger', 'view')"))
                     .toLongLong(),
                 0);

        const QString good = QDir(fixture.root).filePath(QStringLiteral("good.db"));
        QFile file(good);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        // An unmodified export must pass the import check, so the rejections below come only from
        // the added SQL.
        KVERIFY_OK(fixture.database.checkImport(good));

        // Opens a copy of the good image, applies one extra statement, writes it under the fixture
        // root and returns the path. qFatal ends the run if the file cannot be written.
        const auto hostile = [&](const QString& name, const QString& sql) {
            const auto copy = db::Database::openImage(image);
            copy->run(sql);
            const QString path = QDir(fixture.root).filePath(name);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly)) {
                qFatal("cannot write %s", qPrintable(path));
            }
            out.write(copy->exportImage());
            return path;
        };
        // The second argument is the text the failure is expected to carry.
        KVERIFY_FAILS(fixture.database.checkImport(hostile(
                          "index.db", "CREATE VIRTUAL TABLE customers_idx USING fts5(body)")),
                      "virtual tables");
        KVERIFY_FAILS(fixture.database.checkImport(
                          hostile("trigger.db", "CREATE TRIGGER t AFTER INSERT ON customers BEGIN "
                                                "DELETE FROM repairs; END")),
                      "triggers");

        KVERIFY_OK(fixture.database.importDatabase(good));
        // The import replaces the data, so the test waits until indexing has run again before
        // searching.
        QTRY_VERIFY(fixture.database.isSearchIndexed());
        CustomerRepository customers(fixture.database);
        QVERIFY(customers.isIndexedSearch(QStringLiteral("amélie")));
        // "AMELIE" finds "Amélie" because both sides are folded.
        QCOMPARE(customers.search(QStringLiteral("AMELIE")).size(), 1);
        addCustomer(fixture.db(), "c10", "Amélie Importée", db::sqlNull(), db::sqlNull(),
                    db::sqlNull());
        // The count rising from 1 to 2 shows that writes after the import reach the rebuilt index.
        QCOMPARE(customers.search(QStringLiteral("amelie")).size(), 2);
    }

private:
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SearchIndex> m_index;
};

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
