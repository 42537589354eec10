/*
 * Holds the loyalty tab's state (the programme switch, the plans and the default plan) and runs
 * its writes. Each action wraps one LoyaltyRepository call in repo::guarded, passes the resulting
 * future through withNotices with a success and a failure text, then chains a refresh. Because Qt
 * skips a then() continuation when the future holds an exception, refresh runs only after a
 * successful write, and the failure stays in the returned future. refresh emits changed, so the
 * screen re-reads the getters after each load.
 */
#include "hooks/useLoyalty.h"

#include "db/DbError.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepositorySupport.h"
#include "hooks/MutationNotices.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"

#include <QDebug>

namespace kelvaro::hooks {

LoyaltyState::LoyaltyState(const Services& services, QObject* parent)
    : QObject(parent)
    , m_database(services.database) {
    // Loads synchronously during construction, so the getters already hold data, or the defaults,
    // when the caller first reads them.
    refresh();
}

void LoyaltyState::refresh() {
    // The three reads run in order, so a throw partway keeps the values already assigned before
    // it.
    try {
        LoyaltyRepository loyalty(*m_database);
        m_enabled = loyalty.isLoyaltyEnabled();
        m_plans = loyalty.findAllPlans();
        m_defaultPlan = loyalty.getDefaultPlan();
    } catch (const db::DbError& e) {
        qWarning().noquote() << "Failed to load loyalty settings:" << e.message();
    }
    // Cleared even after a failure, so the screen leaves its loading state either way.
    m_loading = false;
    emit changed();
}

QFuture<void> LoyaltyState::toggleLoyalty(bool enabled) {
    const QFuture<void> write =
        repo::guarded([&] { return LoyaltyRepository(*m_database).setLoyaltyEnabled(enabled); });
    return withNotices(write,
                       enabled ? i18n().t(QStringLiteral("notices.loyaltyOn"))
                               : i18n().t(QStringLiteral("notices.loyaltyOff")),
                       i18n().t(QStringLiteral("notices.changeFailed")))
        .then(this, [this] { refresh(); });
}

QFuture<LoyaltyPlan> LoyaltyState::createPlan(const QString& name, double earnRate,
                                              double redeemRate, bool isActive, bool isDefault) {
    const QFuture<LoyaltyPlan> write = repo::guarded([&] {
        return LoyaltyRepository(*m_database)
            .createPlan(name, earnRate, redeemRate, isActive, isDefault);
    });
    return withNotices(write, i18n().t(QStringLiteral("notices.planCreated")),
                       i18n().t(QStringLiteral("notices.planCreateFailed")))
        .then(this, [this](LoyaltyPlan plan) {
            refresh();
            return plan;
        });
}

QFuture<LoyaltyPlan> LoyaltyState::updatePlan(const QString& id,
                                              const LoyaltyPlanChanges& changes) {
    const QFuture<LoyaltyPlan> write =
        repo::guarded([&] { return LoyaltyRepository(*m_database).updatePlan(id, changes); });
    return withNotices(write, i18n().t(QStringLiteral("notices.planUpdated")),
                       i18n().t(QStringLiteral("usersScreen.updateError")))
        .then(this, [this](LoyaltyPlan plan) {
            refresh();
            return plan;
        });
}

QFuture<void> LoyaltyState::deletePlan(const QString& id) {
    const QFuture<void> write =
        repo::guarded([&] { return LoyaltyRepository(*m_database).deletePlan(id); });
    return withNotices(write, i18n().t(QStringLiteral("notices.planDeleted")),
                       i18n().t(QStringLiteral("vendorScreen.deleteError")))
        .then(this, [this] { refresh(); });
}

} // namespace kelvaro::hooks
