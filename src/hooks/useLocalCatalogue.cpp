/*
 * Screen-facing access to the local catalogue: products and their categories, defects and defect
 * categories, device brands and models, and seeding. Reads run synchronously through readOrLog,
 * which logs a database failure and answers nullopt, or false for the name and SKU checks. Writes
 * return the repository's future. Through catalogueWrite, that future is handed to the query
 * cache's mutation with all seven catalogue keys, whichever table the write touches.
 */
#include "hooks/useLocalCatalogue.h"

#include "db/repositories/CategoryRepository.h"
#include "db/repositories/DefectCategoryRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/SeedRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/ScreenReads.h"
#include "hooks/Services.h"

namespace kelvaro::hooks {

namespace {

// Wraps a write with every catalogue key, not only those of the table written, so a product or
// defect write also names the brand and device lists. The result is a future of the same type, so
// callers chain on it as on the bare write. With no query cache in Services, the write comes back
// unchanged.
template <typename T>
QFuture<T> catalogueWrite(const Services& services, QFuture<T> write) {
    return services.queryCache ? services.queryCache->mutation(write, catalogueKeys()) : write;
}

} // namespace

// The seven keys every catalogue write names. They match the list keys declared beside useBrands
// and useDevices; the per-id device key is not among them.
QList<QueryKey> catalogueKeys() {
    return {{QStringLiteral("brands")},      {QStringLiteral("devices")},
            {QStringLiteral("localBrands")}, {QStringLiteral("localDeviceModels")},
            {QStringLiteral("defects")},     {QStringLiteral("allDefects")},
            {QStringLiteral("allItems")}};
}

// Each reader builds a repository on the shared database for a single call and keeps no state
// between calls.
std::optional<QList<ProductCategory>> readProductCategories(const Services& services) {
    return readOrLog("Error loading product categories",
                     [&] { return CategoryRepository(*services.database).findAll(); });
}

std::optional<QList<Product>> readProductSlice(const Services& services, bool includeInactive,
                                               qint64& afterRow, int limit) {
    // afterRow is taken by reference and handed on to findSlice, so any change findSlice makes to
    // it is visible to the caller; limit is passed through as is.
    return readOrLog("Error loading products", [&] {
        return ProductRepository(*services.database).findSlice(includeInactive, afterRow, limit);
    });
}

std::optional<Product> readProduct(const Services& services, const QString& id) {
    // readOrLog yields an optional of an optional Product; value_or(std::nullopt) flattens it, so
    // a failed read and a missing product both come back as nullopt.
    return readOrLog("Error loading product",
                     [&] { return ProductRepository(*services.database).findById(id); })
        .value_or(std::nullopt);
}

std::optional<QString> readProductPicture(const Services& services, const QString& id) {
    // Flattened the same way as readProduct: no picture, no product and a failed read all give
    // nullopt.
    return readOrLog("Error loading picture",
                     [&] { return ProductRepository(*services.database).findPicture(id); })
        .value_or(std::nullopt);
}

bool isSkuTaken(const Services& services, const QString& sku,
                const std::optional<QString>& excludeId) {
    // A failed check reads as not taken, so a database error does not stop the caller from going
    // ahead with the save.
    return readOrLog(
               "Error checking SKU",
               [&] { return ProductRepository(*services.database).skuExists(sku, excludeId); })
        .value_or(false);
}

QFuture<Product> useCreateProduct(const Services& services, const CreateProductData& data) {
    // Writers pass the repository's future through catalogueWrite unchanged in type; the
    // repository alone decides what the result holds and when it fails.
    return catalogueWrite(services, ProductRepository(*services.database).create(data));
}

QFuture<std::optional<Product>> useUpdateProduct(const Services& services, const QString& id,
                                                 const UpdateProductData& data) {
    return catalogueWrite(services, ProductRepository(*services.database).update(id, data));
}

QFuture<void> useDeleteProduct(const Services& services, const QString& id) {
    return catalogueWrite(services, ProductRepository(*services.database).remove(id));
}

QFuture<ProductCategory> useCreateProductCategory(const Services& services, const QString& name,
                                                  const QString& description) {
    // Categories go through the same seven keys, so a renamed category is named to the cache with
    // the product lists as well.
    return catalogueWrite(services,
                          CategoryRepository(*services.database).create(name, description));
}

QFuture<std::optional<ProductCategory>> useUpdateProductCategory(const Services& services,
                                                                 const QString& id,
                                                                 const QString& name,
                                                                 const QString& description) {
    return catalogueWrite(services,
                          CategoryRepository(*services.database).update(id, name, description));
}

QFuture<void> useDeleteProductCategory(const Services& services, const QString& id) {
    // Deletions resolve to void; the keys named to the cache are the same as for creates and
    // updates.
    return catalogueWrite(services, CategoryRepository(*services.database).remove(id));
}

std::optional<QList<DefectCategory>> readDefectCategories(const Services& services) {
    return readOrLog("Error loading defect categories",
                     [&] { return DefectCategoryRepository(*services.database).findAll(); });
}

std::optional<QList<Defect>> readLocalDefects(const Services& services, bool includeInactive) {
    // includeInactive is passed straight to the repository, which alone decides what counts as
    // inactive.
    return readOrLog("Error loading defects",
                     [&] { return DefectRepository(*services.database).findAll(includeInactive); });
}

QFuture<Defect> useCreateLocalDefect(const Services& services, const CreateDefectData& data) {
    return catalogueWrite(services, DefectRepository(*services.database).create(data));
}

QFuture<std::optional<Defect>> useUpdateLocalDefect(const Services& services, const QString& id,
                                                    const UpdateDefectData& data) {
    return catalogueWrite(services, DefectRepository(*services.database).update(id, data));
}

QFuture<void> useDeleteLocalDefect(const Services& services, const QString& id) {
    return catalogueWrite(services, DefectRepository(*services.database).remove(id));
}

QFuture<DefectCategory> useCreateDefectCategory(const Services& services, const QString& name) {
    return catalogueWrite(services, DefectCategoryRepository(*services.database).create(name));
}

QFuture<std::optional<DefectCategory>>
useUpdateDefectCategory(const Services& services, const QString& id, const QString& name) {
    return catalogueWrite(services, DefectCategoryRepository(*services.database).update(id, name));
}

QFuture<void> useDeleteDefectCategory(const Services& services, const QString& id) {
    return catalogueWrite(services, DefectCategoryRepository(*services.database).remove(id));
}

std::optional<QList<DeviceBrand>> readLocalBrands(const Services& services) {
    return readOrLog("Error loading brands",
                     [&] { return DeviceBrandRepository(*services.database).findAll(); });
}

std::optional<QList<DeviceModel>> readLocalModels(const Services& services) {
    return readOrLog("Error loading models",
                     [&] { return DeviceModelRepository(*services.database).findAll(); });
}

bool isBrandNameTaken(const Services& services, const QString& name,
                      const std::optional<QString>& excludeId) {
    // Same rule as isSkuTaken: a read error answers false, and excludeId is handed to nameExists
    // unchanged.
    return readOrLog(
               "Error checking brand name",
               [&] {
                   return DeviceBrandRepository(*services.database).nameExists(name, excludeId);
               })
        .value_or(false);
}

QFuture<DeviceBrand> useCreateLocalBrand(const Services& services, const QString& name,
                                         const std::optional<QString>& logoUrl) {
    // Brand and model writes use the same seven keys, which cover both the local lists and the
    // merged brands and devices lists.
    return catalogueWrite(services,
                          DeviceBrandRepository(*services.database).create(name, logoUrl));
}

QFuture<std::optional<DeviceBrand>> useUpdateLocalBrand(const Services& services, const QString& id,
                                                        const QString& name,
                                                        const std::optional<QString>& logoUrl) {
    return catalogueWrite(services,
                          DeviceBrandRepository(*services.database).update(id, name, logoUrl));
}

QFuture<void> useDeleteLocalBrand(const Services& services, const QString& id) {
    return catalogueWrite(services, DeviceBrandRepository(*services.database).remove(id));
}

QFuture<DeviceModel> useCreateLocalModel(const Services& services, const QString& brandId,
                                         const QString& name, const QString& deviceType) {
    return catalogueWrite(
        services, DeviceModelRepository(*services.database).create(brandId, name, deviceType));
}

QFuture<std::optional<DeviceModel>> useUpdateLocalModel(const Services& services, const QString& id,
                                                        const QString& brandId, const QString& name,
                                                        const QString& deviceType) {
    // An update may resolve to nullopt; that result is passed through unchanged from the
    // repository.
    return catalogueWrite(
        services, DeviceModelRepository(*services.database).update(id, brandId, name, deviceType));
}

QFuture<void> useDeleteLocalModel(const Services& services, const QString& id) {
    return catalogueWrite(services, DeviceModelRepository(*services.database).remove(id));
}

QFuture<int> useSeedCatalogue(const Services& services) {
    // The then runs on the future catalogueWrite returns, so the int resolves to counts.total() of
    // what seedAll reports, and a failed seed fails it with no total computed.
    return catalogueWrite(services, SeedRepository(*services.database).seedAll())
        .then([](const SeedCounts& counts) { return counts.total(); });
}

} // namespace kelvaro::hooks
