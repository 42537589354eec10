/*
 * Stores the loyalty switch as a text row in the settings table and the plans in loyalty_plans.
 * Reads run straight against the database. Writes go through repository::write, which hands back a
 * future, and plan writes check their input inside that call before any statement runs. Making a
 * plan the default, on create or update, first clears the flag on the other plans in the same
 * transaction, so after such a write at most one plan carries it. getDefaultPlan and rates read
 * that flag and fall back to any active plan.
 */
#include "db/repositories/LoyaltyRepository.h"

#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/repositories/RepositorySupport.h"
#include "db/Transaction.h"
#include "utils/Identifiers.h"

namespace kelvaro {

namespace {

// Maps a loyalty_plans row. Both flags are stored as integers and count as true only when they
// hold exactly 1.
LoyaltyPlan planFromRow(const QVariantMap& row) {
    LoyaltyPlan plan;
    plan.id = row.value(QStringLiteral("id")).toString();
    plan.name = row.value(QStringLiteral("name")).toString();
    plan.earnRate = row.value(QStringLiteral("earn_rate")).toDouble();
    plan.redeemRate = row.value(QStringLiteral("redeem_rate")).toDouble();
    plan.isActive = row.value(QStringLiteral("is_active")).toInt() == 1;
    plan.isDefault = row.value(QStringLiteral("is_default")).toInt() == 1;
    plan.createdAt = row.value(QStringLiteral("created_at")).toString();
    plan.updatedAt = row.value(QStringLiteral("updated_at")).toString();
    return plan;
}

// Checks only the fields present, so updatePlan can reuse it for partial changes. A name that is
// blank after trimming is refused, and each rate given goes through repo::requireAmount.
void checkPlanFields(const std::optional<QString>& name, std::optional<double> earnRate,
                     std::optional<double> redeemRate) {
    if (name && name->trimmed().isEmpty()) {
        throw db::DbError(QStringLiteral("Plan name is required"));
    }
    if (earnRate) {
        repo::requireAmount(*earnRate, QStringLiteral("Earn rate"));
    }
    if (redeemRate) {
        repo::requireAmount(*redeemRate, QStringLiteral("Redeem rate"));
    }
}

} // namespace

LoyaltyRepository::LoyaltyRepository(db::LocalDatabase& database)
    : m_database(database) {}

QString LoyaltyRepository::getSetting(const QString& key, const QString& defaultValue) const {
    const QVariant value = m_database.getDatabase().scalar(
        QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    // An absent key gives an invalid QVariant and a NULL value a null one, and both fall back to
    // defaultValue: on a fresh database getSetting("loyalty_enabled", "0") returns "0".
    return value.isValid() && !value.isNull() ? value.toString() : defaultValue;
}

QFuture<void> LoyaltyRepository::setSetting(const QString& key, const QString& value) {
    return repository::write(m_database, [&](db::Database&) -> void {
        // INSERT OR REPLACE replaces a row that clashes on a unique column instead of failing, and
        // stamps updated_at each time.
        m_database.getDatabase().run(
            QStringLiteral(
                "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?, ?, ?)"),
            {key, value, isoTimestamp()});
    });
}

bool LoyaltyRepository::isLoyaltyEnabled() const {
    // Only the exact text "1" enables loyalty; a missing row, "0" or any other value reads as off.
    return getSetting(QStringLiteral("loyalty_enabled"), QStringLiteral("0")) == QLatin1String("1");
}

QFuture<void> LoyaltyRepository::setLoyaltyEnabled(bool enabled) {
    return setSetting(QStringLiteral("loyalty_enabled"),
                      enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

QList<LoyaltyPlan> LoyaltyRepository::findAllPlans() const {
    QList<LoyaltyPlan> plans;
    for (const QVariantMap& row : m_database.getDatabase().select(
             QStringLiteral("SELECT * FROM loyalty_plans ORDER BY name"))) {
        plans.append(planFromRow(row));
    }
    return plans;
}

std::optional<LoyaltyPlan> LoyaltyRepository::findPlanById(const QString& id) const {
    const auto row = m_database.getDatabase().selectOne(
        QStringLiteral("SELECT * FROM loyalty_plans WHERE id = ?"), {id});
    return row ? std::optional(planFromRow(*row)) : std::nullopt;
}

std::optional<LoyaltyPlan> LoyaltyRepository::getDefaultPlan() const {
    db::Database& db = m_database.getDatabase();
    // First choice is an active plan flagged as default. LIMIT 1 picks a single row even if
    // several carry the flag.
    auto row = db.selectOne(QStringLiteral(
        "SELECT * FROM loyalty_plans WHERE is_active = 1 AND is_default = 1 LIMIT 1"));
    if (!row) {
        // Fallback when no active plan is the default: any active plan, in whatever order the
        // engine returns it, since the query has no ORDER BY.
        row =
            db.selectOne(QStringLiteral("SELECT * FROM loyalty_plans WHERE is_active = 1 LIMIT 1"));
    }
    return row ? std::optional(planFromRow(*row)) : std::nullopt;
}

LoyaltyRates LoyaltyRepository::rates() const {
    LoyaltyRates rates;
    // With no active plan the rates keep the default values of LoyaltyRates' own members.
    if (const auto plan = getDefaultPlan()) {
        rates.earnRate = plan->earnRate;
        rates.redeemRate = plan->redeemRate;
    }
    return rates;
}

QFuture<LoyaltyPlan> LoyaltyRepository::createPlan(const QString& name, double earnRate,
                                                   double redeemRate, bool isActive,
                                                   bool isDefault) {
    return repository::write(m_database, [&](db::Database&) -> LoyaltyPlan {
        // The check throws before the transaction opens, so a bad rate or a blank name writes
        // nothing.
        checkPlanFields(name, earnRate, redeemRate);
        db::Database& db = m_database.getDatabase();
        const QString id = newId();
        const QString now = isoTimestamp();
        db::Transaction transaction(db);
        // Clearing the other plans' flag and inserting the new plan share one transaction, so a
        // failed insert leaves the old default in place.
        if (isDefault) {
            db.run(QStringLiteral("UPDATE loyalty_plans SET is_default = 0"));
        }
        db.run(QStringLiteral(
                   "INSERT INTO loyalty_plans (id, name, earn_rate, redeem_rate, is_active, "
                   "is_default, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, name, earnRate, redeemRate, isActive, isDefault, now, now});
        transaction.commit();
        // Re-read after the commit so the caller gets the row as stored. The dereference relies on
        // the row just inserted.
        const LoyaltyPlan plan = *findPlanById(id);
        return plan;
    });
}

QFuture<LoyaltyPlan> LoyaltyRepository::updatePlan(const QString& id,
                                                   const LoyaltyPlanChanges& changes) {
    return repository::write(m_database, [&](db::Database&) -> LoyaltyPlan {
        checkPlanFields(changes.name, changes.earnRate, changes.redeemRate);
        // Loaded first so that fields absent from `changes` can keep their stored values in the
        // full-row UPDATE below.
        std::optional<LoyaltyPlan> current = findPlanById(id);
        if (!current) {
            throw db::DbError(QStringLiteral("Plan not found"));
        }
        db::Database& db = m_database.getDatabase();
        db::Transaction transaction(db);
        // Only an explicit true demotes the other plans; false or absent leaves them alone.
        // Example: making plan B the default while A holds the flag sets A's is_default to 0 and
        // B's to 1 in one commit.
        if (changes.isDefault.value_or(false)) {
            db.run(QStringLiteral("UPDATE loyalty_plans SET is_default = 0 WHERE id != ?"), {id});
        }
        // Every column is written. Fields missing from `changes` take the current values, so a
        // partial change becomes a full-row update.
        db.run(QStringLiteral("UPDATE loyalty_plans SET name = ?, earn_rate = ?, redeem_rate = ?, "
                              "is_active = ?, is_default = ?, updated_at = ? WHERE id = ?"),
               {changes.name.value_or(current->name), changes.earnRate.value_or(current->earnRate),
                changes.redeemRate.value_or(current->redeemRate),
                changes.isActive.value_or(current->isActive),
                changes.isDefault.value_or(current->isDefault), isoTimestamp(), id});
        transaction.commit();
        const LoyaltyPlan plan = *findPlanById(id);
        return plan;
    });
}

QFuture<void> LoyaltyRepository::deletePlan(const QString& id) {
    return repository::write(m_database, [&](db::Database&) -> void {
        // The check reads the stored flag. An unknown id gives no plan, and the DELETE then simply
        // affects no row.
        const std::optional<LoyaltyPlan> plan = findPlanById(id);
        if (plan && plan->isDefault) {
            throw db::DbError(QStringLiteral("Cannot delete the default plan"));
        }
        m_database.getDatabase().run(QStringLiteral("DELETE FROM loyalty_plans WHERE id = ?"),
                                     {id});
    });
}

} // namespace kelvaro
