/*
 * Serves customer lists and single customers to screens through the query cache, and runs the
 * customer writes. Reads go to CustomerRepository on the calling thread through readNow.
 * toAppCustomer turns their results into the app's JSON shape before the cache stores and restores
 * them with jsonCodec. Writes are wrapped in the cache's mutation with the keys to mark stale, and
 * then in withNotices with their success and failure texts.
 */
#include "hooks/useCustomers.h"

#include "db/DbError.h"
#include "db/repositories/CustomerRepository.h"
#include "hooks/MutationNotices.h"
#include "hooks/QueryCache.h"
#include "hooks/ScreenReads.h"
#include "hooks/Services.h"
#include "hooks/useAnalytics.h"
#include "i18n/I18n.h"

namespace kelvaro::hooks {

namespace {

// Searches start at two characters. With fewer, the list shows the newest NewestCount (50)
// customers.
constexpr int MinSearchLength = 2;
constexpr int NewestCount = 50;

QJsonArray toAppCustomers(const QList<Customer>& customers) {
    QJsonArray list;
    for (const Customer& c : customers) {
        list.append(toAppCustomer(c));
    }
    return list;
}

// Stores the value as JSON unchanged. On reading, a value of the wrong JSON type gives nullopt
// rather than an empty array or object.
template <typename T>
QueryCodec<T> jsonCodec() {
    return {[](const T& value) { return QJsonValue(value); },
            [](const QJsonValue& json) -> std::optional<T> {
                if constexpr (std::is_same_v<T, QJsonArray>) {
                    return json.isArray() ? std::optional<T>(json.toArray()) : std::nullopt;
                } else {
                    return json.isObject() ? std::optional<T>(json.toObject()) : std::nullopt;
                }
            }};
}

// A key that is absent or holds no string gives nullopt, so the write data keeps a missing field
// apart from an empty text.
std::optional<QString> text(const QJsonObject& customer, const char* key) {
    const QJsonValue value = customer.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Thrown as a DbError both when a read finds no customer and when an update reports none, so both
// fail their future with this message.
const QString NotFound = QStringLiteral("Customer not found");

} // namespace

// readOrLog yields an optional that wraps the repository's optional. value_or(nullopt) flattens
// them, so a failed read (logged) and a missing customer both return nullopt.
std::optional<Customer> readCustomer(const Services& services, const QString& id) {
    return readOrLog("Error loading customer",
                     [&] { return CustomerRepository(*services.database).findById(id); })
        .value_or(std::nullopt);
}

// `name` repeats the id, and whatsapp_number is exposed as whatsappNumber. Unset optional fields
// are left out rather than written as null.
QJsonObject toAppCustomer(const Customer& c) {
    QJsonObject json{{QStringLiteral("id"), c.id},
                     {QStringLiteral("name"), c.id},
                     {QStringLiteral("customer_name"), c.customer_name}};
    if (c.mobile_no) {
        json.insert(QStringLiteral("mobile_no"), *c.mobile_no);
    }
    if (c.email_id) {
        json.insert(QStringLiteral("email_id"), *c.email_id);
    }
    if (c.whatsapp_number) {
        json.insert(QStringLiteral("whatsappNumber"), *c.whatsapp_number);
    }
    return json;
}

QueryKey customersKey() {
    return {QStringLiteral("customers")};
}

QueryKey customerKey(const QString& id) {
    return {QStringLiteral("customer"), id};
}

// The search text is part of the key, so each text has its own cached list. With "a" (one
// character) the read ignores the text and returns findAll(50).
QueryObserver* useCustomers(const Services& services, const QString& search, QObject* owner) {
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{customersKey() << search,
                                 [database, search] {
                                     return readNow([database, search] {
                                         CustomerRepository customers(*database);
                                         return toAppCustomers(
                                             search.size() >= MinSearchLength
                                                 ? customers.search(search)
                                                 : customers.findAll(NewestCount));
                                     });
                                 },
                                 jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useCustomer(const Services& services, const QString& id, QObject* owner) {
    // An empty id starts no query; the caller gets null.
    if (id.isEmpty()) {
        return nullptr;
    }
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonObject>{customerKey(id),
                                  [database, id] {
                                      return readNow([database, id] {
                                          const auto c = CustomerRepository(*database).findById(id);
                                          if (!c) {
                                              // Throwing inside the read turns a missing customer
                                              // into a failed query with the NotFound message, not
                                              // an empty object.
                                              throw db::DbError(NotFound);
                                          }
                                          return toAppCustomer(*c);
                                      });
                                  },
                                  jsonCodec<QJsonObject>()},
        owner);
}

QueryObserver* useSearchCustomers(const Services& services, const QString& query, QObject* owner) {
    // Below two characters no query is made. Unlike useCustomers, there is no list of the newest
    // customers here.
    if (query.size() < MinSearchLength) {
        return nullptr;
    }
    db::LocalDatabase* database = services.database;
    // The key is {"searchCustomers", query}, not one under {"customers"}.
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("searchCustomers"), query},
                                 [database, query] {
                                     return readNow([database, query] {
                                         return toAppCustomers(
                                             CustomerRepository(*database).search(query));
                                     });
                                 },
                                 jsonCodec<QJsonArray>()},
        owner);
}

