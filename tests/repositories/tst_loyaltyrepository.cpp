/*
 * Tests LoyaltyRepository on a separate fixture database per test. A new shop has the programme
 * off and one default plan, Standard, with id default-plan. The checks cover four rules: exactly
 * one plan is default at a time; the default cannot be deleted while it holds the flag; rate
 * lookups fall back when no active default exists; and bad plan input is refused without writes.
 */
#include "RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"

#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// A change set that sets only isDefault; every other field stays unset.
LoyaltyPlanChanges makeDefault() {
    LoyaltyPlanChanges changes;
    changes.isDefault = true;
    return changes;
}

LoyaltyPlanChanges deactivate() {
    LoyaltyPlanChanges changes;
    changes.isActive = false;
    return changes;
}

} // namespace

class TestLoyaltyRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void freshShopStartsDisabledWithStandardPlan() {
        RepositoryFixture f;
        LoyaltyRepository loyalty(f.database);
        QVERIFY(!loyalty.isLoyaltyEnabled());
        const auto plan = loyalty.getDefaultPlan();
        QVERIFY(plan);
        QCOMPARE(plan->id, QStringLiteral("default-plan"));
        QCOMPARE(plan->name, QStringLiteral("Standard"));
        QCOMPARE(plan->earnRate, 1.0);
        QCOMPARE(plan->redeemRate, 0.01);

        KVERIFY_OK(loyalty.setLoyaltyEnabled(true));
        QVERIFY(loyalty.isLoyaltyEnabled());
        // Any stored value other than the one setLoyaltyEnabled(true) writes reads as off, so yes
        // does not count.
        KVERIFY_OK(loyalty.setSetting(QStringLiteral("loyalty_enabled"), QStringLiteral("yes")));
        QVERIFY(!loyalty.isLoyaltyEnabled());
        QCOMPARE(loyalty.getSetting(QStringLiteral("missing"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void newDefaultPlanIsTheOnlyDefault() {
        RepositoryFixture f;
        LoyaltyRepository loyalty(f.database);
        KVERIFY_FAILS(loyalty.deletePlan(QStringLiteral("default-plan")),
                      "Cannot delete the default plan");

        // The last argument true makes Premium the default, which must clear the flag on the
        // seeded plan.
        auto created = loyalty.createPlan(QStringLiteral("Premium"), 2.0, 0.02, true, true);
        KVERIFY_OK(created);
        QCOMPARE(loyalty.getDefaultPlan()->id, created.result().id);
        QCOMPARE(f.scalar(QStringLiteral("SELECT count(*) FROM loyalty_plans WHERE is_default = 1"))
                     .toInt(),
                 1);
        // Once it has lost the flag, the old default can be deleted, and deleting an unknown id
        // still succeeds.
        KVERIFY_OK(loyalty.deletePlan(QStringLiteral("default-plan")));
        KVERIFY_OK(loyalty.deletePlan(QStringLiteral("no-such-plan")));
        QCOMPARE(loyalty.findAllPlans().size(), 1);

        // Making the old plan default again through an update moves the flag back.
        auto second = loyalty.createPlan(QStringLiteral("Basic"), 1.0, 0.01, true, false);
        KVERIFY_OK(second);
        KVERIFY_OK(loyalty.updatePlan(second.result().id, makeDefault()));
        QCOMPARE(loyalty.getDefaultPlan()->name, QStringLiteral("Basic"));
        QVERIFY(!loyalty.findPlanById(created.result().id)->isDefault);
    }

    void inactiveDefaultFallsBackToAnActivePlan() {
        RepositoryFixture f;
        LoyaltyRepository loyalty(f.database);
        KVERIFY_OK(loyalty.createPlan(QStringLiteral("Other"), 3.0, 0.05, true, false));
        // With the default deactivated, rates() takes its figures from the remaining active plan,
        // Other, with earn rate 3.0.
        KVERIFY_OK(loyalty.updatePlan(QStringLiteral("default-plan"), deactivate()));
        QCOMPARE(loyalty.rates().earnRate, 3.0);
        // With no active plan there is no default, and rates() falls back to 1.0 and 0.01, the
        // same figures as the seeded plan.
        f.db().run(QStringLiteral("UPDATE loyalty_plans SET is_active = 0"));
        QVERIFY(!loyalty.getDefaultPlan());
        QCOMPARE(loyalty.rates().earnRate, 1.0);
        QCOMPARE(loyalty.rates().redeemRate, 0.01);
    }

    void badPlanInputIsRefused() {
        RepositoryFixture f;
        LoyaltyRepository loyalty(f.database);
        KVERIFY_FAILS(loyalty.updatePlan(QStringLiteral("nope"), LoyaltyPlanChanges{}),
                      "Plan not found");
        KVERIFY_FAILS(loyalty.createPlan(QStringLiteral(" "), 1, 0.01, true, false),
                      "Plan name is required");
        KVERIFY_FAILS(loyalty.createPlan(QStringLiteral("Neg"), -1, 0.01, true, false),
                      "Earn rate must be a number of 0 or more");
        KVERIFY_FAILS(loyalty.createPlan(QStringLiteral("NaN"), 1, qQNaN(), true, true),
                      "Redeem rate must be a number of 0 or more");
        // The refused calls left only the seeded plan, and it is still the default.
        QCOMPARE(loyalty.findAllPlans().size(), 1);
        QVERIFY(loyalty.getDefaultPlan()->isDefault);
    }
};

QTEST_GUILESS_MAIN(TestLoyaltyRepository)
#include "tst_loyaltyrepository.moc"
