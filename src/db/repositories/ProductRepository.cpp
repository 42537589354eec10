/*
 * Reads and writes the products table, always joined to product_categories so each record carries
 * category_name. There are two column lists: Select takes every product column including the
 * picture, and SelectWithoutImage names the columns without it. selectProducts picks one of them
 * and turns the first result set into Product values through a column map built once per query.
 * Writes go through repository::write, which returns a future. insert holds the checks and the
 * INSERT so that other writers can call it inside their own transaction. Long lists are read in
 * slices keyed on the rowid, each resuming after the last rowid seen.
 */
#include "db/repositories/ProductRepository.h"

#include "db/repositories/RepositoryHelpers.h"
#include "db/Transaction.h"
#include "records/ProductImage.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

// The trailing space lets callers append WHERE or ORDER BY directly. The LEFT JOIN keeps products
// that have no category, and their category_name is then NULL.
const QString Select = QStringLiteral("SELECT p.*, c.name AS category_name FROM products p "
                                      "LEFT JOIN product_categories c ON c.id = p.category_id ");
// Same join as Select without p.image. findActiveSlice cuts off its leading "SELECT " so it can
// put the slice rowid first.
const QString SelectWithoutImage = QStringLiteral(
    "SELECT p.id, p.sku, p.name, p.description, p.category_id, p.price, p.cost_price, p.stock, "
    "p.min_stock, p.is_service, p.is_active, p.created_at, p.updated_at, "
    "c.name AS category_name FROM products p "
    "LEFT JOIN product_categories c ON c.id = p.category_id ");

// Uses exec rather than select so column positions are resolved once and each row is converted by
// index. An empty list of result sets gives an empty product list.
QList<Product>
selectProducts(db::Database& db, const QString& rest, const QVariantList& params = {},
               ProductRepository::Pictures pictures = ProductRepository::Pictures::Included) {
    const QString& select =
        pictures == ProductRepository::Pictures::Included ? Select : SelectWithoutImage;
    QList<Product> products;
    const QList<db::ResultSet> sets = db.exec(select + rest, params);
    if (sets.isEmpty()) {
        return products;
    }
    const Product::Columns columns(sets.first().columns);
    products.reserve(sets.first().values.size());
    for (const QVariantList& row : sets.first().values) {
        products.append(Product::fromValues(columns, row));
    }
    return products;
}

// Always reads with pictures. `where` must begin with WHERE and bind exactly one parameter.
std::optional<Product> selectOne(db::Database& db, const QString& where, const QVariant& value) {
    const auto row = db.selectOne(Select + where, {value});
    return row ? std::optional<Product>(Product::fromRow(*row)) : std::nullopt;
}

std::optional<Product> selectById(db::Database& db, const QString& id) {
    return selectOne(db, QStringLiteral("WHERE p.id = ?"), id);
}

// An absent name is not checked, which lets update skip it; a present one goes through
// requireName.
void checkName(const std::optional<QString>& name) {
    if (name) {
        requireName(*name, QStringLiteral("Product name is required"));
    }
}

// Each value is passed as an optional, so update can pass fields it does not change and leave them
// unchecked.
void checkAmounts(const std::optional<double>& price, const std::optional<double>& costPrice,
                  const std::optional<int>& minStock) {
    requireNonNegative(price, QStringLiteral("Price"));
    requireNonNegative(costPrice, QStringLiteral("Cost price"));
    requireNonNegative(minStock, QStringLiteral("Minimum stock"));
}

void checkImage(const std::optional<QString>& image) {
    // An empty string is allowed and stored as NULL, which clears the picture. Any other text must
    // pass isImageDataUrl.
    if (image && !image->isEmpty() && !isImageDataUrl(*image)) {
        throw db::DbError(QStringLiteral("The product picture must be an image"));
    }
}

// Label for the stock checks in insert and update.
const QString Stock = QStringLiteral("Stock");

} // namespace

ProductRepository::ProductRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<Product> ProductRepository::create(const CreateProductData& data) {
    // The data is captured by reference, and insert runs against the database that write hands to
    // the callback.
    return write(m_database, [&data](db::Database& db) { return insert(db, data); });
}

