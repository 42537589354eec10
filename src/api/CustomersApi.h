#pragma once

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kelvaro {
namespace db {
class LocalDatabase;
}
} // namespace kelvaro

namespace kelvaro::api {

// The customer calls of the repair intake. Customers are local only: these read and write the
// local register and never reach a remote backend. Records are the narrow remote shape
// {name (= id), customer_name, mobile_no, email_id}; every call answers asynchronously.
class CustomersApi {
public:
    static constexpr int NewestCount = 50;
    static constexpr int MinSearchLength = 2;

    explicit CustomersApi(db::LocalDatabase& database);

    // Two characters or more search name, phone, e-mail and WhatsApp; fewer list the newest.
    QFuture<QJsonArray> getCustomers(const QString& search = {});
    // Fails with "Customer not found" for an unknown id.
    QFuture<QJsonObject> getCustomer(const QString& id);
    // Only customer_name, mobile_no and email_id of `fields` are used.
    QFuture<QJsonObject> createCustomer(const QJsonObject& fields);
    QFuture<QJsonObject> updateCustomer(const QString& id, const QJsonObject& fields);
    QFuture<QJsonArray> searchCustomers(const QString& query);
    // Resolves to the new customer's id.
    QFuture<QString> quickCreateCustomer(const QString& customerName, const QString& contactNumber,
                                         const std::optional<QString>& email = {});

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro::api
