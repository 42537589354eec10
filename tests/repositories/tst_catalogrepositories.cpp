/*
 * Exercises the catalog repositories (device brands and models, products, product and defect
 * categories, and defects) against a fresh database for each test slot. Every slot builds
 * repositories over the fixture's database and drives writes through QFuture results. It then
 * checks the returned record or error message and the resulting table row counts. The init and
 * cleanup pair recreates the fixture around every slot, so no test sees another's rows. Helpers in
 * the anonymous namespace turn futures into values, build product input and collect names in the
 * order returned.
 */
#include "RepositoryFixture.h"

#include "db/repositories/CategoryRepository.h"
#include "db/repositories/DefectCategoryRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "records/DeviceType.h"
#include "records/ProductImage.h"

#include <QStandardPaths>

// Declared before the first use: a later declaration is a specialization after instantiation.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(kelvaro::CreateProductData)

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// Waits for a write through settle, which yields an error message on failure. Any failure aborts
// the whole run with qFatal, so callers can use the value directly. Use it only for writes that
// are expected to succeed.
template <typename T>
T resultOf(QFuture<T> future) {
    const auto failure = settle(future);
    if (failure) {
        qFatal("write failed: %s", qPrintable(*failure));
    }
    return future.result();
}

// Sets only name, price and SKU; every other field keeps the CreateProductData defaults, which the
// bad-input rows then override one at a time.
CreateProductData productData(const QString& name, double price,
                              const std::optional<QString>& sku = {}) {
    CreateProductData data;
    data.name = name;
    data.price = price;
    data.sku = sku;
    return data;
}

// Collects the name of every record in the order given, so comparisons against a list also check
// the repository's ordering.
QStringList names(const auto& records) {
    QStringList list;
    for (const auto& record : records) {
        list.append(record.name);
    }
    return list;
}

} // namespace