Product ProductRepository::insert(db::Database& db, const CreateProductData& data) {
    // All checks run before the INSERT, so invalid data leaves no row. The statement fixes
    // is_active to 1 and sets created_at and updated_at to the same time.
    checkName(data.name);
    checkAmounts(data.price, data.costPrice, data.minStock);
    requireNonNegative(data.stock, Stock);
    checkImage(data.image);
    const QString id = newId();
    const QString now = isoTimestamp();
    db.run(QStringLiteral("INSERT INTO products (id, sku, name, description, category_id, "
                          "price, cost_price, stock, min_stock, is_service, is_active, "
                          "image, created_at, updated_at) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)"),
           {id, textOrNull(data.sku), data.name, textOrNull(data.description),
            textOrNull(data.categoryId), data.price, data.costPrice.value_or(0.0),
            data.stock.value_or(0), data.minStock.value_or(0), data.isService ? 1 : 0,
            textOrNull(data.image), now, now});
    // Re-selected so the record carries category_name from the join. The dereference relies on the
    // row just inserted.
    return *selectById(db, id);
}

QList<Product> ProductRepository::findAll(bool includeInactive, Pictures pictures) const {
    return selectProducts(m_database.getDatabase(),
                          includeInactive ? QStringLiteral("ORDER BY p.name")
                                          : QStringLiteral("WHERE p.is_active = 1 ORDER BY p.name"),
                          {}, pictures);
}

ProductRepository::Slice ProductRepository::findActiveSlice(qint64 start, int limit) const {
    // Keyed on the row id, so each slice starts where the last ended without counting past
    // the rows before it.
    static const QString sql = QStringLiteral("SELECT p.rowid AS slice_row, ") +
                               SelectWithoutImage.mid(int(qstrlen("SELECT "))) +
                               QStringLiteral("WHERE p.rowid >= ? AND p.is_active = 1 "
                                              "ORDER BY p.rowid LIMIT ?");
    // next starts at `start`, so an empty slice hands back the same start. Otherwise it ends one
    // past the last rowid read. Example: rows 5, 9 and 12 read with limit 3 give next = 13, and
    // the following call reads rowid >= 13.
    Slice slice;
    slice.next = start;
    const QList<db::ResultSet> sets = m_database.getDatabase().exec(sql, {start, limit});
    if (sets.isEmpty()) {
        return slice;
    }
    const Product::Columns columns(sets.first().columns);
    slice.products.reserve(sets.first().values.size());
    for (const QVariantList& row : sets.first().values) {
        slice.products.append(Product::fromValues(columns, row));
        // Column 0 is slice_row, the rowid placed before the product columns.
        slice.next = row.at(0).toLongLong() + 1;
    }
    return slice;
}

QList<Product> ProductRepository::findByCategory(const QString& categoryId) const {
    return selectProducts(
        m_database.getDatabase(),
        QStringLiteral("WHERE p.category_id = ? AND p.is_active = 1 ORDER BY p.name"),
        {categoryId});
}

// Unlike findActiveSlice, the bound is exclusive (rowid > afterRow) and the caller's afterRow is
// advanced in place. With no rows read it stays where it was.
QList<Product> ProductRepository::findSlice(bool includeInactive, qint64& afterRow,
                                            int limit) const {
    const QList<db::ResultSet> sets = m_database.getDatabase().exec(
        QStringLiteral("SELECT p.rowid AS row_number, p.id, p.sku, p.name, p.description, "
                       "p.category_id, p.price, p.cost_price, p.stock, p.min_stock, p.is_service, "
                       "p.is_active, p.created_at, p.updated_at, c.name AS category_name "
                       "FROM products p LEFT JOIN product_categories c ON c.id = p.category_id "
                       "WHERE p.rowid > ? ") +
            (includeInactive ? QString() : QStringLiteral("AND p.is_active = 1 ")) +
            QStringLiteral("ORDER BY p.rowid LIMIT ?"),
        {afterRow, limit});
    QList<Product> products;
    if (sets.isEmpty()) {
        return products;
    }
    const Product::Columns columns(sets.first().columns);
    products.reserve(sets.first().values.size());
    for (const QVariantList& row : sets.first().values) {
        products.append(Product::fromValues(columns, row));
        // row.first() is row_number, the rowid. After rows 3, 7 and 8 are read, afterRow becomes 8
        // and the next call starts above it.
        afterRow = row.first().toLongLong();
    }
    return products;
}

std::optional<QString> ProductRepository::findPicture(const QString& id) const {
    // Reads the single image column, so records loaded with Pictures::Omitted can fetch their
    // picture on its own.
    return optionalText(m_database.getDatabase().scalar(
        QStringLiteral("SELECT image FROM products WHERE id = ?"), {id}));
}

std::optional<Product> ProductRepository::findById(const QString& id) const {
    return selectById(m_database.getDatabase(), id);
}

std::optional<Product> ProductRepository::findBySku(const QString& sku) const {
    return selectOne(m_database.getDatabase(), QStringLiteral("WHERE p.sku = ?"), sku);
}

