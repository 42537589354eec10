/*
 * Converts repairs between local records and the JSON order form that screens read. Outward,
 * toRepairOrder and toRepairSummary write the form's field names, copy the first device's fields
 * to the top level and turn the related records into arrays. Inward, the converters read form
 * objects into the repository's input structs through a few small readers: text fields also accept
 * numbers, and number fields also accept numeric text. A number field holding anything else throws
 * DbError, so one bad value fails the whole conversion. The rest lists the built-in statuses and
 * priorities and decides whether an order is overdue.
 */
#include "hooks/RepairOrderForm.h"

#include "db/DbError.h"

#include <QDateTime>

namespace kelvaro::hooks {

namespace {

// An unset value is written as JSON null, not left out, so each field this file writes is always
// present in the object.
QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// Absent and null both count as missing. Fields that can arrive under two names use this to choose
// which one to read.
bool present(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    return !value.isUndefined() && !value.isNull();
}

// A string passes through unchanged and a number becomes its text, so 12 gives "12" and 1.5 gives
// "1.5". A boolean, array, object, null or absent field yields nullopt and never throws.
std::optional<QString> optionalText(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble());
    }
    return std::nullopt;
}

// Absent, null or blank text means no value. A number is taken as it is, and text is trimmed
// before parsing, so " 12.5 " gives 12.5. Anything else throws "<key> must be a number": text that
// does not parse, and also a boolean, array or object.
std::optional<double> optionalNumber(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (value.isDouble()) {
        return value.toDouble();
    }
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty()) {
            return std::nullopt;
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok) {
            return number;
        }
    }
    throw db::DbError(QLatin1String(key) + QStringLiteral(" must be a number"));
}

// A JSON boolean is read directly. Anything else goes through the number rule: absent or null
// gives false, "1" or 2 gives true, "0" gives false, and non-numeric text throws.
bool flag(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isBool()) {
        return value.toBool();
    }
    return optionalNumber(json, key).value_or(0) != 0;
}

// A missing field or a non-array value yields an empty array, so the loops over it simply run zero
// times.
QJsonArray objects(const QJsonObject& json, const char* key) {
    return json.value(QLatin1String(key)).toArray();
}

} // namespace

