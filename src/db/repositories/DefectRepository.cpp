/*
 * Keeps repair defects in the defects table. Every read uses one SELECT that LEFT JOINs
 * defect_categories, so a defect without a category still comes back, with a null category name.
 * Reads run on the database handle directly, and create, update and remove go through write().
 * insert() holds create's checks and statement for callers that batch many records. update
 * collects only the given fields in a ColumnUpdates and falls back to a plain read when none are
 * set.
 */
#include "db/repositories/DefectRepository.h"

#include "db/repositories/RepositoryHelpers.h"
#include "utils/Identifiers.h"

namespace kelvaro {

using namespace repository;

namespace {

// Ends with a space so a WHERE or ORDER BY clause can be appended directly.
const QString Select = QStringLiteral("SELECT d.*, c.name AS category_name FROM defects d "
                                      "LEFT JOIN defect_categories c ON c.id = d.category_id ");

// Runs Select followed by `rest` with its parameters and maps each row to a Defect, keeping the
// order the SQL returns.
QList<Defect> selectDefects(db::Database& db, const QString& rest,
                            const QVariantList& params = {}) {
    QList<Defect> defects;
    for (const QVariantMap& row : db.select(Select + rest, params)) {
        defects.append(Defect::fromRow(row));
    }
    return defects;
}

std::optional<Defect> selectById(db::Database& db, const QString& id) {
    const auto row = db.selectOne(Select + QStringLiteral("WHERE d.id = ?"), {id});
    return row ? std::optional<Defect>(Defect::fromRow(*row)) : std::nullopt;
}

// 0 minutes means no estimate.
QVariant minutesOrNull(const std::optional<int>& minutes) {
    // Example: 45 binds 45, while both 0 and an absent value bind SQL NULL, so neither path
    // through here stores 0.
    return minutes && *minutes != 0 ? QVariant(*minutes) : db::sqlNull();
}

// Field labels for requireNonNegative, shared by insert and update.
const QString Price = QStringLiteral("Price");
const QString EstimatedTime = QStringLiteral("Estimated time");

} // namespace

DefectRepository::DefectRepository(db::LocalDatabase& database)
    : m_database(database) {}

QFuture<Defect> DefectRepository::create(const CreateDefectData& data) {
    return write(m_database, [&data](db::Database& db) { return insert(db, data); });
}

// Name, price and time are all checked before an id is drawn, so a refused record runs no
// statement. A new defect always gets is_active 1, and a missing price is stored as 0.0.
Defect DefectRepository::insert(db::Database& db, const CreateDefectData& data) {
    requireName(data.name, QStringLiteral("Defect name is required"));
    requireNonNegative(data.defaultPrice, Price);
    requireNonNegative(data.estimatedTime, EstimatedTime);
    const QString id = newId();
    db.run(QStringLiteral("INSERT INTO defects (id, name, description, category_id, "
                          "estimated_time, default_price, is_active, created_at) "
                          "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
           {id, data.name, textOrNull(data.description), textOrNull(data.categoryId),
            minutesOrNull(data.estimatedTime), data.defaultPrice.value_or(0.0), isoTimestamp()});
    // Read back through the join so the result carries the category name; it is dereferenced
    // directly because the row was just inserted on the same handle.
    return *selectById(db, id);
}

QList<Defect> DefectRepository::findAll(bool includeInactive) const {
    return selectDefects(m_database.getDatabase(),
                         includeInactive ? QStringLiteral("ORDER BY d.name")
                                         : QStringLiteral("WHERE d.is_active = 1 ORDER BY d.name"));
}

QList<Defect> DefectRepository::findByCategory(const QString& categoryId) const {
    return selectDefects(m_database.getDatabase(),
                         QStringLiteral("WHERE d.category_id = ? AND d.is_active = 1 "
                                        "ORDER BY d.name"),
                         {categoryId});
}

std::optional<Defect> DefectRepository::findById(const QString& id) const {
    return selectById(m_database.getDatabase(), id);
}

// containsPattern builds the LIKE pattern, and the same pattern is bound twice, once for each
// column.
QList<Defect> DefectRepository::search(const QString& query) const {
    const QString pattern = containsPattern(query);
    return selectDefects(m_database.getDatabase(),
                         QStringLiteral("WHERE d.is_active = 1 AND (d.name LIKE ? OR "
                                        "d.description LIKE ?) ORDER BY d.name"),
                         {pattern, pattern});
}

QFuture<std::optional<Defect>> DefectRepository::update(const QString& id,
                                                        const UpdateDefectData& data) {
    // name and default_price are handed to set() as optionals. The other fields are added only
    // when present, each mapped as insert maps it: textOrNull for text, minutesOrNull for time, 1
    // or 0 for the flag.
    ColumnUpdates updates;
    updates.set("name", data.name);
    if (data.description) {
        updates.add("description", textOrNull(data.description));
    }
    if (data.categoryId) {
        updates.add("category_id", textOrNull(data.categoryId));
    }
    if (data.estimatedTime) {
        updates.add("estimated_time", minutesOrNull(*data.estimatedTime));
    }
    updates.set("default_price", data.defaultPrice);
    if (data.isActive) {
        updates.add("is_active", *data.isActive ? 1 : 0);
    }
    // Nothing to write: the current defect is returned through readNow with no save, so an empty
    // update costs no write.
    if (updates.isEmpty()) {
        return readNow([this, &id] { return findById(id); });
    }
    return write(m_database, [&](db::Database& db) {
        // Checks run inside the write but before updates.run, so a refused value leaves the row
        // unchanged.
        if (data.name) {
            requireName(*data.name, QStringLiteral("Defect name is required"));
        }
        requireNonNegative(data.defaultPrice, Price);
        if (data.estimatedTime) {
            requireNonNegative(*data.estimatedTime, EstimatedTime);
        }
        updates.run(db, "defects", id);
        // Yields nullopt when the id matched no row.
        return selectById(db, id);
    });
}

QFuture<void> DefectRepository::remove(const QString& id) {
    return write(m_database, [&id](db::Database& db) {
        // Deletes only the defect row; no other table is touched here.
        db.run(QStringLiteral("DELETE FROM defects WHERE id = ?"), {id});
    });
}

} // namespace kelvaro
