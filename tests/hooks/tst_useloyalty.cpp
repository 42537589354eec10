/*
 * Checks LoyaltyState over a fixture database, with only the database set in Services. A new state
 * is not loading, loyalty is off, and the seeded plan is the default. Toggling loyalty, creating a
 * plan that becomes the default, refusing to delete the current default and deleting the former
 * default each post one notice, and the state then shows the change.
 */
#include "../repositories/RepositoryFixture.h"

#include "hooks/Services.h"
#include "hooks/useLoyalty.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QSignalSpy>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::hooks;
using namespace kelvaro::test;

class TestUseLoyalty : public QObject {
    Q_OBJECT
    kelvaro::I18n m_french{nullptr};
private slots:
    // The texts these tests pin are the French ones.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_french.setLanguage(QStringLiteral("fr"));
    }

    void actionsShowNoticesAndRefresh() {
        RepositoryFixture f;
        Services services;
        services.database = &f.database;
        // Loading is already false right after construction, so the first read does not wait on
        // the event loop.
        LoyaltyState state(services);
        QVERIFY(!state.loading());
        QVERIFY(!state.enabled());
        QCOMPARE(state.defaultPlan()->name, QStringLiteral("Standard"));
        QSignalSpy notices(&Notices::instance(), &Notices::posted);

        KVERIFY_OK(state.toggleLoyalty(!state.enabled()));
        QTRY_VERIFY(state.enabled());
        QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("Système de fidélité activé"));

        // The new plan becomes the default, as the wait below shows, and is added beside the
        // seeded one.
        KVERIFY_OK(state.createPlan(QStringLiteral("Premium"), 2, 0.02, true, true));
        QTRY_COMPARE(state.defaultPlan()->name, QStringLiteral("Premium"));
        QCOMPARE(state.plans().size(), 2);
        QCOMPARE(notices.at(1).at(1).toString(), QStringLiteral("Plan créé avec succès"));

        // The new default cannot be deleted. The refusal is posted as the third notice, an Error.
        KVERIFY_FAILS(state.deletePlan(state.defaultPlan()->id), "Cannot delete the default plan");
        QTRY_COMPARE(notices.size(), 3);
        QCOMPARE(notices.at(2).at(0).value<NoticeKind>(), NoticeKind::Error);
        QCOMPARE(notices.at(2).at(1).toString(), QStringLiteral("Cannot delete the default plan"));

        // The seeded plan's id. It is no longer the default, so it can be deleted, leaving one
        // plan.
        KVERIFY_OK(state.deletePlan(QStringLiteral("default-plan")));
        QTRY_COMPARE(state.plans().size(), 1);
        QCOMPARE(notices.at(3).at(1).toString(), QStringLiteral("Plan supprimé"));
    }
};

QTEST_GUILESS_MAIN(TestUseLoyalty)
#include "tst_useloyalty.moc"
