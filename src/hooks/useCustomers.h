#pragma once

#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"
#include "records/Customer.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace kelvaro {
struct Services;
}

namespace kelvaro::hooks {

// Customers as screens see them: {id, name (= id), customer_name, mobile_no, email_id,
// whatsappNumber}, absent texts left out.
QJsonObject toAppCustomer(const Customer& customer);

// One customer as stored now (a short read for a receipt or a resumed cart); nullopt when there
// is none, or when it could not be read (logged).
std::optional<Customer> readCustomer(const Services& services, const QString& id);

// {"customers"}: every cached customer list lives under it.
QueryKey customersKey();
// {"customer", id}
QueryKey customerKey(const QString& id);

// The customer list of a picker (QJsonArray of app customers): with a search text of two
// characters or more, the first 20 matches by name; otherwise the 50 newest customers.
QueryObserver* useCustomers(const Services& services, const QString& search, QObject* owner);
// One customer (QJsonObject); fails with "Customer not found". Null for an empty id.
QueryObserver* useCustomer(const Services& services, const QString& id, QObject* owner);
// The matches of `query` (QJsonArray); null while the query is shorter than two characters.
QueryObserver* useSearchCustomers(const Services& services, const QString& query, QObject* owner);

// Writes with their notices. Each marks the customer lists stale on success, shows "Client créé
// avec succès" / "Client mis à jour" / "Client créé", and on failure the error's message (or
// "Failed to create customer" / "Failed to update customer"); the future fails too.
QFuture<QJsonObject> useCreateCustomer(const Services& services, const QJsonObject& customer);
QFuture<QJsonObject> useUpdateCustomer(const Services& services, const QString& id,
                                       const QJsonObject& customer);
QFuture<QString> useQuickCreateCustomer(const Services& services, const QString& customerName,
                                        const QString& contactNumber,
                                        const std::optional<QString>& email = {});

} // namespace kelvaro::hooks
