/*
 * Checks the device and brand hooks, which merge an ERP test site's Brand and Device docs with the
 * local device catalogue. init starts the site with an API key, two brands and two devices, and
 * wires auth, the API and marketplace clients, the backend factory, the network tracker, the
 * offline store and the query cache into Services. It also seeds two local brands carrying four
 * models. setSite then makes the site answer, fail GETs with 500, or drop GET and POST
 * connections. The tests follow the merged lists, the fallback to the last remote answer, offline
 * queueing, adoption of queued devices when no site is set, and the outcome and notice of each
 * creation.
 */
#include "../api/ApiTestSupport.h"
#include "../repositories/RepositoryFixture.h"
#include "ErpTestSite.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useDevices.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "store/OfflineStore.h"

#include <QSignalSpy>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::hooks;
using kelvaro::test::ErpTestSite;
using kelvaro::test::Fault;

namespace {

// Carried through data rows by QFETCH, which is why Site is declared as a metatype below.
enum class Site { Answering, Failing, Unreachable };

// Keeps record order. A missing or non-string value becomes an empty string, so a list that lacks
// a key still compares by position.
QStringList column(const QJsonArray& records, const char* key) {
    QStringList values;
    for (const QJsonValue& value : records) {
        values.append(value.toObject().value(QLatin1String(key)).toString());
    }
    return values;
}

} // namespace

// QTest::addColumn<Site> and QFETCH need Site registered as a metatype.
Q_DECLARE_METATYPE(Site)

class TestUseDevices : public QObject {
    Q_OBJECT
    kelvaro::I18n m_french{nullptr};

    // All of these are created in init in dependency order: the site before the auth that points
    // at it, and the clients before the factory built on them. cleanup releases them in reverse.
    std::unique_ptr<test::RepositoryFixture> m_db;
    std::unique_ptr<test::AuthFixture> m_fx;
    std::unique_ptr<ErpTestSite> m_site;
    std::unique_ptr<api::ApiClient> m_erp;
    std::unique_ptr<api::MarketplaceClient> m_marketplace;
    std::unique_ptr<api::BackendFactory> m_backends;
    std::unique_ptr<api::NetworkStatusTracker> m_network;
    std::unique_ptr<OfflineStore> m_offline;
    std::unique_ptr<QueryCache> m_cache;
    Services m_services;

    // Faults are cleared first, so each call leaves exactly one behaviour in place, and Answering
    // means no fault at all. Failing breaks only reads. Unreachable breaks reads and writes alike,
    // so creations cannot reach the site either.
    void setSite(Site site) {
        m_site->clearFaults();
        if (site == Site::Failing) {
            m_site->injectFault("GET", QStringLiteral("/api/resource/:doctype"),
                                Fault::withStatus(500, R"({"message":"Internal error"})"));
        } else if (site == Site::Unreachable) {
            m_site->injectFault("GET", QStringLiteral("/api/resource/:doctype"),
                                Fault::droppedConnection());
            m_site->injectFault("POST", QStringLiteral("/api/resource/:doctype"),
                                Fault::droppedConnection());
        }
    }

    // Reads a list through the cache, freshly.
    QJsonArray read(QueryObserver* observer) {
        // The lambda again gives QTRY a void scope. An error is only warned about and the data is
        // still returned, because a failing read may still hold an earlier answer that the tests
        // compare.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(observer->isSuccess() || observer->isError(), 20000); }();
        if (!observer->isSuccess()) {
            qWarning("query failed: %s", qPrintable(observer->error()));
        }
        return observer->data<QJsonArray>();
    }