// Some values are written under more than one name. total_amount also fills total_service_amount
// and grand_total, and created_at fills both creation and booking_date. The record's id becomes
// name.
QJsonObject toRepairOrder(const Repair& repair) {
    QJsonObject order{
        {QStringLiteral("name"), repair.id},
        {QStringLiteral("tracking_id"), repair.tracking_id},
        {QStringLiteral("customer"), orNull(repair.customer_id)},
        {QStringLiteral("customer_name"), repair.customer_name},
        {QStringLiteral("contact_number"), orNull(repair.contact_number)},
        {QStringLiteral("email"), orNull(repair.email)},
        {QStringLiteral("status"), repair.status},
        {QStringLiteral("priority"), repair.priority},
        {QStringLiteral("priority_charge"), repair.priority_charge},
        {QStringLiteral("additional_notes"), orNull(repair.additional_notes)},
        {QStringLiteral("total_amount"), repair.total_amount},
        {QStringLiteral("paid_amount"), repair.paid_amount},
        {QStringLiteral("total_service_amount"), repair.total_amount},
        {QStringLiteral("grand_total"), repair.total_amount},
        {QStringLiteral("assigned_technician"), orNull(repair.technician_id)},
        {QStringLiteral("technician_name"), orNull(repair.technician_name)},
        {QStringLiteral("estimated_completion"), orNull(repair.estimated_completion)},
        {QStringLiteral("completed_at"), orNull(repair.completed_at)},
        {QStringLiteral("creation"), repair.created_at},
        {QStringLiteral("modified"), repair.updated_at},
        {QStringLiteral("booking_date"), repair.created_at},
    };
    // value(0) gives a default-built device when the list is empty. hasDevice therefore decides
    // each field below, and with no device every top-level device field is null.
    const RepairDevice device = repair.devices.value(0);
    const bool hasDevice = !repair.devices.isEmpty();
    order.insert(QStringLiteral("brand"),
                 hasDevice ? QJsonValue(device.brand) : QJsonValue(QJsonValue::Null));
    order.insert(QStringLiteral("device"),
                 hasDevice ? orNull(device.device_name) : QJsonValue(QJsonValue::Null));
    order.insert(QStringLiteral("device_type"),
                 hasDevice ? QJsonValue(device.device_type) : QJsonValue(QJsonValue::Null));
    order.insert(QStringLiteral("serial_number"),
                 hasDevice ? orNull(device.serial_number) : QJsonValue(QJsonValue::Null));
    // Only the first device's password appears, at the top level. The devices array built below
    // carries no password field.
    order.insert(QStringLiteral("device_password"),
                 hasDevice ? orNull(device.device_password) : QJsonValue(QJsonValue::Null));

    // Each defect's title is written under both defect and defect_title. toCreateRepairData
    // accepts either name.
    QJsonArray defects;
    for (const RepairDefect& defect : repair.defects) {
        defects.append(QJsonObject{{QStringLiteral("defect"), defect.defect_title},
                                   {QStringLiteral("defect_title"), defect.defect_title},
                                   {QStringLiteral("description"), orNull(defect.description)},
                                   {QStringLiteral("selling_price"), defect.selling_price},
                                   {QStringLiteral("cost_price"), defect.cost_price},
                                   {QStringLiteral("status"), defect.status}});
    }
    QJsonArray devices;
    for (const RepairDevice& each : repair.devices) {
        devices.append(QJsonObject{{QStringLiteral("name"), each.id},
                                   {QStringLiteral("brand"), each.brand},
                                   {QStringLiteral("device_name"), orNull(each.device_name)},
                                   {QStringLiteral("device_type"), each.device_type},
                                   {QStringLiteral("serial_number"), orNull(each.serial_number)}});
    }
    order.insert(QStringLiteral("devices"), devices);
    QJsonArray inspection;
    // The booleans are written as 1 or 0, which flag() reads back. A missing category becomes an
    // empty string rather than null.
    for (const RepairInspectionItem& item : repair.inspection_items) {
        inspection.append(
            QJsonObject{{QStringLiteral("repair_device_id"), orNull(item.repair_device_id)},
                        {QStringLiteral("item_name"), item.item_name},
                        {QStringLiteral("category"), item.category.value_or(QString())},
                        {QStringLiteral("status"), item.status},
                        {QStringLiteral("is_defective"), item.is_defective ? 1 : 0},
                        {QStringLiteral("is_mandatory"), item.is_mandatory ? 1 : 0},
                        {QStringLiteral("notes"), orNull(item.notes)}});
    }
    QJsonArray products;
    for (const RepairProduct& product : repair.products) {
        // A product without a product id gets an empty item_code, not null.
        products.append(
            QJsonObject{{QStringLiteral("item_code"), product.product_id.value_or(QString())},
                        {QStringLiteral("item_name"), product.item_name},
                        {QStringLiteral("quantity"), product.quantity},
                        {QStringLiteral("rate"), product.rate},
                        {QStringLiteral("amount"), product.amount}});
    }
    QJsonArray orders;
    for (const RepairMarketplaceOrder& part : repair.marketplace_orders) {
        orders.append(QJsonObject{{QStringLiteral("id"), part.id},
                                  {QStringLiteral("item_id"), part.item_id},
                                  {QStringLiteral("item_name"), part.item_name},
                                  {QStringLiteral("supplier_price"), part.supplier_price},
                                  {QStringLiteral("selling_price"), part.selling_price},
                                  {QStringLiteral("status"), part.status},
                                  {QStringLiteral("ordered_at"), part.ordered_at},
                                  {QStringLiteral("received_at"), orNull(part.received_at)}});
    }
    order.insert(QStringLiteral("defects"), defects);
    order.insert(QStringLiteral("device_inspection"), inspection);
    order.insert(QStringLiteral("products"), products);
    order.insert(QStringLiteral("marketplace_orders"), orders);
    return order;
}

// defects holds the first defect when the summary has one, and is an empty array otherwise.
// Missing device fields become null.
QJsonObject toRepairSummary(const RepairSummary& summary) {
    QJsonArray defects;
    if (summary.first_defect) {
        defects.append(QJsonObject{{QStringLiteral("defect"), *summary.first_defect},
                                   {QStringLiteral("defect_title"), *summary.first_defect}});
    }
    return QJsonObject{
        {QStringLiteral("name"), summary.id},
        {QStringLiteral("tracking_id"), summary.tracking_id},
        {QStringLiteral("customer_name"), summary.customer_name},
        {QStringLiteral("status"), summary.status},
        {QStringLiteral("priority"), summary.priority},
        {QStringLiteral("total_amount"), summary.total_amount},
        {QStringLiteral("paid_amount"), summary.paid_amount},
        {QStringLiteral("grand_total"), summary.total_amount},
        {QStringLiteral("booking_date"), summary.created_at},
        {QStringLiteral("creation"), summary.created_at},
        {QStringLiteral("estimated_completion"), orNull(summary.estimated_completion)},
        {QStringLiteral("brand"), orNull(summary.brand)},
        {QStringLiteral("device"), orNull(summary.device_name)},
        {QStringLiteral("device_type"), orNull(summary.device_type)},
        {QStringLiteral("serial_number"), orNull(summary.serial_number)},
        {QStringLiteral("defects"), defects},
    };
}

