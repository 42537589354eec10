#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// A row of `customers` as the register reads it. Column names are kept because the remote
// backends speak the same names; `name()` is the identifier under the name screens key by.
struct Customer {
    QString id;
    QString customer_name;
    std::optional<QString> mobile_no;
    std::optional<QString> email_id;
    std::optional<QString> whatsapp_number;
    std::optional<QString> address;
    std::optional<QString> notes;
    bool is_active = true;
    QString created_at;
    QString updated_at;
    qint64 loyalty_points = 0;

    QString name() const { return id; }

    static Customer fromRow(const QVariantMap& row);
    QJsonObject toJson() const;
    static Customer fromJson(const QJsonObject& json);

    friend bool operator==(const Customer&, const Customer&) = default;
};

struct CreateCustomerData {
    QString customer_name;
    std::optional<QString> mobile_no;
    std::optional<QString> email_id;
    std::optional<QString> whatsapp_number;
    std::optional<QString> address;
    std::optional<QString> notes;
};

// Only the fields that are present are written.
struct UpdateCustomerData {
    std::optional<QString> customer_name;
    std::optional<QString> mobile_no;
    std::optional<QString> email_id;
    std::optional<QString> whatsapp_number;
    std::optional<QString> address;
    std::optional<QString> notes;
    std::optional<bool> is_active;
};

} // namespace kelvaro
