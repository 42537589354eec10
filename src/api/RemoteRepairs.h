#pragma once

#include "api/BackendAdapter.h"

namespace kelvaro {
class OfflineStore;
}

namespace kelvaro::api {

class BackendFactory;
class NetworkStatusTracker;

// The remote repair operations: each on the adapter getBackend returns. Creating a repair
// while offline queues it and answers a provisional order at once.
class RemoteRepairs {
public:
    RemoteRepairs(BackendFactory& backends, NetworkStatusTracker& network, OfflineStore& offline)
        : m_backends(backends)
        , m_network(network)
        , m_offline(offline) {}

    QFuture<Records> getRepairOrders(const std::optional<Record>& filters = std::nullopt);
    QFuture<Record> getRepairOrder(const QString& name);
    QFuture<Record> createRepairOrder(const Record& data);
    QFuture<Record> updateRepairOrder(const QString& name, const Record& data);
    QFuture<Record> updateRepairStatus(const QString& name, const QString& status);
    QFuture<Records> getRepairStatuses();
    QFuture<Records> getRepairPriorities();
    QFuture<Record> getInspectionChecklist(const QString& device);
    QFuture<Records> getMyRepairs();
    QFuture<Records> getOverdueRepairs();
    QFuture<Record> ensureDefaults();
    QFuture<Record> seedPOSServices();

private:
    BackendFactory& m_backends;
    NetworkStatusTracker& m_network;
    OfflineStore& m_offline;
};

} // namespace kelvaro::api