// Text fields the struct needs as plain strings default to empty. Each number field can throw, and
// one non-numeric price then aborts the whole conversion. An array element that is not an object
// reads as an empty object and so yields an entry of defaults.
CreateRepairData toCreateRepairData(const QJsonObject& order) {
    CreateRepairData data;
    data.customer_id = optionalText(order, "customer");
    data.customer_name = optionalText(order, "customer_name").value_or(QString());
    data.contact_number = optionalText(order, "contact_number");
    data.email = optionalText(order, "email");
    data.priority = optionalText(order, "priority");
    data.priority_charge = optionalNumber(order, "priority_charge");
    data.additional_notes = optionalText(order, "additional_notes");
    data.brand = optionalText(order, "brand");
    data.device = optionalText(order, "device");
    data.device_type = optionalText(order, "device_type");
    data.serial_number = optionalText(order, "serial_number");
    data.device_password = optionalText(order, "device_password");
    data.advance_payment = optionalNumber(order, "advance_payment");
    data.payment_method = optionalText(order, "payment_method");
    for (const QJsonValue& value : objects(order, "defects")) {
        const QJsonObject entry = value.toObject();
        CreateRepairDefect defect;
        // defect_title falls back to defect when it is missing or empty. {"defect":"Screen"} gives
        // title "Screen", and so does {"defect_title":"","defect":"Screen"}. The defect field
        // itself is still read on its own below.
        defect.defect_title = optionalText(entry, "defect_title");
        if (defect.defect_title.value_or(QString()).isEmpty()) {
            defect.defect_title = optionalText(entry, "defect");
        }
        defect.defect = optionalText(entry, "defect");
        defect.description = optionalText(entry, "description");
        defect.selling_price = optionalNumber(entry, "selling_price");
        defect.cost_price = optionalNumber(entry, "cost_price");
        data.defects.append(defect);
    }
    for (const QJsonValue& value : objects(order, "products")) {
        const QJsonObject entry = value.toObject();
        CreateRepairProduct product;
        product.product_id = optionalText(entry, "item_code");
        product.item_name = optionalText(entry, "item_name").value_or(QString());
        // Quantity defaults to 1, and the conversion to an integer truncates toward zero, so 2.7
        // becomes 2.
        product.quantity = qint64(optionalNumber(entry, "quantity").value_or(1));
        product.rate = optionalNumber(entry, "rate").value_or(0);
        product.amount = optionalNumber(entry, "amount");
        data.products.append(product);
    }
    for (const QJsonValue& value : objects(order, "devices")) {
        const QJsonObject entry = value.toObject();
        CreateRepairDevice device;
        device.brand = optionalText(entry, "brand").value_or(QString());
        device.device_name = optionalText(entry, "device_name");
        device.device_type = optionalText(entry, "device_type").value_or(QString());
        device.serial_number = optionalText(entry, "serial_number");
        device.device_password = optionalText(entry, "device_password");
        device.device_model_id = optionalText(entry, "device_model_id");
        data.devices.append(device);
    }
    for (const QJsonValue& value : objects(order, "device_inspection")) {
        const QJsonObject entry = value.toObject();
        CreateInspectionItem item;
        // When device_index is absent the struct keeps its default. When present it is truncated
        // like the quantity, so 1.9 gives 1.
        if (const std::optional<double> index = optionalNumber(entry, "device_index")) {
            item.device_index = qsizetype(*index);
        }
        item.item_name = optionalText(entry, "item_name").value_or(QString());
        item.category = optionalText(entry, "category");
        item.status = optionalText(entry, "status");
        // Both flags accept the 1/0 that toRepairOrder writes, as well as true/false.
        item.is_defective = flag(entry, "is_defective");
        item.is_mandatory = flag(entry, "is_mandatory");
        item.notes = optionalText(entry, "notes");
        data.device_inspection.append(item);
    }
    for (const QJsonValue& value : objects(order, "marketplace_orders")) {
        const QJsonObject entry = value.toObject();
        CreateMarketplaceOrder part;
        part.item_id = optionalText(entry, "item_id").value_or(QString());
        part.item_name = optionalText(entry, "item_name").value_or(QString());
        part.supplier_price = optionalNumber(entry, "supplier_price").value_or(0);
        part.selling_price = optionalNumber(entry, "selling_price").value_or(0);
        data.marketplace_orders.append(part);
    }
    return data;
}

