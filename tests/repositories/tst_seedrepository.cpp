/*
 * Tests the catalogue seeding: which rows seedAll adds, what it skips, and how it fails. seeded
 * runs a seeding to completion and returns the per-table counts of rows added, and a second run
 * must add nothing. A separate reopen reads the seeded data back from disk through a new
 * LocalDatabase on the same store root. A trigger that aborts mid-run shows that the failing step
 * keeps none of its rows and that later steps do not run.
 */
#include "RepositoryFixture.h"

#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/SeedRepository.h"

#include <QStandardPaths>

// Registers SeedCounts so it can be used as a QTest data column.
Q_DECLARE_METATYPE(kelvaro::SeedCounts)

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// Waits for the asynchronous seeding through settle and aborts the whole test run on failure, so
// callers only ever see counts.
SeedCounts seeded(db::LocalDatabase& database) {
    auto run = SeedRepository(database).seedAll();
    const auto failure = settle(run);
    if (failure) {
        qFatal("seeding failed: %s", qPrintable(*failure));
    }
    return run.result();
}

// The six counts follow the table order read back in seedsTheWholeCatalogueOnceAndDurably: brands,
// models, defect categories, defects, product categories, products.
const SeedCounts Everything{26, 204, 9, 56, 18, 88};

} // namespace

class TestSeedRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<RepositoryFixture> m_db;

    // Runs a scalar query on the fixture and reads it as a count.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return m_db->scalar(sql, params).toLongLong();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each test starts from a fresh fixture, so seeding always begins on an empty catalogue unless
    // the test inserts rows itself.
    void init() { m_db = std::make_unique<RepositoryFixture>(); }
    void cleanup() { m_db.reset(); }

    void seedsTheWholeCatalogueOnceAndDurably() {
        QCOMPARE(seeded(m_db->database), Everything);
        // A second run over the seeded shop finds everything present and adds zero rows in every
        // table.
        QCOMPARE(seeded(m_db->database), SeedCounts{});

        // What reached the disk, read back by a second program run.
        QVERIFY(m_db->database.waitForPendingSaves());
        SettingsStore settings(m_db->dir.filePath(QStringLiteral("other-settings.json")));
        db::LocalDatabase reopened(&settings, m_db->database.storeRoot());
        KVERIFY_OK(reopened.initDatabase());
        db::Database& db = reopened.getDatabase();
        for (const auto& [table, expected] :
             QList<std::pair<QString, int>>{{"device_brands", 26},
                                            {"device_models", 204},
                                            {"defect_categories", 9},
                                            {"defects", 56},
                                            {"product_categories", 18},
                                            {"products", 88}}) {
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), expected);
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(stock) FROM products")).toInt(), 2033);
        // Every seeded cost price lies between 16% and 75% of the selling price.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE cost_price > "
                                          "price * 0.75 OR cost_price < price * 0.16"))
                     .toInt(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM device_models m JOIN "
                                          "device_brands b ON b.id = m.brand_id WHERE b.name = "
                                          "'Apple'"))
                     .toInt(),
                 51);
    }

    void seedRecordsCarryTheirExactTexts() {
        seeded(m_db->database);
        const auto models =
            DeviceModelRepository(m_db->database).search(QStringLiteral("iPad Pro 12.9\" (2024)"));
        QCOMPARE(models.size(), 1);
        QCOMPARE(models.first().brandName, QStringLiteral("Apple"));
        QCOMPARE(models.first().deviceType, QStringLiteral("tablet"));

        const auto glass =
            ProductRepository(m_db->database).findBySku(QStringLiteral("VTR-UNIV-65"));
        QVERIFY(glass);
        QCOMPARE(glass->name, QStringLiteral("Verre trempé universel 6.5\""));
        QCOMPARE(glass->price, 8.0);
        QCOMPARE(glass->costPrice, 2.0);
        QCOMPARE(glass->stock, 100);
        QCOMPARE(glass->minStock, 0);
        QVERIFY(!glass->isService);
        QCOMPARE(glass->categoryName, QStringLiteral("Protection Écran"));

        const auto defects =
            DefectRepository(m_db->database).search(QStringLiteral("Désoxydation"));
        QCOMPARE(defects.size(), 1);
        QCOMPARE(defects.first().categoryName, QStringLiteral("Eau & Oxydation"));
        QCOMPARE(defects.first().defaultPrice, 150.0);
        QCOMPARE(defects.first().estimatedTime, 240);
        QCOMPARE(defects.first().description, QStringLiteral("Nettoyage approfondi CM"));
    }

    // What the shop already has decides what the seed skips.
    void skipsWhatTheShopAlreadyHas_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<SeedCounts>("expected");
        // With brand "apple" present in lower case, Apple is skipped along with its models: 26 − 1
        // = 25 brands and 204 − 51 = 153 models.
        QTest::newRow("brand in other case: no Apple, none of its models")
            << "INSERT INTO device_brands (id, name) VALUES ('b1', 'apple')"
            << SeedCounts{25, 153, 9, 56, 18, 88};
        // An existing brand blocks only its own seed brand. The model name under another brand
        // does not stop the seed's model.
        QTest::newRow("a seed model under another brand is still added")
            << "INSERT INTO device_brands (id, name) VALUES ('b1', 'Samsung'); "
               "INSERT INTO device_models (id, brand_id, name, device_type) VALUES "
               "('m1', 'b1', 'iPhone 15', 'smartphone')"
            << SeedCounts{25, 204, 9, 56, 18, 88};
        // The existing category blocks its seed category (9 → 8), but its inactive defect does not
        // block the seed defect of the same name, so defects stay at 56.
        QTest::newRow("an inactive defect does not count")
            << "INSERT INTO defect_categories (id, name) VALUES ('c1', 'Batterie & Charge'); "
               "INSERT INTO defects (id, name, category_id, is_active) VALUES "
               "('d1', 'Calibration batterie', 'c1', 0)"
            << SeedCounts{26, 204, 8, 56, 18, 88};
        QTest::newRow("an active defect of the same name does")
            << "INSERT INTO defects (id, name, is_active) VALUES ('d1', 'Calibration batterie', 1)"
            << SeedCounts{26, 204, 9, 55, 18, 88};
        // An existing SKU blocks its seed product even when that product is inactive: 88 → 87.
        QTest::newRow("a shop product holding a seed SKU")
            << "INSERT INTO products (id, sku, name, price, is_active) VALUES "
               "('p1', 'BAT-I11', 'Ma batterie', 10, 0)"
            << SeedCounts{26, 204, 9, 56, 18, 87};
    }
    void skipsWhatTheShopAlreadyHas() {
        QFETCH(QString, existing);
        QFETCH(SeedCounts, expected);
        // The existing rows may be several statements in one string.
        m_db->db().run(existing);
        QCOMPARE(seeded(m_db->database), expected);
        QCOMPARE(seeded(m_db->database), SeedCounts{});
    }

    void aFailingStepLeavesNothingOfItselfAndStopsTheRun() {
        // The trigger aborts once ten defects exist, partway through the defects step.
        m_db->db().run(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON defects WHEN (SELECT COUNT(*) FROM defects) "
            ">= 10 BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        KVERIFY_FAILS(SeedRepository(m_db->database).seedAll(), "disk full");
        // The categories step ran before the failure and keeps its 9 rows. The defects step keeps
        // none of its rows, even the first ten, and the products step never starts.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM defect_categories")), 9);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM defects")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM products")), 0);

        m_db->db().run(QStringLiteral("DROP TRIGGER refuse"));
        // With the trigger gone, only the steps that did not finish run again, and the brands,
        // models and defect categories already present add nothing.
        QCOMPARE(seeded(m_db->database), (SeedCounts{0, 0, 0, 56, 18, 88}));
    }
};

QTEST_GUILESS_MAIN(TestSeedRepository)
#include "tst_seedrepository.moc"
