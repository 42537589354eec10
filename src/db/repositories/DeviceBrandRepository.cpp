/*
 * Stores device brands in device_brands, read straight off the database handle and written through
 * write(). toBrands and selectBrand turn rows into DeviceBrand records. selectBrand takes the
 * WHERE text, so findById, findByName and update share one query shape. findByName matches names
 * by lowering both sides, while nameExists compares them exactly. remove counts device_models
 * inside a transaction before deleting, and findByDeviceType reaches brands through their models.
 */
#include "db/repositories/DeviceBrandRepository.h"

#include "db/repositories/RepositoryHelpers.h"
#include "db/Transaction.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

const QString NameRequired = QStringLiteral("Brand name is required");

// Reserves room for every row up front, then maps the rows in query order.
QList<DeviceBrand> toBrands(const QList<QVariantMap>& rows) {
    QList<DeviceBrand> brands;
    brands.reserve(rows.size());
    for (const QVariantMap& row : rows) {
        brands.append(DeviceBrand::fromRow(row));
    }
    return brands;
}

// `where` is appended after "WHERE " and may carry its own LIMIT, as findByName's does.
std::optional<DeviceBrand> selectBrand(db::Database& db, const QString& where,
                                       const QVariantList& params) {
    const auto row =
        db.selectOne(QStringLiteral("SELECT * FROM device_brands WHERE ") + where, params);
    return row ? std::optional<DeviceBrand>(DeviceBrand::fromRow(*row)) : std::nullopt;
}

} // namespace

DeviceBrandRepository::DeviceBrandRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<DeviceBrand> DeviceBrandRepository::create(const QString& name,
                                                   const std::optional<QString>& logoUrl) {
    return write(m_database, [&](db::Database& db) { return insert(db, name, logoUrl); });
}

DeviceBrand DeviceBrandRepository::insert(db::Database& db, const QString& name,
                                          const std::optional<QString>& logoUrl) {
    requireName(name, NameRequired);
    DeviceBrand brand{newId(), name, logoUrl, isoTimestamp()};
    db.run(QStringLiteral("INSERT INTO device_brands (id, name, logo_url, created_at) "
                          "VALUES (?, ?, ?, ?)"),
           {brand.id, brand.name, textOrNull(logoUrl), brand.createdAt});
    // The logo is run through the same textOrNull as the bound value and back through
    // optionalText, so the returned logo follows what was stored rather than the raw argument.
    brand.logoUrl = optionalText(textOrNull(logoUrl));
    return brand;
}

QList<DeviceBrand> DeviceBrandRepository::findAll() const {
    return toBrands(m_database.getDatabase().select(
        QStringLiteral("SELECT * FROM device_brands ORDER BY name ASC")));
}

std::optional<DeviceBrand> DeviceBrandRepository::findById(const QString& id) const {
    return selectBrand(m_database.getDatabase(), QStringLiteral("id = ?"), {id});
}

std::optional<DeviceBrand> DeviceBrandRepository::findByName(const QString& name) const {
    // LOWER on both sides ignores case; LIMIT 1 picks one row when several names differ only in
    // case.
    return selectBrand(m_database.getDatabase(), QStringLiteral("LOWER(name) = LOWER(?) LIMIT 1"),
                       {name});
}

QFuture<std::optional<DeviceBrand>>
DeviceBrandRepository::update(const QString& id, const QString& name,
                              const std::optional<QString>& logoUrl) {
    return write(m_database, [&](db::Database& db) {
        requireName(name, NameRequired);
        // Both name and logo_url are always written, so a call without logoUrl also rewrites the
        // logo from an empty optional.
        db.run(QStringLiteral("UPDATE device_brands SET name = ?, logo_url = ? WHERE id = ?"),
               {name, textOrNull(logoUrl), id});
        return selectBrand(db, QStringLiteral("id = ?"), {id});
    });
}

QFuture<void> DeviceBrandRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        // The model count and the delete share one transaction. A brand with models throws before
        // commit, so nothing is deleted.
        db::Transaction transaction(db);
        const qint64 models =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM device_models WHERE brand_id = ?"), {id})
                .toLongLong();
        if (models > 0) {
            throw db::DbError(QStringLiteral("This brand still has models; delete them first"));
        }
        db.run(QStringLiteral("DELETE FROM device_brands WHERE id = ?"), {id});
        transaction.commit();
    });
}

bool DeviceBrandRepository::nameExists(const QString& name,
                                       const std::optional<QString>& excludeId) const {
    db::Database& db = m_database.getDatabase();
    // With excludeId, the brand being edited is left out so it does not collide with its own name.
    // The code takes an invalid QVariant from scalar to mean that no row matched.
    const QVariant found =
        excludeId ? db.scalar(QStringLiteral("SELECT 1 FROM device_brands WHERE name = ? AND "
                                             "id != ? LIMIT 1"),
                              {name, *excludeId})
                  : db.scalar(QStringLiteral("SELECT 1 FROM device_brands WHERE name = ? LIMIT 1"),
                              {name});
    return found.isValid();
}

QList<DeviceBrand> DeviceBrandRepository::findByDeviceType(const QString& deviceType) const {
    // DISTINCT is needed because the join yields one row per matching model. Without it, a brand
    // with three models of that type would be listed three times.
    return toBrands(m_database.getDatabase().select(
        QStringLiteral("SELECT DISTINCT b.* FROM device_brands b "
                       "JOIN device_models m ON m.brand_id = b.id "
                       "WHERE m.device_type = ? ORDER BY b.name ASC"),
        {deviceType}));
}

} // namespace kelvaro
