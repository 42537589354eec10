#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// A row of `device_models`; `brandName` comes from the joined brand row.
struct DeviceModel {
    QString id;
    QString brandId;
    QString name;
    QString deviceType;
    QString createdAt;
    std::optional<QString> brandName;

    static DeviceModel fromRow(const QVariantMap& row);

    friend bool operator==(const DeviceModel&, const DeviceModel&) = default;
};

} // namespace kelvaro
