#pragma once

#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace kelvaro {
struct Services;
}

namespace kelvaro::hooks {

// {"brands"}, {"devices"}, {"device", id}, {"defects"}, {"allDefects"}, {"allItems"},
// {"localBrands"}, {"localDeviceModels"}.
QueryKey brandsKey();
QueryKey devicesKey();
QueryKey deviceKey(const QString& id);
QueryKey defectsKey();

// The merged catalogue lists (QJsonArray of remote-shaped records): the configured backend's
// records, or the offline store's cached ones when it cannot answer, beside the local
// catalogue, one entry per name, sorted for the current language. A successful remote answer
// refreshes the cache the fallback reads.
QueryObserver* useBrands(const Services& services, const std::optional<QString>& deviceType,
                         QObject* owner);
// Without a brand, the remote devices only; with one, also its local models.
QueryObserver* useDevices(const Services& services, const std::optional<QString>& brand,
                          const std::optional<QString>& deviceType, QObject* owner);
QueryObserver* useAllDefects(const Services& services, QObject* owner);
QueryObserver* useAllItems(const Services& services, QObject* owner);
// The adapter's device (QJsonObject); null for an empty id.
QueryObserver* useDevice(const Services& services, const QString& id, QObject* owner);
// The adapter's defects of a device or brand (QJsonArray); null when both are empty.
QueryObserver* useDefects(const Services& services, const QString& device, const QString& brand,
                          QObject* owner);
// The local catalogue alone: QList<DeviceBrand> and QList<DeviceModel>.
QueryObserver* useLocalBrands(const Services& services, QObject* owner);
QueryObserver* useLocalDeviceModels(const Services& services, QObject* owner);

// Creates a device on the configured backend. With no network, or when the request got no
// answer at all, the device waits in the offline queue and the result's `name` is its offline
// identifier ("Appareil enregistré (hors ligne)"). A server that answers with an error fails
// with its message; with the marketplace backend, which stores no device, it fails too.
QFuture<QJsonObject> useCreateDevice(const Services& services, const QJsonObject& fields);
// Without a syncing ERPNext site, the devices still waiting in the offline queue (queued by
// earlier versions, which sent a local shop's new models to a server it did not have) move
// into the local catalogue, in one transaction, and leave the queue once it has committed. A
// queued device without a name or a brand stays queued. Resolves to how many models were added;
// with a syncing site, nothing moves.
QFuture<int> useAdoptQueuedDevices(const Services& services);
QFuture<QJsonObject> useUpdateDevice(const Services& services, const QString& id,
                                     const QJsonObject& fields);
QFuture<QJsonObject> useCreateDefect(const Services& services, const QJsonObject& fields);
QFuture<QJsonObject> useCreateBrand(const Services& services, const QString& name);
// The local catalogue's renames and deletions.
QFuture<std::optional<DeviceBrand>> useUpdateBrand(const Services& services, const QString& id,
                                                   const QString& name);
QFuture<void> useDeleteBrand(const Services& services, const QString& id);
QFuture<std::optional<DeviceModel>> useUpdateDeviceModel(const Services& services,
                                                         const QString& id, const QString& brandId,
                                                         const QString& name,
                                                         const QString& deviceType);
QFuture<void> useDeleteDeviceModel(const Services& services, const QString& id);

// True for a record held in the offline queue rather than stored by the backend.
bool isOfflineRecord(const QJsonObject& record);

} // namespace kelvaro::hooks
