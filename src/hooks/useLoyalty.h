#pragma once

#include "records/LoyaltyPlan.h"

#include <QFuture>
#include <QList>
#include <QObject>

#include <optional>

namespace kelvaro {
struct Services;
namespace db {
class LocalDatabase;
}
} // namespace kelvaro

namespace kelvaro::hooks {

// The state and actions behind the loyalty tab of the settings screen: the programme switch,
// the plans and the default plan. It loads once when made; every action shows a notice and,
// for the plans, reads everything again.
class LoyaltyState : public QObject {
    Q_OBJECT
public:
    LoyaltyState(const Services& services, QObject* parent = nullptr);

    bool enabled() const { return m_enabled; }
    const QList<LoyaltyPlan>& plans() const { return m_plans; }
    const std::optional<LoyaltyPlan>& defaultPlan() const { return m_defaultPlan; }
    bool loading() const { return m_loading; }

    // Reads the switch, the plans and the default plan; a failure is logged and the previous
    // values stay.
    void refresh();

    QFuture<void> toggleLoyalty(bool enabled);
    QFuture<LoyaltyPlan> createPlan(const QString& name, double earnRate, double redeemRate,
                                    bool isActive, bool isDefault);
    QFuture<LoyaltyPlan> updatePlan(const QString& id, const LoyaltyPlanChanges& changes);
    QFuture<void> deletePlan(const QString& id);

signals:
    void changed();

private:
    db::LocalDatabase* m_database;
    bool m_enabled = false;
    QList<LoyaltyPlan> m_plans;
    std::optional<LoyaltyPlan> m_defaultPlan;
    bool m_loading = true;
};

} // namespace kelvaro::hooks
