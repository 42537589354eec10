/*
 * Queues customers, devices and repairs created while offline, each under a generated id, and
 * keeps a cache of reference data, all as JSON inside one persisted state. Every change goes
 * through update on the whole queue. The customer and device getters return the cached rows
 * followed by the pending entries reshaped to match them.
 */
#include "store/OfflineStore.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace kelvaro {

namespace {

// Timestamps are stored as doubles because JSON numbers are doubles.
double nowMs() {
    return double(QDateTime::currentMSecsSinceEpoch());
}

// Gives an empty string when the entry is not an object or lacks the key.
QString text(const QJsonValue& entry, const char* key) {
    return entry.toObject().value(QLatin1String(key)).toString();
}

} // namespace

QJsonObject OfflineQueue::toJson() const {
    return QJsonObject{{QStringLiteral("pendingCustomers"), pendingCustomers},
                       {QStringLiteral("pendingDevices"), pendingDevices},
                       {QStringLiteral("pendingRepairs"), pendingRepairs},
                       {QStringLiteral("cachedData"),
                        cachedData ? QJsonValue(*cachedData) : QJsonValue(QJsonValue::Null)}};
}

OfflineQueue OfflineQueue::fromJson(const QJsonObject& o) {
    OfflineQueue q;
    // A missing or non-array value reads as an empty array, so a partial saved state still loads.
    q.pendingCustomers = o.value(QLatin1String("pendingCustomers")).toArray();
    q.pendingDevices = o.value(QLatin1String("pendingDevices")).toArray();
    q.pendingRepairs = o.value(QLatin1String("pendingRepairs")).toArray();
    const QJsonValue cache = o.value(QLatin1String("cachedData"));
    if (cache.isObject()) {
        q.cachedData = cache.toObject();
    }
    return q;
}

OfflineStore::OfflineStore(SettingsStore& settings, QObject* parent)
    : PersistedStore(settings, QString::fromLatin1(Key), OfflineQueue{}, Version, {}, parent) {}

QString OfflineStore::newOfflineId() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    // bounded(9) yields 0 to 8, so the suffix has 1 to 9 characters, each drawn from the 36 digits
    // and lowercase letters.
    const int length = 1 + int(QRandomGenerator::global()->bounded(9));
    for (int i = 0; i < length; ++i) {
        suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    }
    // Ids take the form offline_<milliseconds since epoch>_<suffix>, for example offline_1234_k3.
    return QStringLiteral("offline_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(suffix);
}

QString OfflineStore::addPendingCustomer(const QString& name, const QString& mobile,
                                         const QString& email) {
    const QString id = newOfflineId();
    QJsonObject entry{{QStringLiteral("id"), id},
                      {QStringLiteral("customer_name"), name},
                      {QStringLiteral("mobile_no"), mobile},
                      {QStringLiteral("created_at"), nowMs()}};
    // The email key is present only when an email was given, and getCachedCustomers copies it only
    // in that case.
    if (!email.isEmpty()) {
        entry.insert(QStringLiteral("email_id"), email);
    }
    // The id is generated before update so it can be returned to the caller.
    update([&](OfflineQueue& q) { q.pendingCustomers.append(entry); });
    return id;
}

QString OfflineStore::addPendingDevice(const QString& deviceName, const QString& brand,
                                       const QString& deviceType) {
    const QString id = newOfflineId();
    update([&](OfflineQueue& q) {
        q.pendingDevices.append(QJsonObject{{QStringLiteral("id"), id},
                                            {QStringLiteral("device_name"), deviceName},
                                            {QStringLiteral("brand"), brand},
                                            {QStringLiteral("device_type"), deviceType},
                                            {QStringLiteral("created_at"), nowMs()}});
    });
    return id;
}

QString OfflineStore::addPendingRepair(const QJsonObject& repair) {
    const QString id = newOfflineId();
    update([&](OfflineQueue& q) {
        q.pendingRepairs.append(QJsonObject{{QStringLiteral("id"), id},
                                            {QStringLiteral("data"), repair},
                                            {QStringLiteral("created_at"), nowMs()}});
    });
    return id;
}

