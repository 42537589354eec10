#pragma once

#include "records/ProductCategory.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {

namespace db {
class Database;
class LocalDatabase;
} // namespace db

// Product categories. Reads are synchronous and throw db::DbError; each write saves the
// database image and resolves once the change is durable.
class CategoryRepository {
public:
    explicit CategoryRepository(db::LocalDatabase& database);

    // An empty description is stored as NULL.
    QFuture<ProductCategory> create(const QString& name,
                                    const std::optional<QString>& description = {});
    // The statements of create() without the save, for a write that stores many records in one
    // transaction and saves once (the seed catalogue).
    static ProductCategory insert(db::Database& db, const QString& name,
                                  const std::optional<QString>& description = {});
    QList<ProductCategory> findAll() const;
    std::optional<ProductCategory> findById(const QString& id) const;
    QFuture<std::optional<ProductCategory>> update(const QString& id, const QString& name,
                                                   const std::optional<QString>& description = {});
    // The category's products stay, from then on without a category.
    QFuture<void> remove(const QString& id);

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
