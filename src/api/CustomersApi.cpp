/*
 * Serves customer operations from the local database in the remote backends' record shape, with
 * the fields `name`, `customer_name`, `mobile_no` and `email_id`. Reads run at once through
 * `answer`, which puts either the result or the thrown exception into a future that is already
 * finished. Writes use the repository's own futures and convert their results with the same record
 * conversion.
 */
#include "api/CustomersApi.h"

#include "db/DbError.h"
#include "db/repositories/CustomerRepository.h"

#include <QPromise>

namespace kelvaro::api {

namespace {

// Missing contact fields are left out rather than sent as null, since any field of a remote record
// may be absent.
QJsonObject toRecord(const Customer& c) {
    QJsonObject record{{QStringLiteral("name"), c.id},
                       {QStringLiteral("customer_name"), c.customer_name}};
    if (c.mobile_no) {
        record.insert(QStringLiteral("mobile_no"), *c.mobile_no);
    }
    if (c.email_id) {
        record.insert(QStringLiteral("email_id"), *c.email_id);
    }
    return record;
}

QJsonArray toRecords(const QList<Customer>& customers) {
    QJsonArray records;
    for (const Customer& c : customers) {
        records.append(toRecord(c));
    }
    return records;
}

// Only string values count. A number, a null or a missing key gives nullopt, and the field is
// treated as not given.
std::optional<QString> field(const QJsonObject& fields, const char* key) {
    const QJsonValue value = fields.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// `read` runs immediately on the calling thread. Anything it throws, such as DbError for a missing
// customer, becomes the future's exception instead of escaping the caller.
template <typename Fn>
auto answer(Fn&& read) -> QFuture<std::invoke_result_t<Fn>> {
    QPromise<std::invoke_result_t<Fn>> promise;
    promise.start();
    try {
        promise.addResult(read());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
    return promise.future();
}

const QString NotFound = QStringLiteral("Customer not found");

} // namespace

CustomersApi::CustomersApi(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<QJsonArray> CustomersApi::getCustomers(const QString& search) {
    return answer([this, search] {
        CustomerRepository customers(m_database);
        // A search shorter than MinSearchLength, including an empty one, lists NewestCount
        // customers from findAll instead.
        return toRecords(search.size() >= MinSearchLength ? customers.search(search)
                                                          : customers.findAll(NewestCount));
    });
}

QFuture<QJsonObject> CustomersApi::getCustomer(const QString& id) {
    return answer([this, id] {
        const auto customer = CustomerRepository(m_database).findById(id);
        if (!customer) {
            throw db::DbError(NotFound);
        }
        return toRecord(*customer);
    });
}

QFuture<QJsonObject> CustomersApi::createCustomer(const QJsonObject& fields) {
    CreateCustomerData data;
    // A missing or non-string customer_name becomes an empty string before it reaches the
    // repository.
    data.customer_name = field(fields, "customer_name").value_or(QString());
    data.mobile_no = field(fields, "mobile_no");
    data.email_id = field(fields, "email_id");
    return CustomerRepository(m_database).create(data).then([](const Customer& c) {
        return toRecord(c);
    });
}

QFuture<QJsonObject> CustomersApi::updateCustomer(const QString& id, const QJsonObject& fields) {
    UpdateCustomerData data;
    data.customer_name = field(fields, "customer_name");
    data.mobile_no = field(fields, "mobile_no");
    data.email_id = field(fields, "email_id");
    return CustomerRepository(m_database)
        .update(id, data)
        .then([](const std::optional<Customer>& c) {
            // An update of an unknown id resolves to nullopt. It is turned into the same "Customer
            // not found" error that getCustomer gives.
            if (!c) {
                throw db::DbError(NotFound);
            }
            return toRecord(*c);
        });
}

QFuture<QJsonArray> CustomersApi::searchCustomers(const QString& query) {
    return answer(
        [this, query] { return toRecords(CustomerRepository(m_database).search(query)); });
}

QFuture<QString> CustomersApi::quickCreateCustomer(const QString& customerName,
                                                   const QString& contactNumber,
                                                   const std::optional<QString>& email) {
    qInfo("quickCreateCustomer: %s", qPrintable(customerName));
    return CustomerRepository(m_database)
        .quickCreate(customerName, contactNumber, email)
        .then([](const QString& id) {
            qInfo("quickCreateCustomer: created %s", qPrintable(id));
            return id;
        })
        .onFailed([](const db::DbError& e) -> QString {
            qWarning("quickCreateCustomer failed: %s", qPrintable(e.message()));
            throw e;
        });
}

} // namespace kelvaro::api
