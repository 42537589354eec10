#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace kelvaro {
struct Defect;
struct DeviceBrand;
struct DeviceModel;
struct Product;
} // namespace kelvaro

// The merged catalogue lists: what the configured remote backend answered (or, when it could
// not answer, the offline store's cached lists) followed by the local records, one entry per
// name with the remote one winning, sorted with the locale's text comparison. Records have the
// remote field names (Brand, Device, Defect, Item). These functions only combine lists; the
// data-access module fetches them and runs these on a worker thread, handing over the
// interface's locale (the default locale may change on the interface thread meanwhile).
namespace kelvaro::hooks::catalog {

QJsonObject brandRecord(const DeviceBrand& brand);
// `brand` is the brand as the caller asked for it (a remote slug such as "apple" stays so).
QJsonObject deviceRecord(const DeviceModel& model, const QString& brand);
QJsonObject defectRecord(const Defect& defect);
QJsonObject itemRecord(const Product& product);
// A cached item as the item list shows it: item_code falls back to its name, stock_uom to
// "Unit".
QJsonObject cachedItemRecord(const QJsonObject& item);

// Brands: `remote` then `local`, keyed by brand_name, every brand named (name or brand_name).
// With a device type, only brands among `local` (already limited to that type) or named as
// the brand of a device of that type in `cachedDevices` are kept.
QJsonArray mergeBrands(const QJsonArray& remote, const QList<DeviceBrand>& local,
                       const std::optional<QString>& deviceType, const QJsonArray& cachedDevices,
                       const QLocale& locale = QLocale());
// Devices: `remote` limited to the device type, then the local models, keyed by device_name.
QJsonArray mergeDevices(const QJsonArray& remote, const QList<DeviceModel>& local,
                        const QString& brand, const std::optional<QString>& deviceType,
                        const QLocale& locale = QLocale());
// Defects keyed by defect_title; entries without a title are dropped.
QJsonArray mergeDefects(const QJsonArray& remote, const QList<Defect>& local,
                        const QLocale& locale = QLocale());
// Items keyed by item_name.
QJsonArray mergeItems(const QJsonArray& remote, const QList<Product>& local,
                      const QLocale& locale = QLocale());

// Sorts by the text under `key` with the current locale's collation (absent text as empty).
void sortByText(QJsonArray& records, const QString& key, const QLocale& locale = QLocale());

} // namespace kelvaro::hooks::catalog
