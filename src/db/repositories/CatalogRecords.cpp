/*
 * Builds the catalogue records (defect categories, defects, product categories and products) from
 * query rows. Most read a map keyed by column name. A product can also be built from a plain list
 * of values: Columns finds each field's position once from a list of column names, and fromValues
 * reads every field by that position. A caller reading many product rows of one shape can
 * therefore look the names up once and reuse them for every row.
 */
#include "records/Defect.h"
#include "records/DefectCategory.h"
#include "records/Product.h"
#include "records/ProductCategory.h"

#include "db/repositories/RepositoryHelpers.h"

namespace kelvaro {

using repository::flag;
using repository::optionalInteger;
using repository::optionalText;

DefectCategory DefectCategory::fromRow(const QVariantMap& row) {
    return {row.value(QStringLiteral("id")).toString(),
            row.value(QStringLiteral("name")).toString(),
            row.value(QStringLiteral("created_at")).toString()};
}

Defect Defect::fromRow(const QVariantMap& row) {
    Defect d;
    d.id = row.value(QStringLiteral("id")).toString();
    d.name = row.value(QStringLiteral("name")).toString();
    d.description = optionalText(row.value(QStringLiteral("description")));
    d.categoryId = optionalText(row.value(QStringLiteral("category_id")));
    d.categoryName = optionalText(row.value(QStringLiteral("category_name")));
    // estimatedTime is set only when optionalInteger yields a value, and is narrowed to int.
    // Otherwise it keeps the record's default.
    if (const auto minutes = optionalInteger(row.value(QStringLiteral("estimated_time")))) {
        d.estimatedTime = int(*minutes);
    }
    // A null or missing price converts to 0.
    d.defaultPrice = row.value(QStringLiteral("default_price")).toDouble();
    d.isActive = flag(row.value(QStringLiteral("is_active")));
    d.createdAt = row.value(QStringLiteral("created_at")).toString();
    return d;
}

ProductCategory ProductCategory::fromRow(const QVariantMap& row) {
    return {row.value(QStringLiteral("id")).toString(),
            row.value(QStringLiteral("name")).toString(),
            optionalText(row.value(QStringLiteral("description"))),
            row.value(QStringLiteral("created_at")).toString()};
}

Product::Columns::Columns(const QStringList& names)
    : id(int(names.indexOf(QStringLiteral("id"))))
    , sku(int(names.indexOf(QStringLiteral("sku"))))
    , name(int(names.indexOf(QStringLiteral("name"))))
    , description(int(names.indexOf(QStringLiteral("description"))))
    , categoryId(int(names.indexOf(QStringLiteral("category_id"))))
    , categoryName(int(names.indexOf(QStringLiteral("category_name"))))
    , price(int(names.indexOf(QStringLiteral("price"))))
    , costPrice(int(names.indexOf(QStringLiteral("cost_price"))))
    , stock(int(names.indexOf(QStringLiteral("stock"))))
    , minStock(int(names.indexOf(QStringLiteral("min_stock"))))
    , isService(int(names.indexOf(QStringLiteral("is_service"))))
    , isActive(int(names.indexOf(QStringLiteral("is_active"))))
    , image(int(names.indexOf(QStringLiteral("image"))))
    , createdAt(int(names.indexOf(QStringLiteral("created_at"))))
    , updatedAt(int(names.indexOf(QStringLiteral("updated_at")))) {}

// The columns are resolved again on every call. For many rows of the same query, build Columns
// once and call fromValues.
Product Product::fromRow(const QVariantMap& row) {
    // A map's keys and values come in the same order.
    return fromValues(Columns(row.keys()), row.values());
}

Product Product::fromValues(const Columns& c, const QVariantList& v) {
    // Only a negative index is treated as absent. Any other index must lie within `v`, since at()
    // does not check its range in release builds.
    auto at = [&v](int index) { return index < 0 ? QVariant() : v.at(index); };
    Product p;
    p.id = at(c.id).toString();
    p.sku = optionalText(at(c.sku));
    p.name = at(c.name).toString();
    p.description = optionalText(at(c.description));
    p.categoryId = optionalText(at(c.categoryId));
    p.categoryName = optionalText(at(c.categoryName));
    p.price = at(c.price).toDouble();
    p.costPrice = at(c.costPrice).toDouble();
    p.stock = at(c.stock).toInt();
    p.minStock = at(c.minStock).toInt();
    p.isService = flag(at(c.isService));
    p.isActive = flag(at(c.isActive));
    p.image = optionalText(at(c.image));
    p.createdAt = at(c.createdAt).toString();
    p.updatedAt = at(c.updatedAt).toString();
    return p;
}

} // namespace kelvaro
