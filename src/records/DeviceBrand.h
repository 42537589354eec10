#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace kelvaro {

// A row of `device_brands`. Names are unique with the engine's exact, case-sensitive
// comparison.
struct DeviceBrand {
    QString id;
    QString name;
    std::optional<QString> logoUrl;
    QString createdAt;

    static DeviceBrand fromRow(const QVariantMap& row);

    friend bool operator==(const DeviceBrand&, const DeviceBrand&) = default;
};

} // namespace kelvaro
