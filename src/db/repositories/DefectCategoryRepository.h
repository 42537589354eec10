#pragma once

#include "records/DefectCategory.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {

namespace db {
class Database;
class LocalDatabase;
} // namespace db

// Categories of repair services. Reads are synchronous and throw db::DbError; each write saves
// the database image and resolves once the change is durable.
class DefectCategoryRepository {
public:
    explicit DefectCategoryRepository(db::LocalDatabase& database);

    QFuture<DefectCategory> create(const QString& name);
    // The statements of create() without the save, for a write that stores many records in one
    // transaction and saves once (the seed catalogue).
    static DefectCategory insert(db::Database& db, const QString& name);
    QList<DefectCategory> findAll() const;
    std::optional<DefectCategory> findById(const QString& id) const;
    QFuture<std::optional<DefectCategory>> update(const QString& id, const QString& name);
    // The category's defects stay, from then on without a category.
    QFuture<void> remove(const QString& id);

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
