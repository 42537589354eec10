/*
 * Keeps device models in device_models, and every read joins device_brands so each model carries
 * its brand's name. Each write goes through write() with its statements in a db::Transaction.
 * insert() is the shared step that validates through checkModel and adds one row. createUnderBrand
 * and adoptQueued resolve a brand by name through brandNamed. It looks the brand up through
 * DeviceBrandRepository and, when missing, inserts it on the write's handle, so a new brand and
 * its models commit together.
 */
#include "db/repositories/DeviceModelRepository.h"

#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/Transaction.h"
#include "records/DeviceType.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

// The LEFT JOIN keeps a model whose brand row is gone, with a null brand_name; the trailing space
// lets clauses be appended.
const QString Select = QStringLiteral("SELECT m.*, b.name AS brand_name FROM device_models m "
                                      "LEFT JOIN device_brands b ON b.id = m.brand_id ");

QList<DeviceModel> selectModels(db::Database& db, const QString& rest,
                                const QVariantList& params = {}) {
    QList<DeviceModel> models;
    for (const QVariantMap& row : db.select(Select + rest, params)) {
        models.append(DeviceModel::fromRow(row));
    }
    return models;
}

std::optional<DeviceModel> selectById(db::Database& db, const QString& id) {
    const auto row = db.selectOne(Select + QStringLiteral("WHERE m.id = ?"), {id});
    return row ? std::optional<DeviceModel>(DeviceModel::fromRow(*row)) : std::nullopt;
}

// Shared by insert and update: a blank name or a brand id with no row throws before any statement
// writes, so neither puts a model under a missing brand.
void checkModel(db::Database& db, const QString& brandId, const QString& name) {
    requireName(name, QStringLiteral("Model name is required"));
    if (!db.scalar(QStringLiteral("SELECT 1 FROM device_brands WHERE id = ?"), {brandId})
             .isValid()) {
        throw db::DbError(QStringLiteral("Brand not found"));
    }
}

// The brand of that name (ignoring letter case), added when missing.
DeviceBrand brandNamed(db::LocalDatabase& database, db::Database& db, const QString& name) {
    // The lookup runs through a fresh DeviceBrandRepository, reading via database.getDatabase()
    // rather than `db`. The insert uses `db` and the caller's transaction, and only the insert
    // trims the name.
    std::optional<DeviceBrand> brand = DeviceBrandRepository(database).findByName(name);
    return brand ? *brand : DeviceBrandRepository::insert(db, name.trimmed());
}

} // namespace

DeviceModelRepository::DeviceModelRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<DeviceModel> DeviceModelRepository::create(const QString& brandId, const QString& name,
                                                   const QString& deviceType) {
    return write(m_database, [&](db::Database& db) {
        // Even a single insert runs in a transaction, so checkModel's brand check and the INSERT
        // run as one unit.
        db::Transaction transaction(db);
        DeviceModel model = insert(db, brandId, name, deviceType);
        transaction.commit();
        return model;
    });
}

QFuture<DeviceModel> DeviceModelRepository::createUnderBrand(const QString& brandName,
                                                             const QString& name,
                                                             const QString& deviceType) {
    return write(m_database, [&](db::Database& db) {
        db::Transaction transaction(db);
        const DeviceBrand brand = brandNamed(m_database, db, brandName);
        DeviceModel model = insert(db, brand.id, name, deviceType);
        transaction.commit();
        // Set after commit because insert returns no brand name. The stored name is used, not the
        // typed one, so typing "apple" can yield "Apple".
        model.brandName = brand.name;
        return model;
    });
}

