/*
 * Stores and reads product categories. Reads query the open database directly. Writes hand a
 * callback to write(). insert holds the bare statements so that create and a caller storing many
 * records in one transaction share them. remove detaches the category's products and then deletes
 * the category, both inside one transaction.
 */
#include "db/repositories/CategoryRepository.h"

#include "db/repositories/RepositoryHelpers.h"
#include "db/Transaction.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

const QString NameRequired = QStringLiteral("Category name is required");

std::optional<ProductCategory> selectById(db::Database& db, const QString& id) {
    const auto row =
        db.selectOne(QStringLiteral("SELECT * FROM product_categories WHERE id = ?"), {id});
    return row ? std::optional<ProductCategory>(ProductCategory::fromRow(*row)) : std::nullopt;
}

} // namespace

CategoryRepository::CategoryRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<ProductCategory> CategoryRepository::create(const QString& name,
                                                    const std::optional<QString>& description) {
    return write(m_database, [&](db::Database& db) { return insert(db, name, description); });
}

ProductCategory CategoryRepository::insert(db::Database& db, const QString& name,
                                           const std::optional<QString>& description) {
    requireName(name, NameRequired);
    // The record's description goes through the same textOrNull as the stored value, so the
    // returned record matches a later read.
    ProductCategory category{newId(), name, optionalText(textOrNull(description)), isoTimestamp()};
    db.run(QStringLiteral("INSERT INTO product_categories (id, name, description, created_at) "
                          "VALUES (?, ?, ?, ?)"),
           {category.id, category.name, textOrNull(description), category.createdAt});
    return category;
}

QList<ProductCategory> CategoryRepository::findAll() const {
    QList<ProductCategory> categories;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT * FROM product_categories ORDER BY name"))) {
        categories.append(ProductCategory::fromRow(row));
    }
    return categories;
}

std::optional<ProductCategory> CategoryRepository::findById(const QString& id) const {
    return selectById(m_database.getDatabase(), id);
}

QFuture<std::optional<ProductCategory>>
CategoryRepository::update(const QString& id, const QString& name,
                           const std::optional<QString>& description) {
    // An UPDATE of an unknown id changes no row and raises no error. The re-read then yields
    // nullopt, which is what the caller receives.
    return write(m_database, [&](db::Database& db) {
        // The name is checked inside the write, before any statement runs, so an empty name
        // changes nothing.
        requireName(name, NameRequired);
        db.run(
            QStringLiteral("UPDATE product_categories SET name = ?, description = ? WHERE id = ?"),
            {name, textOrNull(description), id});
        return selectById(db, id);
    });
}

QFuture<void> CategoryRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        // Foreign keys are not enforced: clear the references as the schema's ON DELETE SET
        // NULL means, so no product keeps pointing at a category that is gone.
        db::Transaction transaction(db);
        // The products are cleared first. Both statements take effect together at commit().
        db.run(QStringLiteral("UPDATE products SET category_id = NULL WHERE category_id = ?"),
               {id});
        db.run(QStringLiteral("DELETE FROM product_categories WHERE id = ?"), {id});
        transaction.commit();
    });
}

} // namespace kelvaro
