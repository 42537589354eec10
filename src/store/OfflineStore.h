#pragma once

#include "store/PersistedState.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kelvaro {

// The offline queue's fields: records meant for a remote backend while offline, oldest first,
// and a cache of remote reference lists (none until first written).
struct OfflineQueue {
    QJsonArray pendingCustomers; // id, customer_name, mobile_no, email_id?, created_at
    QJsonArray pendingDevices;   // id, device_name, brand, device_type, created_at
    QJsonArray pendingRepairs;   // id, data (the caller's fields, unchanged), created_at
    std::optional<QJsonObject> cachedData;

    QJsonObject toJson() const;
    static OfflineQueue fromJson(const QJsonObject& o);
    bool operator==(const OfflineQueue&) const = default;
};

// `useOfflineStore`: persisted under "kelvaro-offline-storage", version 1.
class OfflineStore : public PersistedStore<OfflineQueue> {
    Q_OBJECT
public:
    static constexpr auto Key = "kelvaro-offline-storage";
    static constexpr int Version = 1;

    explicit OfflineStore(SettingsStore& settings, QObject* parent = nullptr);

    // "offline_", the time in milliseconds, "_" and up to nine random base-36 characters.
    static QString newOfflineId();

    QString addPendingCustomer(const QString& name, const QString& mobile,
                               const QString& email = {});
    QString addPendingDevice(const QString& deviceName, const QString& brand,
                             const QString& deviceType);
    QString addPendingRepair(const QJsonObject& repair);
    void removePendingCustomer(const QString& id);
    void removePendingDevice(const QString& id);
    void removePendingRepair(const QString& id);
    void clearSyncedItems();
    int pendingCount() const;

    // Replaces the given cache fields, keeps the others, stamps lastUpdated.
    void setCachedData(const QJsonObject& fields);
    QJsonArray getCachedBrands() const;
    QJsonArray getCachedDefects() const;
    QJsonArray getCachedItems() const;
    QJsonArray getCachedPriorities() const;
    // Cached devices of the brand, then the queued devices of that brand.
    QJsonArray getCachedDevices(const QString& brand) const;
    // Cached customers, then the queued customers.
    QJsonArray getCachedCustomers() const;

private:
    QJsonArray cached(const char* field) const;
    void removeFrom(QJsonArray OfflineQueue::*list, const QString& id);
};

} // namespace kelvaro