QFuture<QJsonObject> useCreateCustomer(const Services& services, const QJsonObject& customer) {
    CreateCustomerData data;
    // A missing name becomes an empty text; the other fields stay nullopt when absent or not
    // strings.
    data.customer_name = text(customer, "customer_name").value_or(QString());
    data.mobile_no = text(customer, "mobile_no");
    data.email_id = text(customer, "email_id");
    data.whatsapp_number = text(customer, "whatsappNumber");
    db::LocalDatabase* database = services.database;
    QFuture<QJsonObject> write = CustomerRepository(*database).create(data).then(
        [](const Customer& c) { return toAppCustomer(c); });
    // A new customer changes the shop's figures, so the figure keys are marked stale along with
    // the lists.
    return withNotices(services.queryCache->mutation(write, withFigures({customersKey()})),
                       i18n().t(QStringLiteral("notices.customerCreated")),
                       i18n().t(QStringLiteral("notices.customerCreateFailed")));
}

QFuture<QJsonObject> useUpdateCustomer(const Services& services, const QString& id,
                                       const QJsonObject& customer) {
    UpdateCustomerData data;
    // Every field is optional here: a field left out of `customer` stays nullopt in the update
    // data.
    data.customer_name = text(customer, "customer_name");
    data.mobile_no = text(customer, "mobile_no");
    data.email_id = text(customer, "email_id");
    data.whatsapp_number = text(customer, "whatsappNumber");
    db::LocalDatabase* database = services.database;
    QFuture<QJsonObject> write =
        CustomerRepository(*database).update(id, data).then([](const std::optional<Customer>& c) {
            // The repository reports an unknown id as nullopt; throwing here fails the write with
            // NotFound.
            if (!c) {
                throw db::DbError(NotFound);
            }
            return toAppCustomer(*c);
        });
    // Only the lists and this customer's key are marked stale; the figure keys are not included.
    return withNotices(services.queryCache->mutation(write, {customersKey(), customerKey(id)}),
                       i18n().t(QStringLiteral("notices.customerUpdated")),
                       i18n().t(QStringLiteral("notices.customerUpdateFailed")));
}

QFuture<QString> useQuickCreateCustomer(const Services& services, const QString& customerName,
                                        const QString& contactNumber,
                                        const std::optional<QString>& email) {
    db::LocalDatabase* database = services.database;
    QFuture<QString> write =
        CustomerRepository(*database).quickCreate(customerName, contactNumber, email);
    // Marks the same keys as a full creation: the customer lists and the figures.
    return withNotices(services.queryCache->mutation(write, withFigures({customersKey()})),
                       i18n().t(QStringLiteral("notices.customerCreatedShort")),
                       i18n().t(QStringLiteral("notices.customerCreateFailed")));
}

} // namespace kelvaro::hooks