QList<Product> ProductRepository::search(const QString& query, Pictures pictures) const {
    db::Database& db = m_database.getDatabase();
    // textSearch builds the match SQL and its parameters for alias p. They are spliced in after
    // the active filter, and match.params bind in the order of its placeholders.
    const db::SearchCondition match =
        textSearch(m_database, db, db::SearchTable::Products, QStringLiteral("p"), query);
    return selectProducts(db,
                          QStringLiteral("WHERE p.is_active = 1 AND ") + match.sql +
                              QStringLiteral(" ORDER BY p.name"),
                          match.params, pictures);
}

QFuture<std::optional<Product>> ProductRepository::update(const QString& id,
                                                          const UpdateProductData& data) {
    // set takes an optional directly. The text fields are checked for presence and added through
    // textOrNull, so an empty string clears the column to NULL.
    ColumnUpdates updates;
    updates.set("name", data.name);
    updates.set("price", data.price);
    if (data.sku) {
        updates.add("sku", textOrNull(data.sku));
    }
    if (data.description) {
        updates.add("description", textOrNull(data.description));
    }
    if (data.categoryId) {
        updates.add("category_id", textOrNull(data.categoryId));
    }
    updates.set("cost_price", data.costPrice);
    updates.set("stock", data.stock);
    updates.set("min_stock", data.minStock);
    if (data.isService) {
        updates.add("is_service", *data.isService ? 1 : 0);
    }
    if (data.isActive) {
        updates.add("is_active", *data.isActive ? 1 : 0);
    }
    if (data.image) {
        updates.add("image", textOrNull(data.image));
    }
    // Nothing to write: the current product is returned through readNow with no save.
    if (updates.isEmpty()) {
        return readNow([this, &id] { return findById(id); });
    }
    // updated_at is added only when at least one real column changes.
    updates.add("updated_at", isoTimestamp());
    return write(m_database, [&](db::Database& db) {
        // The checks run inside the write callback, before the transaction, so a refused value
        // writes nothing.
        checkName(data.name);
        checkAmounts(data.price, data.costPrice, data.minStock);
        checkImage(data.image);
        db::Transaction transaction(db);
        // A negative stock passes only when it equals the stored one. Example: stock is -2 after
        // an oversale. Saving -2 back passes. Saving -3, or -2 for an unknown id (invalid scalar),
        // goes through requireNonNegative and is refused.
        if (data.stock && *data.stock < 0) {
            const QVariant current =
                db.scalar(QStringLiteral("SELECT stock FROM products WHERE id = ?"), {id});
            if (!current.isValid() || current.toLongLong() != *data.stock) {
                requireNonNegative(data.stock, Stock);
            }
        }
        updates.run(db, "products", id);
        transaction.commit();
        // For an unknown id the UPDATE changes nothing and selectById finds no row, so the future
        // resolves to nullopt.
        return selectById(db, id);
    });
}

QFuture<void> ProductRepository::updateStock(const QString& id, int quantity) {
    return write(m_database, [&](db::Database& db) {
        // stock + ? adjusts the stored value in one statement, so a sale of 3 passes -3.
        // db.changes() of 0 means no row had the id.
        db.run(QStringLiteral("UPDATE products SET stock = stock + ?, updated_at = ? WHERE id = ?"),
               {quantity, isoTimestamp(), id});
        if (db.changes() == 0) {
            throw db::DbError(QStringLiteral("Product not found"));
        }
    });
}

QFuture<void> ProductRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        // An unknown id deletes nothing and does not fail.
        db.run(QStringLiteral("DELETE FROM products WHERE id = ?"), {id});
    });
}

QList<Product> ProductRepository::getLowStock() const {
    // Services are left out. Equality counts as low: stock 2 with min_stock 2 is listed.
    return selectProducts(m_database.getDatabase(),
                          QStringLiteral("WHERE p.is_active = 1 AND p.is_service = 0 AND "
                                         "p.stock <= p.min_stock ORDER BY p.stock ASC"));
}

bool ProductRepository::skuExists(const QString& sku,
                                  const std::optional<QString>& excludeId) const {
    db::Database& db = m_database.getDatabase();
    const QVariant found =
        excludeId
            ? db.scalar(QStringLiteral("SELECT 1 FROM products WHERE sku = ? AND id != ? "
                                       "LIMIT 1"),
                        {sku, *excludeId})
            : db.scalar(QStringLiteral("SELECT 1 FROM products WHERE sku = ? LIMIT 1"), {sku});
    // scalar returns an invalid QVariant when no row matches, so a valid value alone means the SKU
    // is taken.
    return found.isValid();
}

} // namespace kelvaro
