/*
 * Reads the installation identifier from the device_identity row with id 1; a missing row, a NULL
 * value and an empty string all come back as nullopt.
 */
#include "db/repositories/DeviceIdentityRepository.h"

#include "db/LocalDatabase.h"

namespace kelvaro {

std::optional<QString> DeviceIdentityRepository::getDeviceId() const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT device_uuid FROM device_identity WHERE id = 1"));
    if (!row) {
        return std::nullopt;
    }
    const QVariant value = row->value(QStringLiteral("device_uuid"));
    if (!value.isValid() || value.isNull() || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace kelvaro
