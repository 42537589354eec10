/*
 * Exercises the offline repair-order path: while NetworkStatusTracker reports offline,
 * RemoteRepairs answers creates locally and OfflineStore queues them in the settings file. Once
 * the tracker goes online, SyncManager replays the queue against an in-process ErpTestSite. init()
 * builds a fresh site, clients and store for each test and always starts offline. cleanup() waits
 * for any sync run to end, then tears the objects down in reverse order. Assertions read the
 * site's received requests and created docs, and the queue's stored entries, to check what was
 * sent, in what order, and what stayed behind.
 */
#include "ApiTestSupport.h"
#include "ErpTestSite.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "api/RemoteRepairs.h"
#include "api/SyncManager.h"
#include "store/OfflineStore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::api;
using kelvaro::test::await;
using kelvaro::test::ErpTestSite;
using kelvaro::test::Fault;

class TestOfflineSync : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthFixture> m_fx;
    // Each object below takes references to ones built before it, so init() creates them top to
    // bottom and cleanup() resets them bottom to top.
    std::unique_ptr<ErpTestSite> m_site;
    std::unique_ptr<ApiClient> m_erp;
    std::unique_ptr<MarketplaceClient> m_marketplace;
    std::unique_ptr<BackendFactory> m_factory;
    std::unique_ptr<NetworkStatusTracker> m_network;
    std::unique_ptr<OfflineStore> m_offline;
    std::unique_ptr<RemoteRepairs> m_repairs;
    std::unique_ptr<SyncManager> m_sync;

    // The total of 120 is checked to come back unchanged in the provisional order answered while
    // offline.
    static Record repair(const char* tracking) {
        return Record{{"tracking_id", tracking}, {"customer_name", "Ines"}, {"grand_total", 120}};
    }

    // Reads what the site actually stored, in creation order, so comparisons check both which
    // queued entries were sent and that replay kept their order.
    QStringList createdTrackingIds() const {
        QStringList ids;
        for (const QJsonValue& d : m_site->docs(QStringLiteral("Repair Order"))) {
            ids << d.toObject().value(QStringLiteral("tracking_id")).toString();
        }
        return ids;
    }

    // Each queued entry is an object with an "id" and a "data" record; this pulls the tracking id
    // out of the record, in queue order.
    QStringList queuedTrackingIds() const {
        QStringList ids;
        for (const QJsonValue& e : m_offline->state().pendingRepairs) {
            ids << e.toObject().value("data").toObject().value("tracking_id").toString();
        }
        return ids;
    }

