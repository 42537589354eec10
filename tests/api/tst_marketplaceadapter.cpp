/*
 * Tests the marketplace-backed adapter, which exposes ERP-style operations (customers, brands,
 * devices, dashboard figures) over the marketplace client, and its push of marketplace records
 * into an ERP site. Each test starts a marketplace server seeded with demo data, an ERP site that
 * accepts the pair k/s, a client and adapter on one auth fixture, and saves a token for the demo
 * user so calls are authorised from the start. Tests cover field mapping both ways, tolerance of
 * badly shaped answers, the backend factory's choice by mode, and how a push authorises, counts
 * and stops.
 */
#include "ApiTestSupport.h"
#include "ErpTestSite.h"
#include "MarketplaceTestServer.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceAdapter.h"
#include "api/MarketplaceClient.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::api;
using kelvaro::test::await;
using kelvaro::test::ErpTestSite;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceTestServer;

class TestMarketplaceAdapter : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthFixture> m_fx;
    std::unique_ptr<MarketplaceTestServer> m_server;
    std::unique_ptr<ErpTestSite> m_site;
    std::unique_ptr<MarketplaceClient> m_client;
    // Wraps the client, so cleanup resets it first.
    std::unique_ptr<MarketplaceAdapter> m_adapter;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<test::AuthFixture>();
        m_server = std::make_unique<MarketplaceTestServer>();
        m_server->seedDemoData();
        QVERIFY(m_server->start());
        m_site = std::make_unique<ErpTestSite>();
        // The site only serves as the push target; every push below passes the same k/s pair.
        m_site->addApiKey(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("admin"));
        QVERIFY(m_site->start());
        m_client = std::make_unique<MarketplaceClient>(*m_fx->auth, m_server->address());
        m_adapter = std::make_unique<MarketplaceAdapter>(*m_client);
        // A token issued by the server itself for the demo user, saved before any adapter call.
        m_fx->auth->setMarketplaceToken(m_server->issueToken(MarketplaceTestServer::demoEmail()));
    }

    void cleanup() {
        m_adapter.reset();
        m_client.reset();
        m_site.reset();
        m_server.reset();
        m_fx.reset();
    }

    // The ERP-style fields are renamed on the way out (customer_name to full_name, mobile_no to
    // phoneNumber) and no customerType is sent; the reply is renamed back, with name set equal to
    // the marketplace id.
    void customersAreMappedBothWays() {
        const auto created = await(m_adapter->createCustomer({{"customer_name", "Ali Ben Ali"},
                                                              {"mobile_no", "+216 98 000 111"},
                                                              {"email_id", "a@b.tn"}}));
        const QJsonObject sent = m_server->lastRequest().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("full_name")).toString(), QStringLiteral("Ali Ben Ali"));
        QCOMPARE(sent.value(QStringLiteral("phoneNumber")).toString(),
                 QStringLiteral("+216 98 000 111"));
        QVERIFY(!sent.contains(QStringLiteral("customerType")));
        QCOMPARE(created.value->value(QStringLiteral("customer_name")).toString(),
                 QStringLiteral("Ali Ben Ali"));
        QCOMPARE(created.value->value(QStringLiteral("name")),
                 created.value->value(QStringLiteral("id")));

        // The search term goes out as a single search parameter, its space escaped as %20, and
        // matches only the customer just created.
        const auto found = await(m_adapter->searchCustomers(QStringLiteral("Ali Ben")));
        QCOMPARE(m_server->lastRequest().rawQuery, QByteArray("search=Ali%20Ben"));
        QCOMPARE(found.value->size(), 1);
    }

    // A brand's name holds the lower-case key and brand_name its display text; a device list
    // without a brand returns empty without any request.
    void brandsAndDevicesFromTheCatalogue() {
        const auto brands = await(m_adapter->getBrands());
        QCOMPARE(brands.value->first().toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("apple"));
        QCOMPARE(brands.value->first().toObject().value(QStringLiteral("brand_name")).toString(),
                 QStringLiteral("Apple"));

        const int before = int(m_server->requests().size());
        QVERIFY(await(m_adapter->getDevices()).value->isEmpty());
        QCOMPARE(m_server->requests().size(), before); // no brand: no request

        // Appended straight into the server's data so it comes back last, with a number where a
        // name is expected.
        m_server->devices().append(
            QJsonObject{{"id", "d-x"},
                        {"slug", "mystery"},
                        {"name", 42},
                        {"brandId", m_server->brands().first().toObject().value("id")}});
        const auto devices = await(m_adapter->getDevices(QStringLiteral("apple")));
        // The number is turned into its text, the brand is the key passed in, and device_type is
        // filled with Smartphone.
        const QJsonObject last = devices.value->last().toObject();
        QCOMPARE(last.value(QStringLiteral("device_type")).toString(),
                 QStringLiteral("Smartphone"));
        QCOMPARE(last.value(QStringLiteral("brand")).toString(), QStringLiteral("apple"));
        QCOMPARE(last.value(QStringLiteral("device_name")).toString(), QStringLiteral("42"));
    }

    // A data field that is not a list reads as no brands. Among the repairs, the entry with a
    // numeric status and the null entry are passed over, so pending_repairs is 1; only the numeric
    // total 12.5 is added to revenue, the text "abc" is not.
    void wrongShapesReadAsEmpty() {
        m_server->injectFault("GET", QStringLiteral("/api/parts/brands"),
                              Fault::withStatus(200, R"({"data":"not a list"})"));
        QVERIFY(await(m_adapter->getBrands()).value->isEmpty());
        m_server->injectFault(
            "GET", QStringLiteral("/api/repairs"),
            Fault::withStatus(
                200,
                R"([{"status":7,"grand_total":"abc"},null,{"status":"Pending","grand_total":12.5}])"));
        const auto stats = await(m_adapter->getDashboardStats());
        QCOMPARE(stats.value->value(QStringLiteral("pending_repairs")).toInt(), 1);
        QCOMPARE(stats.value->value(QStringLiteral("total_revenue_today")).toDouble(), 12.5);
    }

    // The factory hands back the same backend until the mode changes. The first, chosen before any
    // mode is set, cannot push; the marketplace-mode one can, and switching to erpnext gives an
    // object other than the first.
    void backendFollowsTheMode() {
        ApiClient erp(*m_fx->auth);
        BackendFactory factory(*m_fx->auth, erp, *m_client);
        const auto first = factory.getBackend();
        QCOMPARE(factory.getBackend(), first);
        QVERIFY(!first->canPushToERPNext());
        m_fx->auth->setBackendMode(QStringLiteral("marketplace"));
        const auto second = factory.getBackend();
        QVERIFY(second != first && second->canPushToERPNext());
        m_fx->auth->setBackendMode(QStringLiteral("erpnext"));
        QVERIFY(factory.getBackend() != first);
    }

    // The demo data holds two customers and one repair, all created on the site; the repair gets
    // an RO- name and keeps its customer's name.
    void pushCopiesEveryRecordAndCountsWhatWasCreated() {
        const auto result = await(
            m_adapter->pushToERPNext(m_site->address(), QStringLiteral("k"), QStringLiteral("s")));
        QVERIFY(result.value->success);
        QCOMPARE(result.value->message,
                 QStringLiteral("Successfully pushed 2 customers and 1 repairs to ERPNext."));
        QCOMPARE(m_site->docs(QStringLiteral("Customer")).size(), 2);
        const QJsonObject repair = m_site->docs(QStringLiteral("Repair Order")).first().toObject();
        QCOMPARE(repair.value(QStringLiteral("customer_name")).toString(),
                 QStringLiteral("Ines Bouaziz"));
        QVERIFY(repair.value(QStringLiteral("name")).toString().startsWith(QStringLiteral("RO-")));
        // Every request the push made must carry the pair passed to pushToERPNext, not anything
        // from the auth state.
        for (const test::RecordedRequest& r : m_site->requests()) {
            QCOMPARE(r.header("authorization"), QByteArray("token k:s"));
        }
        // The marketplace credential state was not touched by the site's answers.
        QVERIFY(m_fx->auth->state().marketplaceToken.has_value());
    }

    // With every POST refused with 417 the push fails, yet it still tries each record once: 2
    // customers plus 1 repair gives 3 POSTs.
    void pushToASiteThatRefusesEverythingIsNoSuccess() {
        m_site->injectFault("POST", QStringLiteral("/api/resource/:doctype"),
                            Fault::withStatus(417));
        const auto result = await(
            m_adapter->pushToERPNext(m_site->address(), QStringLiteral("k"), QStringLiteral("s")));
        QVERIFY(!result.value->success);
        QCOMPARE(m_site->countRequests("POST", QStringLiteral("/api/resource/:doctype")), 3);
    }

    // One customer refused once with 409 still leaves a successful push, and the message counts
    // only the 1 customer accepted.
    void pushCountsOnlyAcceptedRecords() {
        m_site->injectFault("POST", QStringLiteral("/api/resource/Customer"),
                            Fault::withStatus(409).times(1));
        const auto result = await(
            m_adapter->pushToERPNext(m_site->address(), QStringLiteral("k"), QStringLiteral("s")));
        QVERIFY(result.value->success);
        QCOMPARE(result.value->message,
                 QStringLiteral("Successfully pushed 1 customers and 1 repairs to ERPNext."));
    }

    // If reading the marketplace repairs fails, the push fails with a message before sending
    // anything to the site; a file: address as target also gives no success.
    void pushStopsWhenTheMarketplaceCannotBeRead() {
        m_server->injectFault("GET", QStringLiteral("/api/repairs"), Fault::droppedConnection());
        const auto result = await(
            m_adapter->pushToERPNext(m_site->address(), QStringLiteral("k"), QStringLiteral("s")));
        QVERIFY(!result.value->success);
        QVERIFY(!result.value->message.isEmpty());
        QCOMPARE(m_site->requests().size(), 0);
        QVERIFY(!await(m_adapter->pushToERPNext(QStringLiteral("file:///etc"), QStringLiteral("k"),
                                                QStringLiteral("s")))
                     .value->success);
    }
};

QTEST_GUILESS_MAIN(TestMarketplaceAdapter)
#include "tst_marketplaceadapter.moc"
