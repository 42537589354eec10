#pragma once

#include <QString>

#include <optional>

namespace kelvaro {

namespace db {
class LocalDatabase;
}

// The installation identifier: the `device_uuid` of the one row of `device_identity`. It
// identifies this copy of the database; a restored image brings its identifier with it.
class DeviceIdentityRepository {
public:
    explicit DeviceIdentityRepository(db::LocalDatabase& database)
        : m_database(database) {}

    // None when the row is missing.
    std::optional<QString> getDeviceId() const;

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
