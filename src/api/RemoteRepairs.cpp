/*
 * Forwards repair operations to whichever backend adapter the factory returns at the moment of
 * each call, so a change of backend takes effect on the next call. The one exception is creating a
 * repair while the network tracker reports offline. In that case the order is queued in the
 * offline store and a provisional record is returned at once, with no request sent. The offline
 * store and the sync manager take the queued order from there.
 */
#include "api/RemoteRepairs.h"

#include "api/BackendFactory.h"
#include "api/NetworkStatus.h"
#include "store/OfflineStore.h"
#include "utils/Identifiers.h"

namespace kelvaro::api {

// getBackend is called again on every operation here instead of being kept from an earlier call.
QFuture<Records> RemoteRepairs::getRepairOrders(const std::optional<Record>& filters) {
    return m_backends.getBackend()->getRepairs(filters);
}

QFuture<Record> RemoteRepairs::getRepairOrder(const QString& name) {
    return m_backends.getBackend()->getRepair(name);
}

// Only the tracker's online flag is checked here. If an online request fails, the failure reaches
// the caller through the future and the order is not queued.
QFuture<Record> RemoteRepairs::createRepairOrder(const Record& data) {
    if (m_network.isOnline()) {
        return m_backends.getBackend()->createRepair(data);
    }
    // The id returned by the queue becomes the provisional name, unless the caller already
    // supplied a name.
    const QString queued = m_offline.addPendingRepair(data);
    Record provisional = data;
    if (!data.contains(QStringLiteral("name"))) {
        provisional.insert(QStringLiteral("name"), queued);
    }
    if (!data.contains(QStringLiteral("status"))) {
        provisional.insert(QStringLiteral("status"), QStringLiteral("Pending"));
    }
    // booking_date and payment_status are always overwritten. name, status and grand_total keep
    // the caller's values when present. For example, {customer: c} becomes name=<queued id>,
    // status "Pending", grand_total 0, payment_status "Unpaid", plus the current timestamp.
    provisional.insert(QStringLiteral("booking_date"), isoTimestamp());
    if (!data.contains(QStringLiteral("grand_total"))) {
        provisional.insert(QStringLiteral("grand_total"), 0);
    }
    provisional.insert(QStringLiteral("payment_status"), QStringLiteral("Unpaid"));
    return QtFuture::makeReadyFuture(provisional);
}

QFuture<Record> RemoteRepairs::updateRepairOrder(const QString& name, const Record& data) {
    return m_backends.getBackend()->updateRepair(name, data);
}

// Sends a record with only the status field, so the update goes through the same updateRepair path
// as a full edit.
QFuture<Record> RemoteRepairs::updateRepairStatus(const QString& name, const QString& status) {
    return m_backends.getBackend()->updateRepair(name, Record{{QStringLiteral("status"), status}});
}

QFuture<Records> RemoteRepairs::getRepairStatuses() {
    return m_backends.getBackend()->getStatuses();
}

QFuture<Records> RemoteRepairs::getRepairPriorities() {
    return m_backends.getBackend()->getPriorities();
}

QFuture<Record> RemoteRepairs::getInspectionChecklist(const QString& device) {
    return m_backends.getBackend()->getInspectionChecklist(device);
}

QFuture<Records> RemoteRepairs::getMyRepairs() {
    return m_backends.getBackend()->getMyRepairs();
}

QFuture<Records> RemoteRepairs::getOverdueRepairs() {
    return m_backends.getBackend()->getOverdueRepairs();
}

QFuture<Record> RemoteRepairs::ensureDefaults() {
    return m_backends.getBackend()->ensureDefaults();
}

// Sends no request; it returns a fixed ready record with status "ok" and total 0.
QFuture<Record> RemoteRepairs::seedPOSServices() {
    return QtFuture::makeReadyFuture(
        Record{{QStringLiteral("status"), QStringLiteral("ok")},
               {QStringLiteral("message"), QStringLiteral("Service seeding moved to backend")},
               {QStringLiteral("total"), 0}});
}

} // namespace kelvaro::api
