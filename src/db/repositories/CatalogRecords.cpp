#include "db/repositories/Defect.h"
#include "db/repositories/DefectCategory.h"
#include "db/repositories/Product.h"
#include "db/repositories/ProductCategory.h"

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
    if (const auto minutes = optionalInteger(row.value(QStringLiteral("estimated_time")))) {
        d.estimatedTime = int(*minutes);
    }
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

Product Product::fromRow(const QVariantMap& row) {
    Product p;
    p.id = row.value(QStringLiteral("id")).toString();
    p.sku = optionalText(row.value(QStringLiteral("sku")));
    p.name = row.value(QStringLiteral("name")).toString();
    p.description = optionalText(row.value(QStringLiteral("description")));
    p.categoryId = optionalText(row.value(QStringLiteral("category_id")));
    p.categoryName = optionalText(row.value(QStringLiteral("category_name")));
    p.price = row.value(QStringLiteral("price")).toDouble();
    p.costPrice = row.value(QStringLiteral("cost_price")).toDouble();
    p.stock = row.value(QStringLiteral("stock")).toInt();
    p.minStock = row.value(QStringLiteral("min_stock")).toInt();
    p.isService = flag(row.value(QStringLiteral("is_service")));
    p.isActive = flag(row.value(QStringLiteral("is_active")));
    p.image = optionalText(row.value(QStringLiteral("image")));
    p.createdAt = row.value(QStringLiteral("created_at")).toString();
    p.updatedAt = row.value(QStringLiteral("updated_at")).toString();
    return p;
}

} // namespace kelvaro
