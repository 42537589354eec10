/*
 * Builds the catalog pick-lists by merging records fetched remotely as JSON with locally stored
 * brands, device models, defects and products. The local items are first converted to the same
 * JSON shape by the record builders. In every merge the remote records come first, so when a
 * remote and a local record share a key, the remote one is kept. Each result is sorted by that key
 * using the locale's collation. Brands are also filtered by device type through the cached device
 * list. Remote devices are filtered by type before merging.
 */
#include "hooks/CatalogLists.h"

#include "records/Defect.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"
#include "records/DeviceType.h"
#include "records/Product.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace kelvaro::hooks::catalog {

namespace {

QString textOf(const QJsonObject& record, const QString& key) {
    return record.value(key).toString();
}

// Only a string device_type counts. A missing, null or numeric value gives nullopt, which is then
// passed on to normalizeDeviceType.
std::optional<QString> typeOf(const QJsonObject& record) {
    const QJsonValue type = record.value(QStringLiteral("device_type"));
    return type.isString() ? std::optional<QString>(type.toString()) : std::nullopt;
}

// `first` then `then`, keeping the first record of each `key`.
QJsonArray mergeByKey(const QJsonArray& first, const QJsonArray& then, const QString& key,
                      bool dropWithoutKey = false) {
    // When dropWithoutKey is false, records lacking the key all share the empty-string key, so
    // only the first of them is kept.
    QJsonArray merged;
    QSet<QString> seen;
    // Walking first and then then is what gives records in first priority over duplicates in then.
    for (const QJsonArray* list : {&first, &then}) {
        for (const QJsonValue& value : *list) {
            const QJsonObject record = value.toObject();
            const QJsonValue keyValue = record.value(key);
            if (dropWithoutKey && (!keyValue.isString() || keyValue.toString().isEmpty())) {
                continue;
            }
            const QString name = keyValue.toString();
            if (seen.contains(name)) {
                continue;
            }
            seen.insert(name);
            merged.append(record);
        }
    }
    return merged;
}

// Every brand carries an identifier: its name, or its brand_name when it has none.
QJsonArray named(const QJsonArray& brands) {
    QJsonArray out;
    for (const QJsonValue& value : brands) {
        QJsonObject brand = value.toObject();
        // An empty or missing name is filled from brand_name, so every brand can be shown by name.
        if (textOf(brand, QStringLiteral("name")).isEmpty()) {
            brand.insert(QStringLiteral("name"), brand.value(QStringLiteral("brand_name")));
        }
        out.append(brand);
    }
    return out;
}

// Pairs a record with the text it is deduplicated and sorted by, so the key is read only once.
struct Entry {
    QString key;
    QJsonObject record;
};

// Sorted by key with the locale's collation. Sort keys are computed once per record:
// comparing them is far cheaper than collating on every comparison of a long list.
QJsonArray sortedRecords(const std::vector<Entry>& entries, const QLocale& locale) {
    QCollator collator(locale);
    // Sorts (key, index) pairs instead of moving the records, then rebuilds the array in that
    // order.
    std::vector<std::pair<QCollatorSortKey, size_t>> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        order.emplace_back(collator.sortKey(entries[i].key), i);
    }
    // stable_sort keeps records whose keys collate equal in merge order, that is, remote before
    // local.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QJsonArray sorted;
    for (const auto& [sortKey, index] : order) {
        sorted.append(entries[index].record);
    }
    return sorted;
}

// `remote` then `local`, keeping the first record of each key, sorted by key.
QJsonArray mergeSorted(const QJsonArray& remote, std::vector<Entry> local, const QString& key,
                       bool dropWithoutKey, const QLocale& locale) {
    std::vector<Entry> kept;
    kept.reserve(size_t(remote.size()) + local.size());
    QSet<QString> seen;
    // Sized for the case where every remote and local record is kept.
    seen.reserve(qsizetype(kept.capacity()));
    auto take = [&](Entry&& entry) {
        // Local records are checked against the same seen set, so a local record whose key already
        // came from remote is dropped.
        if ((dropWithoutKey && entry.key.isEmpty()) || seen.contains(entry.key)) {
            return;
        }
        seen.insert(entry.key);
        kept.push_back(std::move(entry));
    };
    for (const QJsonValue& value : remote) {
        QJsonObject record = value.toObject();
        // A missing or non-string key becomes the empty string.
        QString name = record.value(key).toString();
        take({std::move(name), std::move(record)});
    }
    for (Entry& entry : local) {
        take(std::move(entry));
    }
    return sortedRecords(kept, locale);
}

} // namespace

QJsonObject brandRecord(const DeviceBrand& brand) {
    // Local brands put the same text in name and brand_name and are always marked active.
    return {{QStringLiteral("name"), brand.name},
            {QStringLiteral("brand_name"), brand.name},
            {QStringLiteral("is_active"), 1}};
}

QJsonObject deviceRecord(const DeviceModel& model, const QString& brand) {
    return {{QStringLiteral("name"), model.name},
            {QStringLiteral("device_name"), model.name},
            {QStringLiteral("brand"), brand},
            {QStringLiteral("device_type"), model.deviceType},
            {QStringLiteral("is_active"), 1}};
}

QJsonObject defectRecord(const Defect& defect) {
    return {{QStringLiteral("name"), defect.name},
            {QStringLiteral("defect_title"), defect.name},
            {QStringLiteral("selling_price"), defect.defaultPrice},
            {QStringLiteral("estimated_time"), defect.estimatedTime.value_or(0)},
            {QStringLiteral("is_active"), defect.isActive ? 1 : 0}};
}

