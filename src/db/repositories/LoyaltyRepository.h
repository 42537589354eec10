#pragma once

#include "records/LoyaltyPlan.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro {

// The loyalty programme's switch (the `settings` table) and its plans. Reads are synchronous;
// each write returns a future that resolves once the change is durable. A write that fails
// fails (DbError) before anything is written.
class LoyaltyRepository {
public:
    explicit LoyaltyRepository(db::LocalDatabase& database);

    QString getSetting(const QString& key, const QString& defaultValue = {}) const;
    QFuture<void> setSetting(const QString& key, const QString& value);

    bool isLoyaltyEnabled() const;
    QFuture<void> setLoyaltyEnabled(bool enabled);

    QList<LoyaltyPlan> findAllPlans() const;
    std::optional<LoyaltyPlan> findPlanById(const QString& id) const;
    // The active default plan, else the first active plan, else none.
    std::optional<LoyaltyPlan> getDefaultPlan() const;
    LoyaltyRates rates() const;

    QFuture<LoyaltyPlan> createPlan(const QString& name, double earnRate, double redeemRate,
                                    bool isActive, bool isDefault);
    // Fails with "Plan not found" for an unknown id.
    QFuture<LoyaltyPlan> updatePlan(const QString& id, const LoyaltyPlanChanges& changes);
    // Fails with "Cannot delete the default plan"; an unknown id is deleted silently.
    QFuture<void> deletePlan(const QString& id);

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
