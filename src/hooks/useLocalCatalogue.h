#pragma once

#include "hooks/QueryOptions.h"
#include "records/Defect.h"
#include "records/DefectCategory.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"
#include "records/Product.h"
#include "records/ProductCategory.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro {
struct Services;
}

// The local catalogue as the catalogue screen edits it: products and their categories,
// repair services and their categories, device brands and models. Reads are short and
// synchronous (a catalogue of a few hundred records; the long product list is read a slice at
// a time); a failed read is logged and gives nullopt. Every write marks the cached lists that
// show the catalogue stale once it has committed (the devices screen, the intake and the
// counter then show the change at once); a failure passes through unchanged for the screen's
// own notice.
namespace kelvaro::hooks {

// The cached lists that show the local catalogue.
QList<QueryKey> catalogueKeys();

// Products.
std::optional<QList<ProductCategory>> readProductCategories(const Services& services);
// The next slice of the product list (see ProductRepository::findSlice): `afterRow` moves past
// it, an empty slice ends the list.
std::optional<QList<Product>> readProductSlice(const Services& services, bool includeInactive,
                                               qint64& afterRow, int limit);
// One product whole, picture included.
std::optional<Product> readProduct(const Services& services, const QString& id);
// The product's picture alone (an image data address); nullopt without one or on failure.
std::optional<QString> readProductPicture(const Services& services, const QString& id);
// Whether another product than `excludeId` has this SKU. A failed check answers false: the
// write's own UNIQUE refusal then tells the user.
bool isSkuTaken(const Services& services, const QString& sku,
                const std::optional<QString>& excludeId);
QFuture<Product> useCreateProduct(const Services& services, const CreateProductData& data);
QFuture<std::optional<Product>> useUpdateProduct(const Services& services, const QString& id,
                                                 const UpdateProductData& data);
QFuture<void> useDeleteProduct(const Services& services, const QString& id);
QFuture<ProductCategory> useCreateProductCategory(const Services& services, const QString& name,
                                                  const QString& description);
QFuture<std::optional<ProductCategory>> useUpdateProductCategory(const Services& services,
                                                                 const QString& id,
                                                                 const QString& name,
                                                                 const QString& description);
QFuture<void> useDeleteProductCategory(const Services& services, const QString& id);

// Repair services.
std::optional<QList<DefectCategory>> readDefectCategories(const Services& services);
std::optional<QList<Defect>> readLocalDefects(const Services& services, bool includeInactive);
QFuture<Defect> useCreateLocalDefect(const Services& services, const CreateDefectData& data);
QFuture<std::optional<Defect>> useUpdateLocalDefect(const Services& services, const QString& id,
                                                    const UpdateDefectData& data);
QFuture<void> useDeleteLocalDefect(const Services& services, const QString& id);
QFuture<DefectCategory> useCreateDefectCategory(const Services& services, const QString& name);
QFuture<std::optional<DefectCategory>>
useUpdateDefectCategory(const Services& services, const QString& id, const QString& name);
QFuture<void> useDeleteDefectCategory(const Services& services, const QString& id);

// Devices.
std::optional<QList<DeviceBrand>> readLocalBrands(const Services& services);
std::optional<QList<DeviceModel>> readLocalModels(const Services& services);
// Exact, case-sensitive, as the UNIQUE constraint compares. A failed check answers false: the
// write's own UNIQUE refusal then tells the user.
bool isBrandNameTaken(const Services& services, const QString& name,
                      const std::optional<QString>& excludeId);
QFuture<DeviceBrand> useCreateLocalBrand(const Services& services, const QString& name,
                                         const std::optional<QString>& logoUrl);
QFuture<std::optional<DeviceBrand>> useUpdateLocalBrand(const Services& services, const QString& id,
                                                        const QString& name,
                                                        const std::optional<QString>& logoUrl);
// Refused while the brand has models.
QFuture<void> useDeleteLocalBrand(const Services& services, const QString& id);
QFuture<DeviceModel> useCreateLocalModel(const Services& services, const QString& brandId,
                                         const QString& name, const QString& deviceType);
QFuture<std::optional<DeviceModel>> useUpdateLocalModel(const Services& services, const QString& id,
                                                        const QString& brandId, const QString& name,
                                                        const QString& deviceType);
QFuture<void> useDeleteLocalModel(const Services& services, const QString& id);

// Adds the demonstration catalogue's missing records; resolves to how many were added.
QFuture<int> useSeedCatalogue(const Services& services);

} // namespace kelvaro::hooks
