#pragma once

#include "records/Product.h"

#include <QFuture>
#include <QList>

#include <optional>

namespace kelvaro {

namespace db {
class Database;
class LocalDatabase;
} // namespace db

// Products and services of the counter. Every read joins the category for `categoryName`.
// Reads are synchronous and throw db::DbError; each write saves the database image and
// resolves once the change is durable.
class ProductRepository {
public:
    // Pictures may weigh megabytes each: lists that show none (the merged item list, counter
    // searches) leave them out, and their records then carry no `image`.
    enum class Pictures { Included, Omitted };

    // A slice of the active products in storage order, without pictures: a list of tens of
    // thousands of products is read one short slice at a time, so no single read holds the
    // interface thread. `next` is where the following slice starts; the slice is the last one
    // when it holds fewer than the limit.
    struct Slice {
        QList<Product> products;
        qint64 next = 0;
    };

    explicit ProductRepository(db::LocalDatabase& database);

    // Refuses an empty name, negative or non-finite prices, a negative stock or minimum stock
    // and a picture that is not an image data address. A SKU another product has fails with
    // the engine's UNIQUE error. Empty SKU, description, category and picture are stored as
    // NULL, so any number of products may have no SKU.
    QFuture<Product> create(const CreateProductData& data);
    // The statements of create() without the save, for a write that stores many records in one
    // transaction and saves once (the seed catalogue).
    static Product insert(db::Database& db, const CreateProductData& data);
    // Ordered by name; inactive products only with `includeInactive`.
    QList<Product> findAll(bool includeInactive = false,
                           Pictures pictures = Pictures::Included) const;
    // The active products stored from `start` (0: the first) on, at most `limit` of them.
    Slice findActiveSlice(qint64 start, int limit) const;
    QList<Product> findByCategory(const QString& categoryId) const;
    // A slice of the product list in storage order, without pictures: at most `limit`
    // products stored after `afterRow` (0 for the first slice), which then moves past the
    // last one read (an empty result ends the list). Screens read a long list a slice per
    // event, so no single read holds up the interface.
    QList<Product> findSlice(bool includeInactive, qint64& afterRow, int limit) const;
    std::optional<Product> findById(const QString& id) const;
    // The product's picture alone (an image data address), or nullopt.
    std::optional<QString> findPicture(const QString& id) const;
    std::optional<Product> findBySku(const QString& sku) const;
    // Active products whose name, SKU or description contains `query` in any case, accents and
    // vowel marks aside (`%` and `_` are plain characters), ordered by name.
    QList<Product> search(const QString& query, Pictures pictures = Pictures::Included) const;
    // Writes the fields present, with the checks of create(). A stock already below zero
    // (after a sale of more than was on hand) may be saved back unchanged. Resolves to
    // nullopt when no product has that id.
    QFuture<std::optional<Product>> update(const QString& id, const UpdateProductData& data);
    // Adds a signed quantity to the stock; fails with "Product not found" for an unknown id.
    QFuture<void> updateStock(const QString& id, int quantity);
    QFuture<void> remove(const QString& id);
    // Active goods (not services) whose stock is at or below their minimum, lowest first.
    QList<Product> getLowStock() const;
    // True when a product other than `excludeId` has exactly this SKU.
    bool skuExists(const QString& sku, const std::optional<QString>& excludeId = {}) const;

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