QJsonObject itemRecord(const Product& product) {
    // name carries the product id. item_code falls back to the id when there is no SKU, and a
    // product without a category goes into the "Default" group.
    return {
        {QStringLiteral("name"), product.id},
        {QStringLiteral("item_name"), product.name},
        {QStringLiteral("item_code"), product.sku.value_or(product.id)},
        {QStringLiteral("item_group"), product.categoryName.value_or(QStringLiteral("Default"))},
        {QStringLiteral("standard_rate"), product.price},
        {QStringLiteral("stock_uom"), QStringLiteral("Unit")}};
}

// Fills only the two fields a cached remote item may lack, without overwriting values already
// present.
QJsonObject cachedItemRecord(const QJsonObject& item) {
    QJsonObject out = item;
    if (textOf(item, QStringLiteral("item_code")).isEmpty()) {
        out.insert(QStringLiteral("item_code"), item.value(QStringLiteral("name")));
    }
    if (textOf(item, QStringLiteral("stock_uom")).isEmpty()) {
        out.insert(QStringLiteral("stock_uom"), QStringLiteral("Unit"));
    }
    return out;
}

QJsonArray mergeBrands(const QJsonArray& remote, const QList<DeviceBrand>& local,
                       const std::optional<QString>& deviceType, const QJsonArray& cachedDevices,
                       const QLocale& locale) {
    QJsonArray localBrands;
    for (const DeviceBrand& brand : local) {
        localBrands.append(brandRecord(brand));
    }
    // Brands are deduplicated on brand_name, remote first. named is applied to the remote list
    // before the merge and again to the merged result.
    QJsonArray merged = named(mergeByKey(named(remote), localBrands, QStringLiteral("brand_name")));
    // With a device type, a brand survives only if it is a local brand or a cached device of that
    // type names it. For example, a remote-only brand with no cached device of the chosen type is
    // removed. An empty merged list skips the filter.
    if (deviceType && !merged.isEmpty()) {
        QSet<QString> allowed;
        for (const DeviceBrand& brand : local) {
            allowed.insert(brand.name);
        }
        const QString type = normalizeDeviceType(deviceType);
        for (const QJsonValue& value : cachedDevices) {
            const QJsonObject device = value.toObject();
            if (normalizeDeviceType(typeOf(device)) == type) {
                allowed.insert(textOf(device, QStringLiteral("brand")));
            }
        }
        QJsonArray kept;
        for (const QJsonValue& value : merged) {
            if (allowed.contains(textOf(value.toObject(), QStringLiteral("brand_name")))) {
                kept.append(value);
            }
        }
        merged = kept;
    }
    // The final order collates on brand_name.
    sortByText(merged, QStringLiteral("brand_name"), locale);
    return merged;
}

QJsonArray mergeDevices(const QJsonArray& remote, const QList<DeviceModel>& local,
                        const QString& brand, const std::optional<QString>& deviceType,
                        const QLocale& locale) {
    QJsonArray remoteKept;
    // type is compared only when deviceType is set; without one, every remote device passes. Local
    // models are added without any type check.
    const QString type = normalizeDeviceType(deviceType);
    for (const QJsonValue& value : remote) {
        if (!deviceType || normalizeDeviceType(typeOf(value.toObject())) == type) {
            remoteKept.append(value);
        }
    }
    std::vector<Entry> localDevices;
    localDevices.reserve(size_t(local.size()));
    for (const DeviceModel& model : local) {
        localDevices.push_back({model.name, deviceRecord(model, brand)});
    }
    // Devices keep records with an empty device_name, which all collapse into one entry, unlike
    // defects.
    return mergeSorted(remoteKept, std::move(localDevices), QStringLiteral("device_name"), false,
                       locale);
}

QJsonArray mergeDefects(const QJsonArray& remote, const QList<Defect>& local,
                        const QLocale& locale) {
    std::vector<Entry> localDefects;
    localDefects.reserve(size_t(local.size()));
    for (const Defect& defect : local) {
        localDefects.push_back({defect.name, defectRecord(defect)});
    }
    // Defects drop every record whose title is empty or missing.
    return mergeSorted(remote, std::move(localDefects), QStringLiteral("defect_title"), true,
                       locale);
}

QJsonArray mergeItems(const QJsonArray& remote, const QList<Product>& local,
                      const QLocale& locale) {
    std::vector<Entry> localItems;
    localItems.reserve(size_t(local.size()));
    for (const Product& product : local) {
        // Items are keyed by display name, not id, so a local product with the same name as a
        // remote item is hidden by it.
        localItems.push_back({product.name, itemRecord(product)});
    }
    return mergeSorted(remote, std::move(localItems), QStringLiteral("item_name"), false, locale);
}

void sortByText(QJsonArray& records, const QString& key, const QLocale& locale) {
    // Reuses the collation-key sort and replaces the array in place; records lacking the key sort
    // under the empty string.
    std::vector<Entry> entries;
    entries.reserve(size_t(records.size()));
    for (const QJsonValue& value : records) {
        const QJsonObject record = value.toObject();
        entries.push_back({textOf(record, key), record});
    }
    records = sortedRecords(entries, locale);
}

} // namespace kelvaro::hooks::catalog