// One routine serves all three queues, chosen by member pointer. Every entry whose id matches is
// dropped, and an unknown id leaves the list as it was.
void OfflineStore::removeFrom(QJsonArray OfflineQueue::*list, const QString& id) {
    update([&](OfflineQueue& q) {
        QJsonArray kept;
        for (const QJsonValue& entry : q.*list) {
            if (text(entry, "id") != id) {
                kept.append(entry);
            }
        }
        q.*list = kept;
    });
}

void OfflineStore::removePendingCustomer(const QString& id) {
    removeFrom(&OfflineQueue::pendingCustomers, id);
}

void OfflineStore::removePendingDevice(const QString& id) {
    removeFrom(&OfflineQueue::pendingDevices, id);
}

void OfflineStore::removePendingRepair(const QString& id) {
    removeFrom(&OfflineQueue::pendingRepairs, id);
}

void OfflineStore::clearSyncedItems() {
    // Empties the three queues but keeps cachedData.
    update([](OfflineQueue& q) {
        q.pendingCustomers = {};
        q.pendingDevices = {};
        q.pendingRepairs = {};
    });
}

int OfflineStore::pendingCount() const {
    return int(state().pendingCustomers.size() + state().pendingDevices.size() +
               state().pendingRepairs.size());
}

void OfflineStore::setCachedData(const QJsonObject& fields) {
    update([&](OfflineQueue& q) {
        // Merges at the top level only: with a cache holding brands and items, fields {items:
        // [...]} replaces items whole and keeps brands.
        QJsonObject cache = q.cachedData.value_or(QJsonObject{});
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            cache.insert(it.key(), it.value());
        }
        // lastUpdated is stamped on every call, even when fields is empty.
        cache.insert(QStringLiteral("lastUpdated"), nowMs());
        q.cachedData = cache;
    });
}

QJsonArray OfflineStore::cached(const char* field) const {
    if (!state().cachedData) {
        return {};
    }
    // Empty when nothing is cached or when the field is missing or not an array.
    return state().cachedData->value(QLatin1String(field)).toArray();
}

QJsonArray OfflineStore::getCachedBrands() const {
    return cached("brands");
}

QJsonArray OfflineStore::getCachedDefects() const {
    return cached("defects");
}

QJsonArray OfflineStore::getCachedItems() const {
    return cached("items");
}

QJsonArray OfflineStore::getCachedPriorities() const {
    return cached("priorities");
}

QJsonArray OfflineStore::getCachedDevices(const QString& brand) const {
    QJsonArray out;
    if (state().cachedData) {
        // Cached devices are kept per brand, as an object keyed by brand name.
        out = state().cachedData->value(QLatin1String("devices")).toObject().value(brand).toArray();
    }
    for (const QJsonValue& entry : state().pendingDevices) {
        if (text(entry, "brand") != brand) {
            continue;
        }
        // Pending devices take the shape of cached rows, with the offline id as name, an empty
        // model and is_active 1.
        out.append(QJsonObject{{QStringLiteral("name"), text(entry, "id")},
                               {QStringLiteral("device_name"), text(entry, "device_name")},
                               {QStringLiteral("brand"), brand},
                               {QStringLiteral("device_type"), text(entry, "device_type")},
                               {QStringLiteral("model"), QString()},
                               {QStringLiteral("is_active"), 1}});
    }
    return out;
}

QJsonArray OfflineStore::getCachedCustomers() const {
    QJsonArray out = cached("customers");
    for (const QJsonValue& entry : state().pendingCustomers) {
        // Pending customers follow the cached ones, with the offline id standing in as name.
        QJsonObject shown{{QStringLiteral("name"), text(entry, "id")},
                          {QStringLiteral("customer_name"), text(entry, "customer_name")},
                          {QStringLiteral("mobile_no"), text(entry, "mobile_no")}};
        if (entry.toObject().contains(QStringLiteral("email_id"))) {
            shown.insert(QStringLiteral("email_id"), text(entry, "email_id"));
        }
        out.append(shown);
    }
    return out;
}

} // namespace kelvaro
