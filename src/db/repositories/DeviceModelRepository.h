#pragma once

#include "records/DeviceModel.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {

namespace db {
class Database;
class LocalDatabase;
} // namespace db

// Device models of the local catalogue, each under one brand. Every read fills `brandName`.
// Reads are synchronous and throw db::DbError; each write saves the database image and
// resolves once the change is durable.
class DeviceModelRepository {
public:
    explicit DeviceModelRepository(db::LocalDatabase& database);

    // Refuses an empty name and an unknown brand; a type outside the local vocabulary fails
    // with the engine's CHECK error. The result carries no brand name.
    QFuture<DeviceModel> create(const QString& brandId, const QString& name,
                                const QString& deviceType);
    // A model under the brand of that name (found ignoring letter case), the brand created
    // first when the shop has none of that name; one transaction. The result carries the
    // brand's stored name.
    QFuture<DeviceModel> createUnderBrand(const QString& brandName, const QString& name,
                                          const QString& deviceType);
    // A model typed in while it waited in the offline queue, by its brand's name.
    struct Queued {
        QString brandName;
        QString name;
        QString deviceType; // the local vocabulary ("console"); another type is stored as "other"
    };
    // The models under the brands of those names (found ignoring letter case, created when
    // missing), in one transaction; a model its brand already has (same name, ignoring letter
    // case) is not added again. Resolves to how many models were added.
    QFuture<int> adoptQueued(const QList<Queued>& models);
    // The statements of create() without the save, for a write that stores many records in one
    // transaction and saves once (the seed catalogue).
    static DeviceModel insert(db::Database& db, const QString& brandId, const QString& name,
                              const QString& deviceType);
    // Ordered by brand name, then model name.
    QList<DeviceModel> findAll() const;
    QList<DeviceModel> findByBrand(const QString& brandId) const;
    QList<DeviceModel> findByBrandAndType(const QString& brandId, const QString& deviceType) const;
    QList<DeviceModel> findByType(const QString& deviceType) const;
    std::optional<DeviceModel> findById(const QString& id) const;
    // Models whose name or brand name contains `query` (LIKE; `%` and `_` are wildcards).
    QList<DeviceModel> search(const QString& query) const;
    // Resolves to nullopt when no model has that id.
    QFuture<std::optional<DeviceModel>> update(const QString& id, const QString& brandId,
                                               const QString& name, const QString& deviceType);
    QFuture<void> remove(const QString& id);

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
