/*
 * Translates each BackendAdapter operation into one call on the ERP client: list, get, create and
 * update requests on named doctypes, or a server method reached through MethodPath. List calls
 * pass a filter object, the field names wanted, an optional sort order and an optional count; the
 * answers come back as Records or Record without remapping, except where a method's JSON value is
 * narrowed to an object or array. The file also holds the base class's default pushToERPNext,
 * which reports failure for any backend that does not override it.
 */
#include "api/ERPNextAdapter.h"

#include "api/ApiClient.h"

#include <QFuture>

namespace kelvaro::api {

namespace {

// Doctype names shared by the list, get, create and update calls below.
const QString kCustomer = QStringLiteral("Customer");
const QString kBrand = QStringLiteral("Brand");
const QString kDevice = QStringLiteral("Device");
const QString kDefect = QStringLiteral("Defect");
const QString kItem = QStringLiteral("Item");
const QString kRepairOrder = QStringLiteral("Repair Order");

// Builds a Frappe "like" condition that matches anywhere in the field: "ann" gives ["like",
// "%ann%"].
QJsonValue likePattern(const QString& text) {
    return QJsonArray{QStringLiteral("like"), QString(QLatin1Char('%') + text + QLatin1Char('%'))};
}

// A value that is not an array becomes an empty list.
Records toRecords(const QJsonValue& v) {
    return v.toArray();
}

} // namespace

// Prefixes the method name with MethodPath: "get_my_repairs" calls
// "kelvaro.kelvaro.doctype.repair_order.repair_order.get_my_repairs".
QFuture<QJsonValue> ERPNextAdapter::method(const char* name,
                                           const std::optional<QJsonObject>& args) {
    return m_client.frappeCall(QLatin1String(MethodPath) + QLatin1String(name), args);
}

// An empty search leaves the filter object empty and lists every customer by name; otherwise only
// customer_name is matched, unlike searchCustomers, which also matches mobile_no.
QFuture<Records> ERPNextAdapter::getCustomers(const QString& search) {
    QJsonObject filters;
    if (!search.isEmpty()) {
        filters.insert(QStringLiteral("customer_name"), likePattern(search));
    }
    return m_client.frappeGetList(
        kCustomer, {filters,
                    QStringList{QStringLiteral("name"), QStringLiteral("customer_name"),
                                QStringLiteral("mobile_no"), QStringLiteral("email_id"),
                                QStringLiteral("customer_type")},
                    QStringLiteral("customer_name asc"), std::nullopt});
}

QFuture<Record> ERPNextAdapter::getCustomer(const QString& id) {
    return m_client.frappeGetDoc(kCustomer, id);
}

// Only this create adds a doctype key to the copied fields; the other creates send their fields as
// given.
QFuture<Record> ERPNextAdapter::createCustomer(const Record& fields) {
    Record doc = fields;
    doc.insert(QStringLiteral("doctype"), kCustomer);
    return m_client.frappeCreateDoc(kCustomer, doc);
}

QFuture<Record> ERPNextAdapter::updateCustomer(const QString& id, const Record& fields) {
    return m_client.frappeUpdateDoc(kCustomer, id, fields);
}

// One "or" object matches the query in either name or phone, with 20 passed where getCustomers
// passes no count.
QFuture<Records> ERPNextAdapter::searchCustomers(const QString& query) {
    const QJsonObject filters{
        {QStringLiteral("or"), QJsonObject{{QStringLiteral("customer_name"), likePattern(query)},
                                           {QStringLiteral("mobile_no"), likePattern(query)}}}};
    return m_client.frappeGetList(
        kCustomer, {filters,
                    QStringList{QStringLiteral("name"), QStringLiteral("customer_name"),
                                QStringLiteral("mobile_no"), QStringLiteral("email_id")},
                    QStringLiteral("customer_name asc"), 20});
}

// Only brands with is_active 1 are listed, so a brand with another value there never reaches the
// catalogue.
QFuture<Records> ERPNextAdapter::getBrands() {
    return m_client.frappeGetList(
        kBrand, {QJsonObject{{QStringLiteral("is_active"), 1}},
                 QStringList{QStringLiteral("name"), QStringLiteral("brand_name")}, std::nullopt,
                 std::nullopt});
}

// New brands are created active so that getBrands lists them.
QFuture<Record> ERPNextAdapter::createBrand(const QString& name) {
    return m_client.frappeCreateDoc(
        kBrand, {{QStringLiteral("brand_name"), name}, {QStringLiteral("is_active"), 1}});
}

// The brand condition is added to the same object as is_active, so both must hold.
QFuture<Records> ERPNextAdapter::getDevices(const QString& brand) {
    QJsonObject filters{{QStringLiteral("is_active"), 1}};
    if (!brand.isEmpty()) {
        filters.insert(QStringLiteral("brand"), brand);
    }
    return m_client.frappeGetList(
        kDevice,
        {filters,
         QStringList{QStringLiteral("name"), QStringLiteral("device_name"), QStringLiteral("brand"),
                     QStringLiteral("model"), QStringLiteral("device_type")},
         std::nullopt, std::nullopt});
}

QFuture<Record> ERPNextAdapter::getDevice(const QString& id) {
    return m_client.frappeGetDoc(kDevice, id);
}

QFuture<Record> ERPNextAdapter::createDevice(const Record& fields) {
    Record doc = fields;
    // insert replaces any is_active already in fields, so a device is always created active.
    doc.insert(QStringLiteral("is_active"), 1);
    return m_client.frappeCreateDoc(kDevice, doc);
}

QFuture<Record> ERPNextAdapter::updateDevice(const QString& id, const Record& fields) {
    return m_client.frappeUpdateDoc(kDevice, id, fields);
}

// Each non-empty argument adds one more condition beside is_active; with both empty every active
// defect is listed.
QFuture<Records> ERPNextAdapter::getDefects(const QString& device, const QString& brand) {
    QJsonObject filters{{QStringLiteral("is_active"), 1}};
    if (!device.isEmpty()) {
        filters.insert(QStringLiteral("device"), device);
    }
    if (!brand.isEmpty()) {
        filters.insert(QStringLiteral("brand"), brand);
    }
    return m_client.frappeGetList(
        kDefect, {filters,
                  QStringList{QStringLiteral("name"), QStringLiteral("defect_title"),
                              QStringLiteral("selling_price"), QStringLiteral("device")},
                  std::nullopt, std::nullopt});
}

QFuture<Record> ERPNextAdapter::createDefect(const Record& fields) {
    Record doc = fields;
    // As in createDevice, any caller-given is_active is overwritten with 1.
    doc.insert(QStringLiteral("is_active"), 1);
    return m_client.frappeCreateDoc(kDefect, doc);
}

// Lists stock items only, passing 500 as the count.
QFuture<Records> ERPNextAdapter::getItems() {
    return m_client.frappeGetList(
        kItem, {QJsonObject{{QStringLiteral("is_stock_item"), 1}},
                QStringList{QStringLiteral("name"), QStringLiteral("item_name"),
                            QStringLiteral("standard_rate"), QStringLiteral("item_group")},
                std::nullopt, 500});
}

// The caller's filters go through untouched, and std::nullopt sends none; rows come
// newest-modified first.
QFuture<Records> ERPNextAdapter::getRepairs(const std::optional<Record>& filters) {
    return m_client.frappeGetList(
        kRepairOrder,
        {filters,
         QStringList{QStringLiteral("name"), QStringLiteral("customer"),
                     QStringLiteral("customer_name"), QStringLiteral("brand"),
                     QStringLiteral("device"), QStringLiteral("status"), QStringLiteral("priority"),
                     QStringLiteral("tracking_id"), QStringLiteral("booking_date"),
                     QStringLiteral("grand_total"), QStringLiteral("payment_status")},
         QStringLiteral("modified desc"), std::nullopt});
}

QFuture<Record> ERPNextAdapter::getRepair(const QString& id) {
    return m_client.frappeGetDoc(kRepairOrder, id);
}

QFuture<Record> ERPNextAdapter::createRepair(const Record& fields) {
    return m_client.frappeCreateDoc(kRepairOrder, fields);
}

QFuture<Record> ERPNextAdapter::updateRepair(const QString& id, const Record& fields) {
    return m_client.frappeUpdateDoc(kRepairOrder, id, fields);
}

// An empty filter object lists every status.
QFuture<Records> ERPNextAdapter::getStatuses() {
    return m_client.frappeGetList(
        QStringLiteral("Repair Status"),
        {QJsonObject{},
         QStringList{QStringLiteral("name"), QStringLiteral("status_name"), QStringLiteral("color"),
                     QStringLiteral("is_default"), QStringLiteral("notify_customer")},
         std::nullopt, std::nullopt});
}

QFuture<Records> ERPNextAdapter::getPriorities() {
    return m_client.frappeGetList(
        QStringLiteral("Repair Priority"),
        {QJsonObject{},
         QStringList{QStringLiteral("name"), QStringLiteral("priority_name"),
                     QStringLiteral("extra_charge"), QStringLiteral("is_default")},
         std::nullopt, std::nullopt});
}

// A method answer that is not an object becomes an empty record.
QFuture<Record> ERPNextAdapter::getDashboardStats() {
    return method("get_dashboard_stats").then([](const QJsonValue& v) { return v.toObject(); });
}

QFuture<Record> ERPNextAdapter::getInspectionChecklist(const QString& device) {
    return method("get_inspection_checklist", QJsonObject{{QStringLiteral("device"), device}})
        .then([](const QJsonValue& v) { return v.toObject(); });
}

QFuture<Records> ERPNextAdapter::getMyRepairs() {
    return method("get_my_repairs").then(toRecords);
}

QFuture<Records> ERPNextAdapter::getOverdueRepairs() {
    return method("get_overdue_repairs").then(toRecords);
}

// Reduces the server answer to its status and message text, read through jsonText.
QFuture<Record> ERPNextAdapter::ensureDefaults() {
    return method("ensure_defaults").then([](const QJsonValue& v) {
        return Record{{QStringLiteral("status"), jsonText(v, QStringLiteral("status"))},
                      {QStringLiteral("message"), jsonText(v, QStringLiteral("message"))}};
    });
}

// Base default for adapters that do not override it: a finished future with a failed result, and
// no request is made.
QFuture<PushResult> BackendAdapter::pushToERPNext(const QString&, const QString&, const QString&) {
    return QtFuture::makeReadyFuture(
        PushResult{false, QStringLiteral("This backend cannot push to ERPNext")});
}

} // namespace kelvaro::api
