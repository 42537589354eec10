/*
 * Converts a customer record to and from a JSON object. Optional text fields are written only when
 * present. They are read back only when the stored value is a string, so absent, null or non-text
 * values all become nullopt. Other fields fall back to Qt's conversion defaults, except
 * `is_active`, which defaults to true.
 */
#include "records/Customer.h"

#include <QJsonValue>

namespace kelvaro {

namespace {

void putText(QJsonObject& json, const QString& key, const std::optional<QString>& text) {
    if (text) {
        json.insert(key, *text);
    }
}

// A number or null under the key gives nullopt, never the value turned into text.
std::optional<QString> jsonText(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

QJsonObject Customer::toJson() const {
    // `name` repeats the id to match `name()`; fromJson reads only `id` and ignores it.
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), id},
        {QStringLiteral("customer_name"), customer_name},
        {QStringLiteral("is_active"), is_active},
        {QStringLiteral("created_at"), created_at},
        {QStringLiteral("updated_at"), updated_at},
        {QStringLiteral("loyalty_points"), loyalty_points},
    };
    putText(json, QStringLiteral("mobile_no"), mobile_no);
    putText(json, QStringLiteral("email_id"), email_id);
    putText(json, QStringLiteral("whatsapp_number"), whatsapp_number);
    putText(json, QStringLiteral("address"), address);
    putText(json, QStringLiteral("notes"), notes);
    return json;
}

Customer Customer::fromJson(const QJsonObject& json) {
    Customer c;
    c.id = json.value(QStringLiteral("id")).toString();
    c.customer_name = json.value(QStringLiteral("customer_name")).toString();
    c.mobile_no = jsonText(json, QStringLiteral("mobile_no"));
    c.email_id = jsonText(json, QStringLiteral("email_id"));
    c.whatsapp_number = jsonText(json, QStringLiteral("whatsapp_number"));
    c.address = jsonText(json, QStringLiteral("address"));
    c.notes = jsonText(json, QStringLiteral("notes"));
    // A missing or non-boolean value reads as active, matching the struct's default.
    c.is_active = json.value(QStringLiteral("is_active")).toBool(true);
    c.created_at = json.value(QStringLiteral("created_at")).toString();
    c.updated_at = json.value(QStringLiteral("updated_at")).toString();
    // toInteger gives 0 for a missing value or one that is not a whole number, so 12.5 reads as 0
    // points.
    c.loyalty_points = json.value(QStringLiteral("loyalty_points")).toInteger();
    return c;
}

} // namespace kelvaro
