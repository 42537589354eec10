/*
 * Tests the repair notice hooks on a real database. useRecordRepairNotice stores a notice as a
 * repair_status_history row whose old and new status are equal, and useRepairNotices gives a
 * QueryObserver listing only those rows. The first test checks what each notice records and that
 * an open timeline refetches after a notice is written. The second test checks refusals for an
 * unknown repair and an unknown channel.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairNoticeRepository.h"
#include "db/repositories/RepairRepository.h"
#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairNotices.h"
#include "store/LocalAuthStore.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::hooks;
using namespace kelvaro::test;

class TestRepairNotices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A sent notice joins the repair's timeline with its channel, the status it was sent for,
    // its sender and its time; status changes and payments are not taken for notices, and a
    // shown timeline reads the new notice at once.
    void noticesJoinTheTimeline() {
        RepositoryFixture f;
        QueryCache cache(&f.settings);
        LocalAuthStore auth(f.settings);
        Services services;
        services.settings = &f.settings;
        services.database = &f.database;
        services.queryCache = &cache;
        services.localAuth = &auth;
        // Owns the timeline observer, so the observer lives until the end of the test.
        QObject owner;

        LoyaltyRepository loyalty(f.database);
        RepairRepository repairs(f.database, loyalty);
        CreateRepairData data;
        data.customer_name = QStringLiteral("Amel");
        const QFuture<Repair> created = repairs.create(data);
        QVERIFY(!settle(created));
        const QString id = created.result().id;
        const QFuture<LocalUser> user =
            UserRepository(f.database)
                .create({QStringLiteral("sami@shop.tn"), QStringLiteral("x$y"),
                         QStringLiteral("Sami <b>"), UserRole::Admin});
        QVERIFY(!settle(user));
        // A signed-in local user is what gives the next notice a sender.
        auth.setLocalUser(user.result(), QStringLiteral("session"));

        // The status is changed before any notice, so the whatsapp notice records "Ready for
        // Pickup". This real status change must not appear in the timeline.
        QVERIFY(!settle(repairs.updateStatus(id, QStringLiteral("Ready for Pickup"))));
        QueryObserver* timeline = useRepairNotices(services, &owner, id);
        QTRY_VERIFY(timeline->isSuccess());
        QVERIFY(timeline->data<QJsonArray>().isEmpty());

        QVERIFY(!settle(useRecordRepairNotice(services, id, QStringLiteral("whatsapp"))));
        // Without a logged-in user the notice has no sender.
        auth.logoutLocal();
        // Sent after logoutLocal, so this notice has no user_name.
        QVERIFY(!settle(useRecordRepairNotice(services, id, QStringLiteral("sms"))));
        // Changed after both notices; the timeline below must still list only the two notices.
        QVERIFY(!settle(repairs.updateStatus(id, QStringLiteral("Completed"))));

        // QTRY waits for the observer to refetch. The newest notice comes first, so sms is at
        // index 0 and whatsapp at index 1.
        QTRY_COMPARE(timeline->data<QJsonArray>().size(), 2);
        const QJsonObject sms = timeline->data<QJsonArray>().at(0).toObject();
        const QJsonObject whatsapp = timeline->data<QJsonArray>().at(1).toObject();
        QCOMPARE(sms.value(QStringLiteral("channel")).toString(), u"sms");
        QCOMPARE(sms.value(QStringLiteral("user_name")).toString(), QString());
        QCOMPARE(whatsapp.value(QStringLiteral("channel")).toString(), u"whatsapp");
        QCOMPARE(whatsapp.value(QStringLiteral("status")).toString(), u"Ready for Pickup");
        // The sender's name is returned exactly as stored, markup included.
        QCOMPARE(whatsapp.value(QStringLiteral("user_name")).toString(), u"Sami <b>");
        QVERIFY(!whatsapp.value(QStringLiteral("created_at")).toString().isEmpty());

        // Stored as history rows that change nothing, so the status itself is untouched.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM repair_status_history WHERE "
                                         "repair_id = ? AND old_status = new_status"),
                          {id})
                     .toInt(),
                 2);
        // Neither notice touched the repair's status, so the last real change, "Completed",
        // stands.
        QCOMPARE(repairs.findById(id)->status, u"Completed");
    }

    void refusals() {
        RepositoryFixture f;
        QueryCache cache(&f.settings);
        Services services;
        services.database = &f.database;
        services.queryCache = &cache;
        KVERIFY_FAILS(
            useRecordRepairNotice(services, QStringLiteral("nope"), QStringLiteral("whatsapp")),
            "Repair not found");
        // The repository reports the unknown channel even though the repair id does not exist
        // either.
        KVERIFY_FAILS(RepairNoticeRepository(f.database)
                          .record(QStringLiteral("nope"), QStringLiteral("fax"), std::nullopt),
                      "Unknown notice channel");
        // Neither refusal left a history row.
        QCOMPARE(f.scalar(QStringLiteral("SELECT COUNT(*) FROM repair_status_history")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRepairNotices)
#include "tst_repairnotices.moc"