    // Yields the error text of a failed write, or nullopt once it succeeds.
    template <typename T>
    std::optional<QString> settleWrite(QFuture<T> future) {
        return test::settle(future);
    }

private slots:
    // The texts these tests pin are the French ones.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_french.setLanguage(QStringLiteral("fr"));
    }

    void init() {
        m_db = std::make_unique<test::RepositoryFixture>();
        m_fx = std::make_unique<test::AuthFixture>();
        m_site = std::make_unique<ErpTestSite>();
        // This key and secret match the credentials given to auth below, with an admin role so the
        // site accepts both reads and writes.
        m_site->addApiKey(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("admin"));
        // The first remote brand's id differs from the local brand's name only in letter case. The
        // second remote brand has no local counterpart.
        m_site->addDoc(QStringLiteral("Brand"),
                       {{"name", "apple"}, {"brand_name", "Apple"}, {"is_active", 1}});
        m_site->addDoc(QStringLiteral("Brand"),
                       {{"name", "Nokia"}, {"brand_name", "Nokia"}, {"is_active", 1}});
        // This device shares its name with a local model, while the next one exists only on the
        // site. The merge tests hinge on that difference.
        m_site->addDoc(QStringLiteral("Device"), {{"name", "DEV-0001"},
                                                  {"device_name", "iPhone 15"},
                                                  {"brand", "apple"},
                                                  {"device_type", "Smartphone"},
                                                  {"is_active", 1}});
        m_site->addDoc(QStringLiteral("Device"), {{"name", "DEV-0002"},
                                                  {"device_name", "iPhone 16"},
                                                  {"brand", "apple"},
                                                  {"device_type", "Smartphone"},
                                                  {"is_active", 1}});
        // The site must be listening before its address is handed to auth.
        QVERIFY(m_site->start());
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address()));
        m_fx->auth->setApiCredentials(QStringLiteral("k"), QStringLiteral("s"));
        m_erp = std::make_unique<api::ApiClient>(*m_fx->auth);
        m_marketplace = std::make_unique<api::MarketplaceClient>(
            *m_fx->auth, QStringLiteral("http://127.0.0.1:9"));
        m_backends = std::make_unique<api::BackendFactory>(*m_fx->auth, *m_erp, *m_marketplace);
        m_network = std::make_unique<api::NetworkStatusTracker>();
        // The offline queue lives in the per-test auth fixture's settings, so each test starts
        // with an empty queue.
        m_offline = std::make_unique<OfflineStore>(*m_fx->settings);
        m_cache = std::make_unique<QueryCache>();

        m_services = {};
        m_services.database = &m_db->database;
        m_services.queryCache = m_cache.get();
        m_services.backends = m_backends.get();
        m_services.offline = m_offline.get();
        m_services.network = m_network.get();
        m_services.remoteAuth = m_fx->auth.get();

        // The local catalogue holds two brands. The first has two smartphones and a tablet, the
        // second one smartphone, and all types are stored in lower case.
        DeviceBrandRepository brands(m_db->database);
        DeviceModelRepository models(m_db->database);
        auto apple = brands.create(QStringLiteral("Apple"));
        KVERIFY_OK(apple);
        auto samsung = brands.create(QStringLiteral("Samsung"));
        KVERIFY_OK(samsung);
        for (const auto& [name, type] :
             {std::pair{"iPhone 15", "smartphone"}, std::pair{"iPhone 12", "smartphone"},
              std::pair{"iPad Air", "tablet"}}) {
            KVERIFY_OK(models.create(apple.result().id, QLatin1String(name), QLatin1String(type)));
        }
        KVERIFY_OK(models.create(samsung.result().id, QStringLiteral("Galaxy S24"),
                                 QStringLiteral("smartphone")));
    }

    void cleanup() {
        m_cache.reset();
        m_offline.reset();
        m_network.reset();
        m_backends.reset();
        m_marketplace.reset();
        m_erp.reset();
        m_site.reset();
        m_fx.reset();
        m_db.reset();
    }

    // With the site answering, a brand or device found remotely takes the remote id, while
    // local-only entries use their own name as id. The local model that shares a remote device's
    // name appears once, under the remote id. When the site fails or is unreachable, only the
    // local catalogue remains: two brands and three models, each identified by its name.
    void mergedListsFollowTheSite_data() {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QStringList>("brands");
        QTest::addColumn<QStringList>("brandIds");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("deviceIds");
        QTest::newRow("answering") << Site::Answering << QStringList{"Apple", "Nokia", "Samsung"}
                                   << QStringList{"apple", "Nokia", "Samsung"}
                                   << QStringList{"iPad Air", "iPhone 12", "iPhone 15", "iPhone 16"}
                                   << QStringList{"iPad Air", "iPhone 12", "DEV-0001", "DEV-0002"};
        for (Site site : {Site::Failing, Site::Unreachable}) {
            QTest::newRow(site == Site::Failing ? "failing" : "unreachable")
                << site << QStringList{"Apple", "Samsung"} << QStringList{"Apple", "Samsung"}
                << QStringList{"iPad Air", "iPhone 12", "iPhone 15"}
                << QStringList{"iPad Air", "iPhone 12", "iPhone 15"};
        }
    }
    void mergedListsFollowTheSite() {
        QFETCH(Site, site);
        QFETCH(QStringList, brands);
        QFETCH(QStringList, brandIds);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, deviceIds);
        setSite(site);
        QObject owner;
        // nullopt passes no filter, so every brand is listed.
        const QJsonArray brandList = read(useBrands(m_services, std::nullopt, &owner));
        QCOMPARE(column(brandList, "brand_name"), brands);
        QCOMPARE(column(brandList, "name"), brandIds);
        // A remote slug finds the local brand, whatever its letter case.
        const QJsonArray deviceList =
            read(useDevices(m_services, QStringLiteral("apple"), std::nullopt, &owner));
        QCOMPARE(column(deviceList, "device_name"), devices);
        QCOMPARE(column(deviceList, "name"), deviceIds);
        // The filter is given in title case while local types are stored in lower case. The test
        // only pins that the tablet drops out.
        const QJsonArray phones = read(
            useDevices(m_services, QStringLiteral("apple"), QStringLiteral("Smartphone"), &owner));
        QVERIFY(!column(phones, "device_name").contains(QStringLiteral("iPad Air")));
        // Without a brand, no local model.
        const QJsonArray all = read(useDevices(m_services, std::nullopt, std::nullopt, &owner));
        // Without a brand, only remote devices can appear: the site's two, or none when it fails.
        QCOMPARE(all.size(), site == Site::Answering ? 2 : 0);
    }

    // A long catalogue is read in slices between other events and merged on a worker: every
    // active product arrives once, in name order, and inactive ones stay out.
    void theItemListHoldsEveryActiveProductOnce() {
        // Five inactive rows follow the active ones, so the count also proves that filtering
        // happens.
        const int active = 620; // more than two slices
        // Wrapping the 625 inserts in one transaction keeps seeding fast.
        m_db->db().exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < active + 5; ++i) {
            // Names come from i * 7919 % 1000, zero-padded to three digits. For example, i = 1
            // gives 919 and i = 2 gives 838, so insertion order is scrambled and the later sort
            // check means something. Because 7919 shares no factor with 1000, every i below 1000
            // yields a distinct name.
            m_db->db().exec(
                QStringLiteral("INSERT INTO products (id, name, price, is_active) "
                               "VALUES (?, ?, 1, ?)"),
                {QStringLiteral("p%1").arg(i),
                 QStringLiteral("Produit %1").arg(i * 7919 % 1000, 3, 10, QLatin1Char('0')),
                 i < active ? 1 : 0});
        }
        m_db->db().exec(QStringLiteral("COMMIT"));
        QObject owner;
        const QJsonArray items = read(useAllItems(m_services, &owner));
        const QStringList names = column(items, "item_name");
        QCOMPARE(names.size(), active);
        // Turning the names into a set catches any product that was merged twice.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), active);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(names, sorted);
        QSet<QString> ids;
        for (const QJsonValue& item : items) {
            ids.insert(item.toObject().value(QStringLiteral("name")).toString());
        }
        // The inactive rows are the last five ids, p620 to p624.
        for (int i = active; i < active + 5; ++i) {
            QVERIFY(!ids.contains(QStringLiteral("p%1").arg(i)));
        }
    }

    void aFailingSiteFallsBackToTheLastAnswer() {
        QObject owner;
        QueryObserver* devices =
            useDevices(m_services, QStringLiteral("apple"), std::nullopt, &owner);
        // The first read runs against the answering site, so the remote-only device is present.
        QVERIFY(column(read(devices), "device_name").contains(QStringLiteral("iPhone 16")));
        setSite(Site::Failing);
        // Invalidating the devices key forces a refetch against the now failing site.
        m_cache->invalidateQueries(devicesKey());
        // Waiting on the request count and then on isFetching lets the refetch finish before the
        // observer is read.
        QTRY_VERIFY(m_site->countRequests("GET", QStringLiteral("/api/resource/:doctype")) >= 2);
        QTRY_VERIFY(!devices->isFetching());
        // The ids still carry the remote doc names, which shows the last remote answer is kept
        // rather than replaced by the local-only list.
        QCOMPARE(column(read(devices), "name"),
                 (QStringList{"iPad Air", "iPhone 12", "DEV-0001", "DEV-0002"}));
    }

    // Two ways to be offline: the tracker reports no network, or it reports a network while the
    // site drops every connection.
    void offlineCreationIsQueuedAndListedUnderItsBrand_data() {
        QTest::addColumn<bool>("online");
        QTest::newRow("no network") << false;
        QTest::newRow("site unreachable") << true;
    }
    void offlineCreationIsQueuedAndListedUnderItsBrand() {
        QFETCH(bool, online);
        m_network->setOnline(online);
        setSite(Site::Unreachable);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        auto created = useCreateDevice(
            m_services,
            {{"device_name", "Pixel 9"}, {"brand", "Google"}, {"device_type", "Smartphone"}});
        KVERIFY_OK(created);
        // The creation succeeds with a record marked offline, and exactly one device waits in the
        // queue.
        QVERIFY(isOfflineRecord(created.result()));
        QCOMPARE(m_offline->state().pendingDevices.size(), 1);
        // The notice may arrive after the call returns, hence QTRY.
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).value<NoticeKind>(), NoticeKind::Success);
        QCOMPARE(notices.first().at(1).toString(),
                 QStringLiteral("Appareil enregistré (hors ligne)"));

        QObject owner;
        // This brand exists in neither catalogue, yet the queued device is still listed under it,
        // with the offline record's name as its id.
        const QJsonArray google =
            read(useDevices(m_services, QStringLiteral("Google"), std::nullopt, &owner));
        QCOMPARE(column(google, "device_name"), QStringList{"Pixel 9"});
        QCOMPARE(column(google, "name"), QStringList{created.result().value("name").toString()});
    }

    // Without a site nothing can sync: the model goes to the shop's own catalogue (its brand
    // made when new), never to a queue that would keep it from every list.
    void withoutASiteTheDeviceJoinsTheLocalCatalogue() {
        // An empty site URL is accepted and leaves the shop without a site.
        QVERIFY(m_fx->auth->setSiteUrl(QString()));
        m_network->setOnline(false);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        auto created = useCreateDevice(
            m_services,
            {{"device_name", "Galaxy A15"}, {"brand", "samsung"}, {"device_type", "Smartphone"}});
        KVERIFY_OK(created);
        // A lower-case brand resolves to the existing local brand and takes its spelling.
        QCOMPARE(created.result().value("brand").toString(), QStringLiteral("Samsung"));
        // A brand unknown locally is created together with the model.
        auto fresh = useCreateDevice(
            m_services,
            {{"device_name", "Spark 20"}, {"brand", "Tecno"}, {"device_type", "Smartphone"}});
        KVERIFY_OK(fresh);
        // No device is queued in either case.
        QVERIFY(m_offline->state().pendingDevices.isEmpty());
        // Both creations post a notice, and the first one's text is pinned as shown.
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Device created successfully"));

        QObject owner;
        // The new model joins the existing brand's smartphones in name order, next to the seeded
        // one.
        QCOMPARE(column(read(useDevices(m_services, QStringLiteral("Samsung"),
                                        QStringLiteral("Smartphone"), &owner)),
                        "device_name"),
                 (QStringList{"Galaxy A15", "Galaxy S24"}));
        QCOMPARE(column(read(useDevices(m_services, QStringLiteral("Tecno"), std::nullopt, &owner)),
                        "device_name"),
                 QStringList{"Spark 20"});
        // The brand created for the second device is now stored in the repository.
        QVERIFY(DeviceBrandRepository(m_db->database).findByName(QStringLiteral("Tecno")));
    }

    // Devices an earlier version queued on a shop without a site (a model typed in at intake)
    // move into the local catalogue once, and leave the queue; a device the catalogue cannot
    // hold (no brand) stays queued. With a syncing site the queue is left to the sync.
    void queuedDevicesWithoutASiteJoinTheLocalCatalogue() {
        // The brand is given in lower case and must match the local brand.
        m_offline->addPendingDevice(QStringLiteral("Galaxy A15"), QStringLiteral("samsung"),
                                    QStringLiteral("Smartphone"));
        // This name differs only in letter case from an existing local model.
        m_offline->addPendingDevice(QStringLiteral("iphone 15"), QStringLiteral("Apple"),
                                    QStringLiteral("Smartphone")); // the catalogue has it
        // A new brand, with a type spelled differently from the catalogue's lower-case types.
        m_offline->addPendingDevice(QStringLiteral("Switch"), QStringLiteral("Nintendo"),
                                    QStringLiteral("Gaming Console"));
        // No brand, so the catalogue cannot hold this one.
        m_offline->addPendingDevice(QStringLiteral("Unknown phone"), QString(),
                                    QStringLiteral("Smartphone"));

        // The site URL is still set here, so adoption counts nothing and all four stay queued.
        auto untouched = useAdoptQueuedDevices(m_services); // the site syncs
        KVERIFY_OK(untouched);
        QCOMPARE(untouched.result(), 0);
        QCOMPARE(m_offline->state().pendingDevices.size(), 4);

        QVERIFY(m_fx->auth->setSiteUrl(QString()));
        auto adopted = useAdoptQueuedDevices(m_services);
        KVERIFY_OK(adopted);
        // Of the four queued devices, three leave the queue but only two are counted as adopted:
        // the lower-case-brand one and the new-brand one. The case duplicate leaves without being
        // added, and the brandless device stays. So the queue drops from 4 to 1 while the result
        // is 2.
        QCOMPARE(adopted.result(), 2);
        // The queue shrinks asynchronously, hence QTRY.
        QTRY_COMPARE(m_offline->state().pendingDevices.size(), 1);
        QCOMPARE(column(m_offline->state().pendingDevices, "device_name"),
                 QStringList{"Unknown phone"});

        QObject owner;
        QCOMPARE(column(read(useDevices(m_services, QStringLiteral("Samsung"),
                                        QStringLiteral("Smartphone"), &owner)),
                        "device_name"),
                 (QStringList{"Galaxy A15", "Galaxy S24"}));
        // The existing brand still lists only its two seeded smartphones, so the case duplicate
        // added no model.
        QCOMPARE(column(read(useDevices(m_services, QStringLiteral("Apple"),
                                        QStringLiteral("Smartphone"), &owner)),
                        "device_name"),
                 (QStringList{"iPhone 12", "iPhone 15"}));
        const auto nintendo = DeviceBrandRepository(m_db->database).findByName("Nintendo");
        QVERIFY(nintendo);
        const QList<DeviceModel> consoles =
            DeviceModelRepository(m_db->database).findByBrand(nintendo->id);
        QCOMPARE(consoles.size(), 1);
        // The queued type is stored in the catalogue's lower-case form, "console".
        QCOMPARE(consoles.first().deviceType, QStringLiteral("console"));

        // Once moved, a second start adds nothing.
        auto again = useAdoptQueuedDevices(m_services);
        KVERIFY_OK(again);
        QCOMPARE(again.result(), 0);
    }

    void aSiteRefusingTheDeviceIsReportedAndNothingIsQueued() {
        // A refusal with status 417 is an answer from the site, not a lost connection.
        m_site->injectFault("POST", QStringLiteral("/api/resource/:doctype"),
                            Fault::withStatus(417, R"({"message":"Device name is mandatory"})"));
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        auto created = useCreateDevice(m_services, {{"brand", "apple"}});
        // settle hands back the site's message as the error text.
        QCOMPARE(test::settle(created), QStringLiteral("Device name is mandatory"));
        // Nothing is queued, because the site answered.
        QVERIFY(m_offline->state().pendingDevices.isEmpty());
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).value<NoticeKind>(), NoticeKind::Error);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Device name is mandatory"));
    }

    void anAnsweringSiteStoresTheDevice() {
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        auto created = useCreateDevice(
            m_services,
            {{"device_name", "iPhone 17"}, {"brand", "apple"}, {"device_type", "Smartphone"}});
        KVERIFY_OK(created);
        // The record is not marked offline, and the site now holds three Device docs.
        QVERIFY(!isOfflineRecord(created.result()));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Device created successfully"));
        QCOMPARE(m_site->docs(QStringLiteral("Device")).size(), 3);
    }

    void renamingABrandKeepsItsLogo() {
        DeviceBrandRepository brands(m_db->database);
        auto xiaomi = brands.create(QStringLiteral("Xiaomi"),
                                    QStringLiteral("https://logos.example/xiaomi.png"));
        KVERIFY_OK(xiaomi);
        // A rename changes only the name, and the logo URL given at creation survives.
        auto renamed = useUpdateBrand(m_services, xiaomi.result().id, QStringLiteral("Xiaomi Mi"));
        KVERIFY_OK(renamed);
        QCOMPARE(renamed.result()->name, QStringLiteral("Xiaomi Mi"));
        QCOMPARE(brands.findById(xiaomi.result().id)->logoUrl,
                 QStringLiteral("https://logos.example/xiaomi.png"));
        // Another brand's exact name is refused by the engine, in plain words, and nothing
        // changes.
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // The existing brand's exact name is rejected with the French message, and the earlier
        // rename stays.
        QCOMPARE(
            settleWrite(useUpdateBrand(m_services, xiaomi.result().id, QStringLiteral("Apple"))),
            QStringLiteral("Cette marque existe déjà"));
        QCOMPARE(brands.findById(xiaomi.result().id)->name, QStringLiteral("Xiaomi Mi"));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Cette marque existe déjà"));
    }

    void theMarketplaceClaimsNoCreation() {
        // In marketplace mode the creation still resolves without error, but it only posts an Info
        // notice.
        m_fx->auth->setBackendMode(QStringLiteral("marketplace"));
        m_network->setOnline(false); // nothing is queued either: it would never be sent
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        auto created =
            useCreateDevice(m_services, {{"device_name", "iPhone 17"}, {"brand", "Apple"}});
        KVERIFY_OK(created);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).value<NoticeKind>(), NoticeKind::Info);
        // With the network off, nothing is queued either.
        QVERIFY(m_offline->state().pendingDevices.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUseDevices)
#include "tst_usedevices.moc"