class TestCatalogRepositories : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test-specific locations, so the run leaves the user's
    // real application directories alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A new fixture per slot gives each test an empty database; cleanup destroys it before the
    // next init.
    void init() { m_db = std::make_unique<RepositoryFixture>(); }
    void cleanup() { m_db.reset(); }

    // Display labels map to the short stored form ("Gaming Console" gives "console") and matching
    // ignores case. An absent type becomes the empty string, and an already stored value passes
    // through unchanged.
    void normalizeDeviceTypeSpeaksTheLocalVocabulary_data() {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << std::optional<QString>() << "";
        QTest::newRow("label") << std::optional<QString>("Smartphone") << "smartphone";
        QTest::newRow("console label") << std::optional<QString>("Gaming Console") << "console";
        QTest::newRow("console lower") << std::optional<QString>("gaming console") << "console";
        QTest::newRow("already local") << std::optional<QString>("tablet") << "tablet";
    }
    void normalizeDeviceTypeSpeaksTheLocalVocabulary() {
        QFETCH(std::optional<QString>, type);
        QFETCH(QString, expected);
        QCOMPARE(normalizeDeviceType(type), expected);
    }

    void brandNamesAreUniqueExactlyAndFoundIgnoringCase() {
        DeviceBrandRepository brands(m_db->database);
        const DeviceBrand apple = resultOf(brands.create(QStringLiteral("Apple")));
        // A second "Apple" is refused by the database's unique constraint, and a blank name is
        // refused with a message, so exactly one row remains.
        QVERIFY(settle(brands.create(QStringLiteral("Apple")))
                    ->contains(QLatin1String("UNIQUE constraint failed")));
        QCOMPARE(settle(brands.create(QStringLiteral(" "))),
                 QStringLiteral("Brand name is required"));
        QCOMPARE(rows("device_brands"), 1);

        // nameExists compares exactly, so "apple" is not found. It can also exclude one id, which
        // lets an edit keep its own name. findByName, by contrast, ignores case.
        QVERIFY(!brands.nameExists(QStringLiteral("apple")));
        QVERIFY(brands.nameExists(QStringLiteral("Apple")));
        QVERIFY(!brands.nameExists(QStringLiteral("Apple"), apple.id));
        QCOMPARE(brands.findByName(QStringLiteral("apple"))->id, apple.id);

        // Because uniqueness is case-sensitive, "apple" is accepted as a second brand, and findAll
        // lists "Apple" before it.
        resultOf(brands.create(QStringLiteral("apple")));
        QCOMPARE(names(brands.findAll()), (QStringList{"Apple", "apple"}));
    }

    void modelsCheckBrandNameAndType() {
        DeviceBrandRepository brands(m_db->database);
        DeviceModelRepository models(m_db->database);
        const DeviceBrand samsung = resultOf(brands.create(QStringLiteral("Samsung")));
        const DeviceBrand apple = resultOf(brands.create(QStringLiteral("Apple")));
        resultOf(
            models.create(samsung.id, QStringLiteral("Galaxy Tab S9"), QStringLiteral("tablet")));
        resultOf(
            models.create(samsung.id, QStringLiteral("Galaxy S24"), QStringLiteral("smartphone")));
        const DeviceModel iphone = resultOf(
            models.create(apple.id, QStringLiteral("iPhone 15"), QStringLiteral("smartphone")));

        // The type must already be in stored form: "Tablet" fails the CHECK constraint. An unknown
        // brand id and an empty model name are refused with their own messages, which leaves only
        // the three valid rows.
        QVERIFY(settle(models.create(apple.id, QStringLiteral("iPad"), QStringLiteral("Tablet")))
                    ->contains(QLatin1String("CHECK constraint failed")));
        QCOMPARE(settle(models.create(QStringLiteral("nope"), QStringLiteral("X"),
                                      QStringLiteral("other"))),
                 QStringLiteral("Brand not found"));
        QCOMPARE(settle(models.create(apple.id, QString(), QStringLiteral("other"))),
                 QStringLiteral("Model name is required"));
        QCOMPARE(rows("device_models"), 3);

        // findAll lists the Apple model first, then "Galaxy S24" before "Galaxy Tab S9". Each
        // model carries its brand's name.
        QCOMPARE(names(models.findAll()),
                 (QStringList{"iPhone 15", "Galaxy S24", "Galaxy Tab S9"}));
        QCOMPARE(models.findAll().first().brandName, QStringLiteral("Apple"));
        QCOMPARE(names(models.findByBrandAndType(samsung.id, QStringLiteral("tablet"))),
                 QStringList{"Galaxy Tab S9"});
        // findByDeviceType returns only brands that own a model of that type. search("sams") finds
        // both Samsung models although neither model name contains it, so the match also covers
        // brand names.
        QCOMPARE(names(brands.findByDeviceType(QStringLiteral("smartphone"))),
                 (QStringList{"Apple", "Samsung"}));
        QCOMPARE(names(models.search(QStringLiteral("sams"))),
                 (QStringList{"Galaxy S24", "Galaxy Tab S9"}));

        // A brand with models is kept, so no model is left without its brand.
        QVERIFY(settle(brands.remove(apple.id)).has_value());
        // The refused removal leaves the brand in place; once its only model is gone, the same
        // removal succeeds.
        QVERIFY(brands.findById(apple.id));
        KVERIFY_OK(models.remove(iphone.id));
        KVERIFY_OK(brands.remove(apple.id));
        QVERIFY(!brands.findById(apple.id));
    }

    void productsWithoutSkuCoexistAndSkusStayUnique() {
        ProductRepository products(m_db->database);
        // A null and an empty SKU both come back unset, so two products without a SKU coexist
        // despite the unique SKU column. Updating both to a null SKU also succeeds.
        const Product a =
            resultOf(products.create(productData(QStringLiteral("Cable"), 10, QString())));
        const Product b =
            resultOf(products.create(productData(QStringLiteral("Case"), 15, QStringLiteral(""))));
        QVERIFY(!a.sku && !b.sku);
        UpdateProductData clearSku;
        clearSku.sku = QString();
        KVERIFY_OK(products.update(a.id, clearSku));
        KVERIFY_OK(products.update(b.id, clearSku));

        resultOf(
            products.create(productData(QStringLiteral("Screen"), 120, QStringLiteral("SCR-1"))));
        // A repeated "SCR-1" hits the unique constraint. skuExists and findBySku match exactly, so
        // "scr-1" is not found.
        QVERIFY(settle(products.create(productData(QStringLiteral("Other screen"), 90,
                                                   QStringLiteral("SCR-1"))))
                    ->contains(QLatin1String("UNIQUE constraint failed")));
        QVERIFY(products.skuExists(QStringLiteral("SCR-1")));
        QVERIFY(!products.skuExists(QStringLiteral("scr-1")));
        QCOMPARE(products.findBySku(QStringLiteral("SCR-1"))->name, QStringLiteral("Screen"));
        // The three rows are the two products without a SKU and the first screen.
        QCOMPARE(rows("products"), 3);
    }

    void badProductInputIsRefusedAndNothingWritten_data() {
        QTest::addColumn<CreateProductData>("data");
        QTest::addColumn<QString>("message");
        // Each row copies a valid base and breaks one field, so the expected message pins down
        // which check fires. NaN is refused like a negative price. A picture must be a base64 data
        // address: a file address and invalid base64 get the same message.
        CreateProductData base = productData(QStringLiteral("Battery"), 40);
        CreateProductData d = base;
        d.name = QStringLiteral("  ");
        QTest::newRow("blank name") << d << "Product name is required";
        d = base;
        d.price = -1;
        QTest::newRow("negative price") << d << "Price must be a number of 0 or more";
        d = base;
        d.price = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("price not a number") << d << "Price must be a number of 0 or more";
        d = base;
        d.costPrice = -0.5;
        QTest::newRow("negative cost") << d << "Cost price must be a number of 0 or more";
        d = base;
        d.stock = -3;
        QTest::newRow("negative stock") << d << "Stock must be a number of 0 or more";
        d = base;
        d.minStock = -1;
        QTest::newRow("negative minimum") << d << "Minimum stock must be a number of 0 or more";
        d = base;
        d.image = QStringLiteral("file:///etc/passwd");
        QTest::newRow("picture not a data address") << d << "The product picture must be an image";
        d = base;
        d.image = QStringLiteral("data:image/png;base64,@@@");
        QTest::newRow("picture not base64") << d << "The product picture must be an image";
    }
    // Each row is tried twice. As a create on an empty table, it must write nothing. As an update
    // carrying the same fields onto a valid product, it must leave the stored product equal to
    // what create returned.
    void badProductInputIsRefusedAndNothingWritten() {
        QFETCH(CreateProductData, data);
        QFETCH(QString, message);
        ProductRepository products(m_db->database);
        QCOMPARE(settle(products.create(data)), message);
        QCOMPARE(rows("products"), 0);

        const Product kept = resultOf(products.create(productData(QStringLiteral("Kept"), 5)));
        UpdateProductData update;
        update.name = data.name;
        update.price = data.price;
        update.costPrice = data.costPrice;
        update.stock = data.stock;
        update.minStock = data.minStock;
        update.image = data.image;
        QCOMPARE(settle(products.update(kept.id, update)), message);
        QCOMPARE(*products.findById(kept.id), kept);
    }

    void stockMovesAndLowStock() {
        ProductRepository products(m_db->database);
        CreateProductData glass = productData(QStringLiteral("Glass"), 8);
        glass.stock = 2;
        const Product g = resultOf(products.create(glass));
        CreateProductData cable = productData(QStringLiteral("Cable"), 10);
        cable.stock = 5;
        cable.minStock = 1;
        resultOf(products.create(cable));
        CreateProductData repair = productData(QStringLiteral("Diagnostic"), 20);
        repair.isService = true;
        resultOf(products.create(repair));

        // updateStock adds a delta with no lower bound: 2 plus -3 stores -1. Only Glass is
        // reported as low; Cable (5 against a minimum of 1) and the service item are not.
        KVERIFY_OK(products.updateStock(g.id, -3));
        QCOMPARE(products.findById(g.id)->stock, -1);
        QCOMPARE(settle(products.updateStock(QStringLiteral("missing"), 1)),
                 QStringLiteral("Product not found"));
        QCOMPARE(names(products.getLowStock()), QStringList{"Glass"});

        // The oversold product can still be edited with its stock as it stands.
        UpdateProductData edit;
        edit.name = QStringLiteral("Tempered glass");
        edit.stock = -1;
        KVERIFY_OK(products.update(g.id, edit));
        QCOMPARE(products.findById(g.id)->name, QStringLiteral("Tempered glass"));
        // A stock of -2 is refused and the stored -1 stays. So update accepts a negative stock
        // only when it equals the current value.
        edit.stock = -2;
        QVERIFY(settle(products.update(g.id, edit)).has_value());
        QCOMPARE(products.findById(g.id)->stock, -1);
    }

    void picturesAreKeptAsDataAddresses() {
        ProductRepository products(m_db->database);
        const QByteArray png("\x89PNG\r\n\x1a\n-bytes", 14);
        CreateProductData data = productData(QStringLiteral("Charger"), 30);
        // The bytes are wrapped as a data address on create and must decode back unchanged from
        // findById.
        data.image = imageDataUrl(png, QStringLiteral("image/png"));
        const Product p = resultOf(products.create(data));
        QCOMPARE(imageDataUrlBytes(*products.findById(p.id)->image), png);
        // With Pictures::Omitted, findAll leaves image unset while the other fields still load.
        const QList<Product> light = products.findAll(false, ProductRepository::Pictures::Omitted);
        QCOMPARE(light.size(), 1);
        QVERIFY(!light.first().image);
        QCOMPARE(light.first().name, QStringLiteral("Charger"));

        UpdateProductData clear;
        // A null string for image in an update clears the stored picture.
        clear.image = QString();
        KVERIFY_OK(products.update(p.id, clear));
        QVERIFY(!products.findById(p.id)->image);
    }

    void deletedCategoriesLeaveTheirRowsWithoutCategory() {
        CategoryRepository categories(m_db->database);
        ProductRepository products(m_db->database);
        DefectCategoryRepository defectCategories(m_db->database);
        DefectRepository defects(m_db->database);

        const ProductCategory parts =
            resultOf(categories.create(QStringLiteral("Parts"), QString()));
        // An empty description is stored as unset.
        QVERIFY(!parts.description);
        CreateProductData screen = productData(QStringLiteral("Screen"), 100);
        screen.categoryId = parts.id;
        const Product p = resultOf(products.create(screen));
        // Created records carry the joined category name, here and for the defect below.
        QCOMPARE(p.categoryName, QStringLiteral("Parts"));

        const DefectCategory display = resultOf(defectCategories.create(QStringLiteral("Display")));
        CreateDefectData broken;
        broken.name = QStringLiteral("Broken screen");
        broken.categoryId = display.id;
        const Defect d = resultOf(defects.create(broken));
        QCOMPARE(d.categoryName, QStringLiteral("Display"));

        // Removing a category succeeds while records still reference it. Those records then have
        // neither a category id nor a name, and the product still appears in findAll.
        KVERIFY_OK(categories.remove(parts.id));
        KVERIFY_OK(defectCategories.remove(display.id));
        const Product orphanProduct = *products.findById(p.id);
        QVERIFY(!orphanProduct.categoryId && !orphanProduct.categoryName);
        const Defect orphanDefect = *defects.findById(d.id);
        QVERIFY(!orphanDefect.categoryId && !orphanDefect.categoryName);
        QCOMPARE(names(products.findAll()), QStringList{"Screen"});
    }

    void defectsStoreNoEstimateForZeroAndRefuseBadInput() {
        DefectRepository defects(m_db->database);
        CreateDefectData battery;
        battery.name = QStringLiteral("Battery change");
        battery.description = QStringLiteral("");
        battery.estimatedTime = 0;
        // A zero estimated time and an empty description are both stored as unset, and a default
        // price that was never set comes back as 0.
        const Defect b = resultOf(defects.create(battery));
        QVERIFY(!b.estimatedTime && !b.description);
        QCOMPARE(b.defaultPrice, 0.0);

        CreateDefectData bad;
        bad.name = QStringLiteral("Water damage");
        bad.defaultPrice = -10;
        QCOMPARE(settle(defects.create(bad)),
                 QStringLiteral("Price must be a number of 0 or more"));
        bad.defaultPrice = 50;
        bad.estimatedTime = -5;
        // With the price now valid, -5 gets the estimated-time message; neither refused create
        // writes a row.
        QCOMPARE(settle(defects.create(bad)),
                 QStringLiteral("Estimated time must be a number of 0 or more"));
        QCOMPARE(rows("defects"), 1);

        UpdateDefectData deactivate;
        deactivate.isActive = false;
        deactivate.estimatedTime = 45;
        // The update future yields the updated record. Once inactive, the defect drops out of
        // findAll and search, while findAll(true) still lists it.
        auto updated = defects.update(b.id, deactivate);
        KVERIFY_OK(updated);
        QCOMPARE(updated.result()->estimatedTime, 45);
        QVERIFY(defects.findAll().isEmpty());
        QCOMPARE(defects.findAll(true).size(), 1);
        QVERIFY(defects.search(QStringLiteral("battery")).isEmpty());
    }

private:
    // Counts a table's rows through the fixture; the table name is joined into the SQL text as
    // given.
    qint64 rows(const char* table) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toLongLong();
    }

    // Owned per slot; empty between cleanup and the next init.
    std::unique_ptr<RepositoryFixture> m_db;
};

// Runs the slots under a core application with no GUI.
QTEST_GUILESS_MAIN(TestCatalogRepositories)
#include "tst_catalogrepositories.moc"
