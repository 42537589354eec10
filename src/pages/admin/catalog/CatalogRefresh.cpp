/*
 * Names the cached catalogue lists that refreshCatalogue marks stale after a successful write; a
 * list missing here keeps showing old data.
 */
#include "pages/admin/catalog/CatalogRefresh.h"

namespace kelvaro::pages::catalog {

QList<hooks::QueryKey> catalogueKeys() {
    return {{QStringLiteral("brands")},      {QStringLiteral("devices")},
            {QStringLiteral("localBrands")}, {QStringLiteral("localDeviceModels")},
            {QStringLiteral("defects")},     {QStringLiteral("allDefects")},
            {QStringLiteral("allItems")}};
}

} // namespace kelvaro::pages::catalog
