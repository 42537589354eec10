/*
 * Turns query rows, keyed by column name, into DeviceBrand and DeviceModel records. A column
 * missing from the row reads as empty text through QVariant::toString. logo_url and brand_name go
 * through repository::optionalText and stay optional, so a row without them still converts.
 */
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"

#include "db/repositories/RepositoryHelpers.h"

namespace kelvaro {

DeviceBrand DeviceBrand::fromRow(const QVariantMap& row) {
    DeviceBrand brand;
    brand.id = row.value(QStringLiteral("id")).toString();
    brand.name = row.value(QStringLiteral("name")).toString();
    brand.logoUrl = repository::optionalText(row.value(QStringLiteral("logo_url")));
    brand.createdAt = row.value(QStringLiteral("created_at")).toString();
    return brand;
}

DeviceModel DeviceModel::fromRow(const QVariantMap& row) {
    DeviceModel model;
    model.id = row.value(QStringLiteral("id")).toString();
    model.brandId = row.value(QStringLiteral("brand_id")).toString();
    model.name = row.value(QStringLiteral("name")).toString();
    model.deviceType = row.value(QStringLiteral("device_type")).toString();
    model.createdAt = row.value(QStringLiteral("created_at")).toString();
    // brand_name comes from whatever query built the row and is kept optional, so model rows that
    // carry no brand name convert as well.
    model.brandName = repository::optionalText(row.value(QStringLiteral("brand_name")));
    return model;
}

} // namespace kelvaro
