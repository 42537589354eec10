/*
 * Declares the ERP backend adapter: every BackendAdapter operation is overridden and carried out
 * through one ApiClient held by reference. Server-side methods are addressed by appending their
 * name to MethodPath in the private method helper.
 */
#pragma once

#include "api/BackendAdapter.h"

namespace kelvaro::api {

class ApiClient;

// Each operation is one Frappe call on the ERP client; server methods belong to the Kelvaro
// application on the site.
class ERPNextAdapter : public BackendAdapter {
public:
    // Dotted module path of the server methods; method() appends the method name directly, so it
    // must end with a dot.
    static constexpr auto MethodPath = "kelvaro.kelvaro.doctype.repair_order.repair_order.";

    // Only a reference is stored, so the client must outlive the adapter.
    explicit ERPNextAdapter(ApiClient& client)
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

private:
    // Runs a server method through frappeCall; args defaults to none for methods that take no
    // parameters.
    QFuture<QJsonValue> method(const char* name,
                               const std::optional<QJsonObject>& args = std::nullopt);
    // Shared client that carries every request this adapter makes.
    ApiClient& m_client;
};

} // namespace kelvaro::api
