#pragma once

#include "api/BackendAdapter.h"

namespace kelvaro::api {

class MarketplaceClient;

// The backend adapter over the marketplace server: customers and repairs live there; brands
// and device models come from its parts catalogue; the rest is answered locally.
class MarketplaceAdapter : public BackendAdapter {
public:
    explicit MarketplaceAdapter(MarketplaceClient& client)
        : m_client(client) {}

    QFuture<Records> getCustomers(const QString& search = {}) override;
    QFuture<Record> getCustomer(const QString& id) override;
    QFuture<Record> createCustomer(const Record& fields) override;
    QFuture<Record> updateCustomer(const QString& id, const Record& fields) override;
    QFuture<Records> searchCustomers(const QString& query) override;
    QFuture<Records> getBrands() override;
    QFuture<Record> createBrand(const QString& name) override;
    QFuture<Records> getDevices(const QString& brand = {}) override;
    QFuture<Record> getDevice(const QString& id) override;
    QFuture<Record> createDevice(const Record& fields) override;
    QFuture<Record> updateDevice(const QString& id, const Record& fields) override;
    QFuture<Records> getDefects(const QString& device = {}, const QString& brand = {}) override;
    QFuture<Record> createDefect(const Record& fields) override;
    QFuture<Records> getItems() override;
    QFuture<Records> getRepairs(const std::optional<Record>& filters = std::nullopt) override;
    QFuture<Record> getRepair(const QString& id) override;
    QFuture<Record> createRepair(const Record& fields) override;
    QFuture<Record> updateRepair(const QString& id, const Record& fields) override;
    QFuture<Records> getStatuses() override;
    QFuture<Records> getPriorities() override;
    QFuture<Record> getDashboardStats() override;
    QFuture<Record> getInspectionChecklist(const QString& device) override;
    QFuture<Records> getMyRepairs() override;
    QFuture<Records> getOverdueRepairs() override;
    QFuture<Record> ensureDefaults() override;

    bool canPushToERPNext() const override { return true; }
    // Copies the marketplace customers and repairs to an ERPNext site, one record at a time.
    // Reports the numbers the site actually created; a site that takes none is no success.
    QFuture<PushResult> pushToERPNext(const QString& siteUrl, const QString& apiKey,
                                      const QString& apiSecret) override;
    bool supportsPushToERPNext() const override { return true; }

    static Record customerFromWire(const QJsonValue& wire);
    static QJsonObject customerToWire(const Record& customer);

private:
    MarketplaceClient& m_client;
};

} // namespace kelvaro::api
