#pragma once

#include "records/Defect.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {

namespace db {
class Database;
class LocalDatabase;
} // namespace db

// Repair services with their default prices. Every read joins the category for
// `categoryName`. Reads are synchronous and throw db::DbError; each write saves the database
// image and resolves once the change is durable.
class DefectRepository {
public:
    explicit DefectRepository(db::LocalDatabase& database);

    // Refuses an empty name, a negative or non-finite price and a negative estimated time.
    // An empty description or category and an estimated time of 0 are stored as NULL.
    QFuture<Defect> create(const CreateDefectData& data);
    // The statements of create() without the save, for a write that stores many records in one
    // transaction and saves once (the seed catalogue).
    static Defect insert(db::Database& db, const CreateDefectData& data);
    // Ordered by name; inactive defects only with `includeInactive`.
    QList<Defect> findAll(bool includeInactive = false) const;
    QList<Defect> findByCategory(const QString& categoryId) const;
    std::optional<Defect> findById(const QString& id) const;
    // Active defects whose name or description contains `query` (LIKE; `%` and `_` are
    // wildcards).
    QList<Defect> search(const QString& query) const;
    // Writes the fields present; resolves to nullopt when no defect has that id.
    QFuture<std::optional<Defect>> update(const QString& id, const UpdateDefectData& data);
    QFuture<void> remove(const QString& id);

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
