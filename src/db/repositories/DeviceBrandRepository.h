#pragma once

#include "records/DeviceBrand.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {

namespace db {
class Database;
class LocalDatabase;
} // namespace db

// Device brands of the local catalogue. Reads are synchronous and throw db::DbError; each
// write saves the database image and resolves once the change is durable.
class DeviceBrandRepository {
public:
    explicit DeviceBrandRepository(db::LocalDatabase& database);

    // A name that exists exactly already fails with the engine's UNIQUE error.
    QFuture<DeviceBrand> create(const QString& name, const std::optional<QString>& logoUrl = {});
    // The statements of create() without the save, for a write that stores many records in one
    // transaction and saves once (the seed catalogue).
    static DeviceBrand insert(db::Database& db, const QString& name,
                              const std::optional<QString>& logoUrl = {});
    QList<DeviceBrand> findAll() const;
    std::optional<DeviceBrand> findById(const QString& id) const;
    // Compares ignoring ASCII letter case, so a remote slug "apple" finds "Apple".
    std::optional<DeviceBrand> findByName(const QString& name) const;
    // Resolves to nullopt when no brand has that id.
    QFuture<std::optional<DeviceBrand>> update(const QString& id, const QString& name,
                                               const std::optional<QString>& logoUrl = {});
    // Refuses a brand that still has models: they would be left without a brand.
    QFuture<void> remove(const QString& id);
    // Exact, case-sensitive comparison, as the UNIQUE constraint makes it.
    bool nameExists(const QString& name, const std::optional<QString>& excludeId = {}) const;
    // Brands with at least one model of `deviceType`.
    QList<DeviceBrand> findByDeviceType(const QString& deviceType) const;

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
