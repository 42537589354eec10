#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kelvaro::api {

// Records exchanged with a remote backend carry ERPNext's field names, and any field may be
// absent, so they travel as JSON objects (Customer, Brand, Device, Defect, Item, RepairOrder,
// RepairStatus, RepairPriority, DashboardStats, InspectionItem) read with jsonText/jsonNumber.
using Record = QJsonObject;
using Records = QJsonArray;

// The result of pushToERPNext.
struct PushResult {
    bool success = false;
    QString message;
};

// The one door to a remote backend for brands, devices, defects, items, customers and repair
// orders. Callers get the adapter of the current mode from getBackend and never ask which
// backend it is. Every operation that makes a request fails with that client's HttpError.
class BackendAdapter {
public:
    virtual ~BackendAdapter() = default;

    virtual QFuture<Records> getCustomers(const QString& search = {}) = 0;
    virtual QFuture<Record> getCustomer(const QString& id) = 0;
    virtual QFuture<Record> createCustomer(const Record& fields) = 0;
    virtual QFuture<Record> updateCustomer(const QString& id, const Record& fields) = 0;
    virtual QFuture<Records> searchCustomers(const QString& query) = 0;

    virtual QFuture<Records> getBrands() = 0;
    virtual QFuture<Record> createBrand(const QString& name) = 0;
    virtual QFuture<Records> getDevices(const QString& brand = {}) = 0;
    virtual QFuture<Record> getDevice(const QString& id) = 0;
    virtual QFuture<Record> createDevice(const Record& fields) = 0;
    virtual QFuture<Record> updateDevice(const QString& id, const Record& fields) = 0;

    virtual QFuture<Records> getDefects(const QString& device = {}, const QString& brand = {}) = 0;
    virtual QFuture<Record> createDefect(const Record& fields) = 0;
    virtual QFuture<Records> getItems() = 0;

    virtual QFuture<Records> getRepairs(const std::optional<Record>& filters = std::nullopt) = 0;
    virtual QFuture<Record> getRepair(const QString& id) = 0;
    virtual QFuture<Record> createRepair(const Record& fields) = 0;
    virtual QFuture<Record> updateRepair(const QString& id, const Record& fields) = 0;

    virtual QFuture<Records> getStatuses() = 0;
    virtual QFuture<Records> getPriorities() = 0;
    virtual QFuture<Record> getDashboardStats() = 0;
    // An object with `template_name` and `items`, or an empty object for none.
    virtual QFuture<Record> getInspectionChecklist(const QString& device) = 0;
    virtual QFuture<Records> getMyRepairs() = 0;
    virtual QFuture<Records> getOverdueRepairs() = 0;
    virtual QFuture<Record> ensureDefaults() = 0;

    // Only the marketplace adapter copies its records to an ERPNext site.
    virtual bool canPushToERPNext() const { return false; }
    virtual QFuture<PushResult> pushToERPNext(const QString& siteUrl, const QString& apiKey,
                                              const QString& apiSecret);
    // Whether pushToERPNext does anything on this backend (only a standalone shop has data to
    // move).
    virtual bool supportsPushToERPNext() const { return false; }
};

} // namespace kelvaro::api