private slots:
    // Test mode points QStandardPaths at test locations, so these runs do not touch the user's
    // real settings or store files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<test::AuthFixture>();
        m_site = std::make_unique<ErpTestSite>();
        // This key/secret pair is what the client sends; the replay test checks the resulting
        // "token k:s" authorization header.
        m_site->addApiKey(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("admin"));
        QVERIFY(m_site->start());
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address()));
        m_fx->auth->setApiCredentials(QStringLiteral("k"), QStringLiteral("s"));
        m_erp = std::make_unique<ApiClient>(*m_fx->auth);
        m_marketplace =
            std::make_unique<MarketplaceClient>(*m_fx->auth, QStringLiteral("http://127.0.0.1:9"));
        m_factory = std::make_unique<BackendFactory>(*m_fx->auth, *m_erp, *m_marketplace);
        m_network = std::make_unique<NetworkStatusTracker>();
        // Every test starts offline, so creates go to the queue; a test triggers replay by
        // switching the tracker online.
        m_network->setOnline(false);
        m_offline = std::make_unique<OfflineStore>(*m_fx->settings);
        m_repairs = std::make_unique<RemoteRepairs>(*m_factory, *m_network, *m_offline);
        m_sync = std::make_unique<SyncManager>(*m_repairs, *m_offline, *m_network);
        m_sync->start();
    }

    void cleanup() {
        if (m_sync) {
            // A run may still be in flight when a test ends; waiting here keeps it from using the
            // objects reset below.
            QTRY_VERIFY(!m_sync->isRunning());
        }
        m_sync.reset();
        m_repairs.reset();
        m_offline.reset();
        m_network.reset();
        m_factory.reset();
        m_marketplace.reset();
        m_erp.reset();
        m_site.reset();
        m_fx.reset();
    }

    // The provisional order gets defaults Pending and Unpaid, and its name equals the queue
    // entry's id, so the answered order can be matched to its queued entry later.
    void offlineCreateAnswersAProvisionalOrderAndSendsNothing() {
        const auto out = await(m_repairs->createRepairOrder(repair("REP-1")));
        QVERIFY(out.ok());
        QCOMPARE(out.value->value("status").toString(), QStringLiteral("Pending"));
        QCOMPARE(out.value->value("payment_status").toString(), QStringLiteral("Unpaid"));
        QCOMPARE(out.value->value("grand_total").toInt(), 120);
        QVERIFY(out.value->value("name").toString().startsWith(QStringLiteral("offline_")));
        QCOMPARE(out.value->value("name").toString(),
                 m_offline->state().pendingRepairs.first().toObject().value("id").toString());
        QCOMPARE(m_site->requests().size(), 0);
    }

    void queueSurvivesARestartAndIsReplayedWhenTheNetworkReturns() {
        for (const char* t : {"REP-1", "REP-2", "REP-3"}) {
            await(m_repairs->createRepairOrder(repair(t)));
        }
        m_offline->addPendingDevice(QStringLiteral("Galaxy A15"), QStringLiteral("Samsung"),
                                    QStringLiteral("Smartphone"));
        // Flushing writes the queue to the file before the store is replaced; the new
        // SettingsStore below reads that file, not the old store's memory.
        QVERIFY(m_fx->settings->flush());

        // Restart: a new settings store and queue read the same file.
        m_sync.reset();
        m_repairs.reset();
        m_offline.reset();
        const QString path = m_fx->settings->filePath();
        m_fx->settings = std::make_unique<SettingsStore>(path);
        m_offline = std::make_unique<OfflineStore>(*m_fx->settings);
        QCOMPARE(queuedTrackingIds(), (QStringList{"REP-1", "REP-2", "REP-3"}));
        // Four entries: the three repairs plus the one queued device.
        QCOMPARE(m_offline->pendingCount(), 4);
        m_repairs = std::make_unique<RemoteRepairs>(*m_factory, *m_network, *m_offline);
        m_sync = std::make_unique<SyncManager>(*m_repairs, *m_offline, *m_network);
        m_sync->start();
        // Starting the new manager while still offline must not contact the site.
        QCOMPARE(m_site->requests().size(), 0);

        QSignalSpy finished(m_sync.get(), &SyncManager::runFinished);
        // The spy is attached before going online so the single run's finish is caught; the
        // offline/online flip that follows lands while that run is going.
        m_network->setOnline(true);
        m_network->setOnline(false);
        m_network->setOnline(true); // a second trigger during the run is dropped
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(createdTrackingIds(), (QStringList{"REP-1", "REP-2", "REP-3"}));
        QVERIFY(m_offline->state().pendingRepairs.isEmpty());
        QCOMPARE(m_offline->state().pendingDevices.size(), 1); // devices are never sent
        // Replayed requests carry the API key and secret registered in init().
        QCOMPARE(m_site->lastRequest().header("authorization"), QByteArray("token k:s"));
    }

    // The site already holds a doc named RO-TAKEN, so the second entry, carrying that name, is
    // expected to fail while the first and third are created; runFinished's first argument reports
    // 2, and the failed entry stays queued under its original id rather than being re-queued with
    // a new one.
    void aFailingEntryStaysInItsPlace() {
        m_site->addDoc(QStringLiteral("Repair Order"), QJsonObject{{"name", "RO-TAKEN"}});
        await(m_repairs->createRepairOrder(repair("REP-1")));
        Record taken = repair("REP-2");
        taken.insert("name", "RO-TAKEN");
        await(m_repairs->createRepairOrder(taken));
        await(m_repairs->createRepairOrder(repair("REP-3")));
        const QString failingId =
            m_offline->state().pendingRepairs.at(1).toObject().value("id").toString();

        QSignalSpy finished(m_sync.get(), &SyncManager::runFinished);
        m_network->setOnline(true);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).toInt(), 2);
        QCOMPARE(queuedTrackingIds(), QStringList{"REP-2"});
        QCOMPARE(m_offline->state().pendingRepairs.first().toObject().value("id").toString(),
                 failingId);
    }

    void networkLostMidRunRequeuesTheRestInOrder() {
        for (const char* t : {"REP-1", "REP-2", "REP-3"}) {
            await(m_repairs->createRepairOrder(repair(t)));
        }
        const QString oldSecond =
            m_offline->state().pendingRepairs.at(1).toObject().value("id").toString();
        // Delaying the first POST by 300 ms holds that request open, so the network can be dropped
        // while it is pending.
        m_site->injectFault("POST", QStringLiteral("/api/resource/:doctype"),
                            Fault::delay(300).times(1));
        QSignalSpy finished(m_sync.get(), &SyncManager::runFinished);
        m_network->setOnline(true);
        // Waiting for the site to see the first request makes the offline switch land during the
        // run, not before it.
        QTRY_COMPARE(m_site->requests().size(), 1);
        m_network->setOnline(false);
        QTRY_COMPARE(finished.size(), 1);
        // The request already sent still completes; only the entries not yet sent stay queued.
        QCOMPARE(createdTrackingIds(), QStringList{"REP-1"});
        QCOMPARE(queuedTrackingIds(), (QStringList{"REP-2", "REP-3"}));
        // The remaining entries keep their order but are re-queued under new ids, so the new front
        // entry's id differs from the old second entry's.
        QVERIFY(m_offline->state().pendingRepairs.first().toObject().value("id").toString() !=
                oldSecond);
    }

    // With an empty queue neither the online switch nor checkNow emits runFinished, and no request
    // reaches the site.
    void goingOnlineWithAnEmptyQueueSendsNothing() {
        QSignalSpy finished(m_sync.get(), &SyncManager::runFinished);
        m_network->setOnline(true);
        m_sync->checkNow();
        QCOMPARE(finished.size(), 0);
        QCOMPARE(m_site->requests().size(), 0);
    }

    void cachedListsMergeQueuedRecords() {
        // Before anything is cached or queued, the brand list is empty.
        QVERIFY(m_offline->getCachedBrands().isEmpty());
        m_offline->addPendingDevice(QStringLiteral("Galaxy A15"), QStringLiteral("Samsung"),
                                    QStringLiteral("Smartphone"));
        m_offline->addPendingDevice(QStringLiteral("Pixel 8"), QStringLiteral("Google"),
                                    QStringLiteral("Smartphone"));
        m_offline->addPendingDevice(QStringLiteral("Galaxy Tab"), QStringLiteral("Samsung"),
                                    QStringLiteral("Tablet"));
        const QJsonArray samsung = m_offline->getCachedDevices(QStringLiteral("Samsung"));
        // Only the two devices of the requested brand are returned, in the order they were queued;
        // the queued device has no model, so "model" reads as an empty string, and its name
        // carries the offline_ prefix.
        QCOMPARE(samsung.size(), 2);
        QCOMPARE(samsung.at(1).toObject().value("device_name").toString(),
                 QStringLiteral("Galaxy Tab"));
        QCOMPARE(samsung.at(1).toObject().value("model").toString(), QString());
        QVERIFY(samsung.at(0).toObject().value("name").toString().startsWith(
            QStringLiteral("offline_")));

        // Two calls with different keys both take effect, so setCachedData keeps keys that a later
        // call does not mention.
        m_offline->setCachedData({{"brands", QJsonArray{QJsonObject{{"name", "Apple"}}}}});
        m_offline->setCachedData({{"items", QJsonArray{QJsonObject{{"name", "Vitre"}}}}});
        QCOMPARE(m_offline->getCachedBrands().size(), 1);
        QCOMPARE(m_offline->getCachedItems().size(), 1);
        // Clearing synced items leaves nothing pending, including the three queued devices.
        m_offline->clearSyncedItems();
        QCOMPARE(m_offline->pendingCount(), 0);
    }

    void offlineIdentifierShape() {
        const QString id = OfflineStore::newOfflineId();
        // Expected shape: the "offline_" prefix, exactly 13 digits, an underscore, then 1 to 9
        // lowercase letters or digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^offline_\\d{13}_[0-9a-z]{1,9}$"))
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
    }
};

QTEST_GUILESS_MAIN(TestOfflineSync)
#include "tst_offlinesync.moc"
