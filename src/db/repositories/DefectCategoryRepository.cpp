/*
 * Stores defect categories in the defect_categories table. Reads go straight to the handle from
 * m_database.getDatabase(), while create, update and remove run their statements inside write(),
 * which gets its own handle and resolves the returned future. insert() holds create's statements
 * so a larger write can call it on its own handle. selectById serves both findById and update, so
 * both read a category the same way.
 */
#include "db/repositories/DefectCategoryRepository.h"

#include "db/repositories/RepositoryHelpers.h"
#include "db/Transaction.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

// Message for requireName, shared by insert and update so both refuse a blank name with the same
// text.
const QString NameRequired = QStringLiteral("Category name is required");

// Takes the handle as a parameter, so it works on the plain read handle and inside a write alike;
// yields nullopt when no row has that id.
std::optional<DefectCategory> selectById(db::Database& db, const QString& id) {
    const auto row =
        db.selectOne(QStringLiteral("SELECT * FROM defect_categories WHERE id = ?"), {id});
    return row ? std::optional<DefectCategory>(DefectCategory::fromRow(*row)) : std::nullopt;
}

} // namespace

DefectCategoryRepository::DefectCategoryRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<DefectCategory> DefectCategoryRepository::create(const QString& name) {
    return write(m_database, [&name](db::Database& db) { return insert(db, name); });
}

// The name is checked before the id and timestamp are drawn, so a refused name runs no statement.
// The returned record is built from the values bound, not read back from the table.
DefectCategory DefectCategoryRepository::insert(db::Database& db, const QString& name) {
    requireName(name, NameRequired);
    DefectCategory category{newId(), name, isoTimestamp()};
    db.run(QStringLiteral("INSERT INTO defect_categories (id, name, created_at) VALUES (?, ?, ?)"),
           {category.id, category.name, category.createdAt});
    return category;
}

// Sorted by name in SQL; an empty table gives an empty list.
QList<DefectCategory> DefectCategoryRepository::findAll() const {
    QList<DefectCategory> categories;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT * FROM defect_categories ORDER BY name"))) {
        categories.append(DefectCategory::fromRow(row));
    }
    return categories;
}

std::optional<DefectCategory> DefectCategoryRepository::findById(const QString& id) const {
    return selectById(m_database.getDatabase(), id);
}

QFuture<std::optional<DefectCategory>> DefectCategoryRepository::update(const QString& id,
                                                                        const QString& name) {
    return write(m_database, [&](db::Database& db) {
        // Checked inside the write, so a blank name throws before the UPDATE runs.
        requireName(name, NameRequired);
        db.run(QStringLiteral("UPDATE defect_categories SET name = ? WHERE id = ?"), {name, id});
        // Reads back after the UPDATE: an unknown id changes no row, selectById finds nothing, and
        // the future resolves to nullopt.
        return selectById(db, id);
    });
}

QFuture<void> DefectCategoryRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        // Foreign keys are not enforced: clear the references as the schema's ON DELETE SET
        // NULL means, so no defect keeps pointing at a category that is gone.
        db::Transaction transaction(db);
        // References are cleared before the delete. commit() is reached only after both statements
        // succeed, so a throw from either skips it.
        db.run(QStringLiteral("UPDATE defects SET category_id = NULL WHERE category_id = ?"), {id});
        db.run(QStringLiteral("DELETE FROM defect_categories WHERE id = ?"), {id});
        transaction.commit();
    });
}

} // namespace kelvaro