QFuture<int> DeviceModelRepository::adoptQueued(const QList<Queued>& models) {
    return write(m_database, [&](db::Database& db) {
        db::Transaction transaction(db);
        int added = 0;
        for (const Queued& queued : models) {
            // Each queued brand name is trimmed before the lookup; brandNamed trims again only
            // when it inserts.
            const DeviceBrand brand = brandNamed(m_database, db, queued.brandName.trimmed());
            const QString name = queued.name.trimmed();
            // Skips a model the brand already has under that name ignoring case. Example: a queued
            // "iphone 12" under Apple, when "iPhone 12" exists, adds nothing and does not count.
            if (db.scalar(QStringLiteral("SELECT 1 FROM device_models WHERE brand_id = ? AND "
                                         "LOWER(name) = LOWER(?)"),
                          {brand.id, name})
                    .isValid()) {
                continue;
            }
            // A type outside deviceTypes() is stored as "other". Only models that reach insert
            // raise `added`.
            insert(db, brand.id, name,
                   deviceTypes().contains(queued.deviceType) ? queued.deviceType
                                                             : QStringLiteral("other"));
            ++added;
        }
        // One commit covers the whole batch. If any brand or model insert throws, commit is never
        // reached and no count is returned.
        transaction.commit();
        return added;
    });
}

DeviceModel DeviceModelRepository::insert(db::Database& db, const QString& brandId,
                                          const QString& name, const QString& deviceType) {
    checkModel(db, brandId, name);
    // The brand name starts empty (nullopt); callers that need it fill it in, as createUnderBrand
    // does.
    DeviceModel model{newId(), brandId, name, deviceType, isoTimestamp(), std::nullopt};
    db.run(QStringLiteral("INSERT INTO device_models (id, brand_id, name, device_type, "
                          "created_at) VALUES (?, ?, ?, ?, ?)"),
           {model.id, model.brandId, model.name, model.deviceType, model.createdAt});
    return model;
}

QList<DeviceModel> DeviceModelRepository::findAll() const {
    return selectModels(m_database.getDatabase(), QStringLiteral("ORDER BY b.name, m.name"));
}

QList<DeviceModel> DeviceModelRepository::findByBrand(const QString& brandId) const {
    return selectModels(m_database.getDatabase(),
                        QStringLiteral("WHERE m.brand_id = ? ORDER BY m.name"), {brandId});
}

QList<DeviceModel> DeviceModelRepository::findByBrandAndType(const QString& brandId,
                                                             const QString& deviceType) const {
    return selectModels(
        m_database.getDatabase(),
        QStringLiteral("WHERE m.brand_id = ? AND m.device_type = ? ORDER BY m.name"),
        {brandId, deviceType});
}

QList<DeviceModel> DeviceModelRepository::findByType(const QString& deviceType) const {
    return selectModels(m_database.getDatabase(),
                        QStringLiteral("WHERE m.device_type = ? ORDER BY b.name, m.name"),
                        {deviceType});
}

std::optional<DeviceModel> DeviceModelRepository::findById(const QString& id) const {
    return selectById(m_database.getDatabase(), id);
}

QList<DeviceModel> DeviceModelRepository::search(const QString& query) const {
    // The pattern is matched against both the model and the brand name, so searching for a brand
    // lists all its models.
    const QString pattern = containsPattern(query);
    return selectModels(
        m_database.getDatabase(),
        QStringLiteral("WHERE m.name LIKE ? OR b.name LIKE ? ORDER BY b.name, m.name"),
        {pattern, pattern});
}

QFuture<std::optional<DeviceModel>> DeviceModelRepository::update(const QString& id,
                                                                  const QString& brandId,
                                                                  const QString& name,
                                                                  const QString& deviceType) {
    return write(m_database, [&](db::Database& db) {
        db::Transaction transaction(db);
        // checkModel runs again, so moving a model to a missing brand throws before the UPDATE.
        // deviceType is written as given, with no mapping to "other".
        checkModel(db, brandId, name);
        db.run(QStringLiteral(
                   "UPDATE device_models SET brand_id = ?, name = ?, device_type = ? WHERE id = ?"),
               {brandId, name, deviceType, id});
        transaction.commit();
        // Read back after commit; yields nullopt when the id matched no row.
        return selectById(db, id);
    });
}

QFuture<void> DeviceModelRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        // Deletes only the model row; its brand stays.
        db.run(QStringLiteral("DELETE FROM device_models WHERE id = ?"), {id});
    });
}

} // namespace kelvaro