// Every field read as nullopt (absent, null, or text not holding a value) leaves that field unset
// in the changes.
RepairChanges toRepairChanges(const QJsonObject& data) {
    RepairChanges changes;
    changes.customer_name = optionalText(data, "customer_name");
    changes.contact_number = optionalText(data, "contact_number");
    changes.email = optionalText(data, "email");
    changes.priority = optionalText(data, "priority");
    changes.priority_charge = optionalNumber(data, "priority_charge");
    changes.additional_notes = optionalText(data, "additional_notes");
    // total_amount wins whenever it holds a value, and grand_total is read only when total_amount
    // is absent or null. {"grand_total":80} gives 80, while {"total_amount":50,"grand_total":80}
    // gives 50. estimated_completion and expected_completion follow the same rule below.
    changes.total_amount = present(data, QStringLiteral("total_amount"))
                               ? optionalNumber(data, "total_amount")
                               : optionalNumber(data, "grand_total");
    changes.paid_amount = optionalNumber(data, "paid_amount");
    changes.technician_name = optionalText(data, "technician_name");
    changes.estimated_completion = present(data, QStringLiteral("estimated_completion"))
                                       ? optionalText(data, "estimated_completion")
                                       : optionalText(data, "expected_completion");
    return changes;
}

// Here the product id comes from product_id, whereas toCreateRepairData reads it from item_code.
// Quantity defaults to 1 and rate to 0.
AddRepairProduct toAddRepairProduct(const QJsonObject& product) {
    AddRepairProduct add;
    add.item_name = optionalText(product, "item_name").value_or(QString());
    add.quantity = qint64(optionalNumber(product, "quantity").value_or(1));
    add.rate = optionalNumber(product, "rate").value_or(0);
    add.product_id = optionalText(product, "product_id");
    return add;
}

// An absent selling price becomes 0, while an absent cost price stays unset.
AddRepairDefect toAddRepairDefect(const QJsonObject& defect) {
    AddRepairDefect add;
    add.defect_title = optionalText(defect, "defect_title").value_or(QString());
    add.selling_price = optionalNumber(defect, "selling_price").value_or(0);
    add.cost_price = optionalNumber(defect, "cost_price");
    add.description = optionalText(defect, "description");
    return add;
}

CreateMarketplaceOrder toMarketplaceOrder(const QJsonObject& order) {
    CreateMarketplaceOrder add;
    add.item_id = optionalText(order, "item_id").value_or(QString());
    add.item_name = optionalText(order, "item_name").value_or(QString());
    add.supplier_price = optionalNumber(order, "supplier_price").value_or(0);
    add.selling_price = optionalNumber(order, "selling_price").value_or(0);
    return add;
}

// An absent amount becomes 0 and an absent method an empty string. Non-numeric amount text throws,
// like every number field.
RepairPayment toRepairPayment(const QJsonObject& payment) {
    RepairPayment add;
    add.payment_method = optionalText(payment, "payment_method").value_or(QString());
    add.amount = optionalNumber(payment, "amount").value_or(0);
    add.notes = optionalText(payment, "notes");
    add.cashier_id = optionalText(payment, "cashier_id");
    add.cashier_name = optionalText(payment, "cashier_name");
    return add;
}

// The statuses are plain strings, in the order repair::statuses() returns them.
QJsonArray repairStatusList() {
    return QJsonArray::fromStringList(repair::statuses());
}

// Each priority's name is written under both name and priority_name.
QJsonArray repairPriorityList() {
    QJsonArray list;
    for (const repair::Priority& priority : repair::priorities()) {
        list.append(QJsonObject{{QStringLiteral("name"), priority.name},
                                {QStringLiteral("priority_name"), priority.name},
                                {QStringLiteral("charge"), priority.charge}});
    }
    return list;
}

// An order with no estimate, or in a closed status, is never overdue. A non-string estimate reads
// as empty here.
bool isOverdue(const QJsonObject& order, const QDateTime& now) {
    const QString estimated = order.value(QStringLiteral("estimated_completion")).toString();
    if (estimated.isEmpty() ||
        repair::isClosedStatus(order.value(QStringLiteral("status")).toString())) {
        return false;
    }
    // The estimate is parsed as ISO with milliseconds first, then as plain ISO. If neither parses,
    // the order is not overdue.
    QDateTime when = QDateTime::fromString(estimated, Qt::ISODateWithMs);
    if (!when.isValid()) {
        when = QDateTime::fromString(estimated, Qt::ISODate);
    }
    return when.isValid() && when < now;
}

} // namespace kelvaro::hooks
