/*
 * Tests the catalog merge helpers that combine remote JSON records with local records into one
 * sorted list. Brands, devices, defects and items each go through a catalog::merge function that
 * takes the remote QJsonArray first and the local records second and returns a QJsonArray. The
 * checks read single fields back through column(). The French default locale is set once, so
 * sorting follows locale collation, where accented and differently cased names fall in among the
 * others rather than after them.
 */
#include "hooks/CatalogLists.h"
#include "records/Defect.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"
#include "records/Product.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::hooks;

namespace {

// Pulls one string field from every record, keeping their order; a missing field reads as an empty
// string.
QStringList column(const QJsonArray& records, const char* key) {
    QStringList values;
    for (const QJsonValue& value : records) {
        values.append(value.toObject().value(QLatin1String(key)).toString());
    }
    return values;
}

DeviceBrand brand(const QString& name) {
    // Builds a local brand whose id is its name prefixed with id-, so ids are distinct and
    // predictable; the remaining fields are left empty.
    return {QStringLiteral("id-") + name, name, std::nullopt, QString()};
}

DeviceModel model(const QString& name, const QString& type) {
    // Builds a local model under brand id b with the given type string; the tests pass lower-case
    // types against a capitalised filter.
    return {QStringLiteral("id-") + name, QStringLiteral("b"), name, type, QString(), std::nullopt};
}

} // namespace

class TestCatalogLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void remoteBrandsHideLocalOnesOfTheSameName() {
        const QJsonArray remote{
            QJsonObject{{"name", "apple"}, {"brand_name", "Apple"}},
            QJsonObject{{"name", ""}, {"brand_name", "Nokia"}},
        };
        // The local brand with the same name as a remote one is dropped, so the remote key
        // remains. The remote record with an empty name gets its brand_name as name, and local
        // brands carry their name, not their id, in name. Two locals differing only in case are
        // both kept.
        const QJsonArray merged = catalog::mergeBrands(
            remote, {brand("Apple"), brand("samsung"), brand("Samsung"), brand("Écho")},
            std::nullopt, {});
        // Locale order: case and accents do not push a name to the end.
        QCOMPARE(column(merged, "brand_name"),
                 (QStringList{"Apple", "Écho", "Nokia", "samsung", "Samsung"}));
        QCOMPARE(column(merged, "name"),
                 (QStringList{"apple", "Écho", "Nokia", "samsung", "Samsung"}));
    }

    void brandsOfATypeAreLocalOnesOfThatTypeOrCachedDevicesBrands() {
        const QJsonArray remote{QJsonObject{{"name", "Apple"}, {"brand_name", "Apple"}},
                                QJsonObject{{"name", "Nokia"}, {"brand_name", "Nokia"}},
                                QJsonObject{{"name", "Sony"}, {"brand_name", "Sony"}}};
        const QJsonArray cached{
            QJsonObject{
                {"device_name", "PS5"}, {"brand", "Sony"}, {"device_type", "Gaming Console"}},
            QJsonObject{
                {"device_name", "3310"}, {"brand", "Nokia"}, {"device_type", "Smartphone"}}};
        // With the type filter console, a remote brand is kept only through a cached device of
        // that brand whose type contains it. The Gaming Console device keeps its brand, while the
        // Smartphone device's brand and the brand with no cached device are dropped; the local
        // brand is kept.
        const QJsonArray merged =
            catalog::mergeBrands(remote, {brand("Nintendo")}, QStringLiteral("console"), cached);
        QCOMPARE(column(merged, "brand_name"), (QStringList{"Nintendo", "Sony"}));
    }

    void devicesMergeRemoteFirstAndFilterByType() {
        const QJsonArray remote{
            QJsonObject{
                {"name", "DEV-1"}, {"device_name", "iPhone 15"}, {"device_type", "Smartphone"}},
            QJsonObject{{"name", "DEV-2"}, {"device_name", "iPad Air"}, {"device_type", "Tablet"}}};
        // The local model named like the first remote device is dropped in favour of the remote
        // record. The remote tablet fails the type filter, and the surviving local model uses its
        // device name as name and gets the brand argument filled in.
        const QJsonArray merged = catalog::mergeDevices(
            remote, {model("iPhone 15", "smartphone"), model("iPhone 12", "smartphone")},
            QStringLiteral("apple"), QStringLiteral("Smartphone"));
        QCOMPARE(column(merged, "device_name"), (QStringList{"iPhone 12", "iPhone 15"}));
        QCOMPARE(column(merged, "name"), (QStringList{"iPhone 12", "DEV-1"}));
        QCOMPARE(merged.at(0).toObject().value("brand").toString(), QStringLiteral("apple"));
    }

    void defectsWithoutTitleAreDropped() {
        Defect local;
        local.name = QStringLiteral("Batterie");
        local.defaultPrice = 45;
        const QJsonArray remote{QJsonObject{{"name", "X"}},
                                QJsonObject{{"name", "D1"}, {"defect_title", "Écran"}}};
        const QJsonArray merged = catalog::mergeDefects(remote, {local});
        QCOMPARE(column(merged, "defect_title"), (QStringList{"Batterie", "Écran"}));
        // The remote record without defect_title is dropped. The local defect maps to
        // estimated_time 0 with its default price as selling_price, and it sorts first by locale
        // order.
        QCOMPARE(merged.at(0).toObject().value("estimated_time").toInt(), 0);
        QCOMPARE(merged.at(0).toObject().value("selling_price").toDouble(), 45.0);
    }

    void productsBecomeItems() {
        Product withSku;
        withSku.id = QStringLiteral("p1");
        withSku.name = QStringLiteral("Câble");
        withSku.sku = QStringLiteral("CBL");
        withSku.categoryName = QStringLiteral("Accessoires");
        withSku.price = 12.5;
        Product plain;
        plain.id = QStringLiteral("p2");
        plain.name = QStringLiteral("Coque");
        // The cached item and the plain product share a name, and the merged list keeps one entry
        // with the cached item's code and empty group. A product with a SKU uses it as item_code,
        // and both entries get the Unit stock unit.
        const QJsonArray merged = catalog::mergeItems(
            {catalog::cachedItemRecord(QJsonObject{{"name", "ITM-9"}, {"item_name", "Coque"}})},
            {withSku, plain});
        QCOMPARE(column(merged, "item_name"), (QStringList{"Câble", "Coque"}));
        QCOMPARE(column(merged, "item_code"), (QStringList{"CBL", "ITM-9"}));
        QCOMPARE(column(merged, "item_group"), (QStringList{"Accessoires", ""}));
        QCOMPARE(column(merged, "stock_uom"), (QStringList{"Unit", "Unit"}));
        // Converted on its own, a product with no category and no SKU falls back to the group
        // Default and uses its id as item code.
        QCOMPARE(catalog::itemRecord(plain).value("item_group").toString(),
                 QStringLiteral("Default"));
        QCOMPARE(catalog::itemRecord(plain).value("item_code").toString(), QStringLiteral("p2"));
    }
};

// Runs with a core application only, since no widgets are involved.
QTEST_GUILESS_MAIN(TestCatalogLists)
#include "tst_cataloglists.moc"
