/*
 * Tests the ERP-side API client, its adapter and the auth login calls against a local test site.
 * Each test function gets a fresh auth fixture, a started site that knows one key pair and its
 * user, and a client built on that fixture's auth object. Tests save the site address and pair
 * through configure or by hand, drive a call, await it, then check the site's recorded requests
 * and the auth state. Together they pin down list-query encoding, each adapter operation's
 * request, the auth header, when a refusal clears the stored pair, address rules and failing with
 * no address.
 */
#include "ApiTestSupport.h"
#include "ErpTestSite.h"

#include "api/ApiClient.h"
#include "api/Auth.h"
#include "api/ERPNextAdapter.h"

#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using namespace kelvaro;
using namespace kelvaro::api;
using kelvaro::test::await;
using kelvaro::test::ErpTestSite;
using kelvaro::test::Fault;

using AdapterCall = std::function<void(ERPNextAdapter&)>;
// Registering the callable type lets a QTest data column hold one adapter operation per row;
// QFETCH can only read types known to the meta-type system.
Q_DECLARE_METATYPE(AdapterCall)

namespace {
// This pair is registered on the test site in init and saved by configure; adapterRequests expects
// it sent as "token " followed by key, a colon and secret.
const QString kKey = QStringLiteral("k3y");
const QString kSecret = QStringLiteral("s3cr3t");
} // namespace

class TestErpClient : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthFixture> m_fx;
    std::unique_ptr<ErpTestSite> m_site;
    // Built from the fixture's auth object, so cleanup resets it before the fixture.
    std::unique_ptr<ApiClient> m_client;

    // Sets the address first and requires it to be accepted, then saves the pair; tests that need
    // no pair, or a different order, make these calls themselves.
    void configure() {
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address()));
        m_fx->auth->setApiCredentials(kKey, kSecret);
    }

private slots:
    // Test mode sends anything the auth state writes through QStandardPaths to test locations
    // instead of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Everything is rebuilt per test function, so recorded requests, injected faults and stored
    // credentials do not carry over between tests.
    void init() {
        m_fx = std::make_unique<test::AuthFixture>();
        m_site = std::make_unique<ErpTestSite>();
        // The site maps the pair to one user with a full name and a single role; apiKeyCheck reads
        // these back.
        m_site->addApiKey(kKey, kSecret, QStringLiteral("atelier@shop.tn"),
                          QStringLiteral("Atelier Sfax"), {QStringLiteral("System Manager")});
        QVERIFY(m_site->start());
        m_client = std::make_unique<ApiClient>(*m_fx->auth);
    }

    // Torn down in reverse order of creation, so the client goes before the auth object it was
    // built from.
    void cleanup() {
        m_client.reset();
        m_site.reset();
        m_fx.reset();
    }

    // Each row pairs list arguments with the exact raw query expected. Default arguments send no
    // query; an empty filter object is still sent; a limit of 0 is left out. With all four set,
    // the order is filters, fields, order_by, limit_page_length, the like-pattern's percent signs
    // and plus are escaped, and the space in order_by becomes %20 rather than a plus.
    void listQuery_data() {
        QTest::addColumn<FrappeListArgs>("args");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("nothing") << FrappeListArgs{} << QByteArray();
        QTest::newRow("empty filters")
            << FrappeListArgs{QJsonObject{}, {}, {}, {}} << QByteArray("filters=%7B%7D");
        QTest::newRow("limit 0 is left out") << FrappeListArgs{{}, {}, {}, 0} << QByteArray();
        QTest::newRow("all, in order")
            << FrappeListArgs{QJsonObject{{"customer_name", QJsonArray{"like", "%a+b%"}}},
                              QStringList{"name", "customer_name"},
                              QStringLiteral("customer_name asc"), 20}
            << QByteArray("filters=%7B%22customer_name%22%3A%5B%22like%22%2C%22%25a%2Bb%25%22%5D%7D"
                          "&fields=%5B%22name%22%2C%22customer_name%22%5D"
                          "&order_by=customer_name%20asc&limit_page_length=20");
    }

    // The raw query is compared byte for byte, so both parameter order and escaping must match the
    // row.
    void listQuery() {
        QFETCH(FrappeListArgs, args);
        QFETCH(QByteArray, query);
        configure();
        QVERIFY(await(m_client->frappeGetList(QStringLiteral("Customer"), args)).ok());
        QCOMPARE(m_site->lastRequest().rawQuery, query);
        QCOMPARE(m_site->lastRequest().rawPath, QByteArray("/api/resource/Customer"));
    }

    // Each adapter operation: method, raw path and the decoded query it sends.
    void adapterRequests_data() {
        QTest::addColumn<AdapterCall>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("filters");
        QTest::addColumn<QString>("extra");
        // Filters and extra default to empty, so rows without them expect an empty filters value
        // and skip the extra check.
        const auto row = [](const char* name, AdapterCall call, const char* method,
                            const char* path, const char* filters = "", const char* extra = "") {
            QTest::newRow(name) << call << QByteArray(method) << QByteArray(path)
                                << QString::fromUtf8(filters) << QString::fromUtf8(extra);
        };
        // Without a search term the customer list still sends an empty filter object; with one,
        // the term is wrapped in % on both sides of a like filter.
        row(
            "customers", [](auto& a) { a.getCustomers(); }, "GET", "/api/resource/Customer", "{}",
            "order_by=customer_name asc");
        row(
            "customers search", [](auto& a) { a.getCustomers(QStringLiteral("Ali")); }, "GET",
            "/api/resource/Customer", R"({"customer_name":["like","%Ali%"]})");
        // The search term is matched against both name and mobile number under an "or" key, and
        // results are capped at 20.
        row(
            "searchCustomers", [](auto& a) { a.searchCustomers(QStringLiteral("55")); }, "GET",
            "/api/resource/Customer",
            R"({"or":{"customer_name":["like","%55%"],"mobile_no":["like","%55%"]}})",
            "limit_page_length=20");
        // A slash and a space in the document name are percent-escaped, so the name stays one path
        // segment.
        row(
            "customer", [](auto& a) { a.getCustomer(QStringLiteral("Ali/Ben Salah")); }, "GET",
            "/api/resource/Customer/Ali%2FBen%20Salah");
        row(
            "createCustomer",
            [](auto& a) {
                a.createCustomer({{"customer_name", "Ali"}});
            },
            "POST", "/api/resource/Customer");
        row(
            "brands", [](auto& a) { a.getBrands(); }, "GET", "/api/resource/Brand",
            R"({"is_active":1})");
        row(
            "devices", [](auto& a) { a.getDevices(QStringLiteral("Apple")); }, "GET",
            "/api/resource/Device", R"({"brand":"Apple","is_active":1})");
        row(
            "defects", [](auto& a) { a.getDefects(QStringLiteral("iPhone 12")); }, "GET",
            "/api/resource/Defect", R"({"device":"iPhone 12","is_active":1})");
        row(
            "items", [](auto& a) { a.getItems(); }, "GET", "/api/resource/Item",
            R"({"is_stock_item":1})", "limit_page_length=500");
        // A doctype name with a space is escaped as %20 in the path; repairs send no filters, only
        // a sort on modification time.
        row(
            "repairs", [](auto& a) { a.getRepairs(); }, "GET", "/api/resource/Repair%20Order", "",
            "order_by=modified desc");
        row(
            "updateRepair",
            [](auto& a) {
                a.updateRepair(QStringLiteral("RO-1"), {{"status", "Completed"}});
            },
            "PUT", "/api/resource/Repair%20Order/RO-1");
        row(
            "statuses", [](auto& a) { a.getStatuses(); }, "GET", "/api/resource/Repair%20Status",
            "{}");
        // Server-side methods are reached by POST under /api/method/ rather than as resources.
        row(
            "dashboard", [](auto& a) { a.getDashboardStats(); }, "POST",
            "/api/method/kelvaro.kelvaro.doctype.repair_order.repair_order.get_dashboard_stats");
        row(
            "checklist", [](auto& a) { a.getInspectionChecklist(QStringLiteral("iPhone 12")); },
            "POST",
            "/api/method/"
            "kelvaro.kelvaro.doctype.repair_order.repair_order.get_inspection_checklist");
        row(
            "ensureDefaults", [](auto& a) { a.ensureDefaults(); }, "POST",
            "/api/method/kelvaro.kelvaro.doctype.repair_order.repair_order.ensure_defaults");
    }

    // The adapter's result is discarded, not awaited, so QTRY_COMPARE polls until exactly one
    // request has reached the site. Extra holds one key=value pair split on '='; a value that
    // itself held '=' would be cut at it. The final check requires every operation to carry the
    // configured pair.
    void adapterRequests() {
        QFETCH(AdapterCall, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QString, filters);
        QFETCH(QString, extra);
        configure();
        ERPNextAdapter adapter(*m_client);
        call(adapter);
        QTRY_COMPARE(m_site->requests().size(), 1);
        const test::RecordedRequest r = m_site->lastRequest();
        QCOMPARE(r.method, method);
        QCOMPARE(r.rawPath, path);
        QCOMPARE(r.queryValue(QStringLiteral("filters")), filters);
        if (!extra.isEmpty()) {
            const QStringList kv = extra.split(QLatin1Char('='));
            QCOMPARE(r.queryValue(kv[0]), kv[1]);
        }
        QCOMPARE(r.header("authorization"), QByteArray("token k3y:s3cr3t"));
    }

    // With only the key saved and the secret empty, no authorization header is sent at all rather
    // than half a pair; the call's result is ignored, only the recorded request matters.
    void keyHeaderNeedsBothHalves() {
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address()));
        m_fx->auth->setApiCredentials(kKey, QString());
        await(m_client->frappeGetDoc(QStringLiteral("User"), QStringLiteral("x")));
        QVERIFY(!m_site->lastRequest().headers.contains("authorization"));
    }

    // 401 and 403 must clear both halves of the pair; a 500 must keep them.
    void unauthorizedForgetsTheKeyPair_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("401") << 401 << true;
        QTest::newRow("403") << 403 << true;
        QTest::newRow("500") << 500 << false;
    }

    // The fault is set on the route pattern with :doctype, so it matches the Brand list; the site
    // address must survive in every row.
    void unauthorizedForgetsTheKeyPair() {
        QFETCH(int, status);
        QFETCH(bool, forgotten);
        configure();
        m_site->injectFault("GET", QStringLiteral("/api/resource/:doctype"),
                            Fault::withStatus(status));
        const auto out = await(m_client->frappeGetList(QStringLiteral("Brand")));
        QCOMPARE(out.error->status(), status);
        QCOMPARE(!m_fx->auth->state().apiSecret.has_value(), forgotten);
        QCOMPARE(!m_fx->auth->state().apiKey.has_value(), forgotten);
        QCOMPARE(m_fx->auth->state().siteUrl, m_site->address());
    }

    // The route is set to refuse with 401 and to hold one answer back 300 ms. The test waits until
    // the site has the request, saves a new pair while the answer is pending, then awaits: the
    // late refusal must not erase the pair saved after the request went out.
    void lateRefusalKeepsAPairSavedSince() {
        configure();
        m_site->injectFault("GET", QStringLiteral("/api/resource/:doctype"),
                            Fault::withStatus(401));
        m_site->injectFault("GET", QStringLiteral("/api/resource/:doctype"),
                            Fault::delay(300).times(1));
        auto pending = m_client->frappeGetList(QStringLiteral("Brand"));
        QTRY_COMPARE(m_site->requests().size(), 1);
        m_fx->auth->setApiCredentials(QStringLiteral("new"), QStringLiteral("pair"));
        await(pending);
        QCOMPARE(m_fx->auth->erpCredential(), QStringLiteral("new:pair"));
    }

    // The first login runs before any address is set and must fail, checked at the end; the second
    // succeeds and reads user, full name and roles from the User resource, with '@' escaped in
    // that path segment.
    void apiKeyCheck() {
        const auto ok = await(auth::loginWithApiKey(*m_client, kKey, kSecret));
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address()));
        const auto out = await(auth::loginWithApiKey(*m_client, kKey, kSecret));
        QVERIFY(out.ok());
        QCOMPARE(out.value->user, QStringLiteral("atelier@shop.tn"));
        QCOMPARE(out.value->full_name, QStringLiteral("Atelier Sfax"));
        QCOMPARE(out.value->roles, QStringList{QStringLiteral("System Manager")});
        QCOMPARE(m_site->lastRequest().rawPath, QByteArray("/api/resource/User/atelier%40shop.tn"));
        QVERIFY(!ok.ok()); // before an address was set there was no server to reach
    }

    // A login with an unknown pair sends that pair, gets 401, and, unlike a refused ordinary
    // request, leaves the stored pair as it was.
    void apiKeyCheckWithAnUnknownPairKeepsTheStoredOne() {
        configure();
        const auto out =
            await(auth::loginWithApiKey(*m_client, QStringLiteral("bad"), QStringLiteral("pair")));
        QCOMPARE(out.error->status(), 401);
        QCOMPARE(m_site->lastRequest().header("authorization"), QByteArray("token bad:pair"));
        QCOMPARE(m_fx->auth->erpCredential(), QStringLiteral("k3y:s3cr3t"));
    }

    // If the user record cannot be read, login still succeeds: full name falls back to the user
    // identifier and roles come back empty.
    void apiKeyCheckWithoutUserDetails() {
        configure();
        m_site->injectFault("GET", QStringLiteral("/api/resource/User/:name"),
                            Fault::withStatus(500));
        const auto out = await(auth::loginWithApiKey(*m_client, kKey, kSecret));
        QCOMPARE(out.value->full_name, QStringLiteral("atelier@shop.tn"));
        QVERIFY(out.value->roles.isEmpty());
    }

    // Password sign-in needs only the site address; it posts the user and password as usr and pwd
    // in a JSON body.
    void passwordSignIn() {
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address()));
        m_site->addPasswordUser(QStringLiteral("tech"), QStringLiteral("pw"),
                                QStringLiteral("Tech One"));
        const auto out =
            await(auth::login(*m_client, QStringLiteral("tech"), QStringLiteral("pw")));
        QCOMPARE(out.value->value(QStringLiteral("full_name")).toString(),
                 QStringLiteral("Tech One"));
        const QJsonObject body = m_site->lastRequest().json().toObject();
        QCOMPARE(body.value(QStringLiteral("usr")).toString(), QStringLiteral("tech"));
        QCOMPARE(body.value(QStringLiteral("pwd")).toString(), QStringLiteral("pw"));
    }

    // Addresses with the ftp or javascript scheme are refused and leave the saved address
    // unchanged; a trailing slash keeps the same origin and the pair, while a different origin
    // clears the pair until a new one is saved.
    void siteAddressRules() {
        configure();
        QVERIFY(!m_fx->auth->setSiteUrl(QStringLiteral("ftp://erp.shop.tn")));
        QVERIFY(!m_fx->auth->setSiteUrl(QStringLiteral("javascript:alert(1)")));
        QCOMPARE(m_fx->auth->state().siteUrl, m_site->address());
        // Same origin (a trailing slash, a path): the pair stays.
        QVERIFY(m_fx->auth->setSiteUrl(m_site->address() + QStringLiteral("/")));
        QCOMPARE(m_fx->auth->erpCredential(), QStringLiteral("k3y:s3cr3t"));
        // Another origin: the pair is forgotten until a new one is saved for it.
        QVERIFY(m_fx->auth->setSiteUrl(QStringLiteral("https://erp.other.tn")));
        QVERIFY(m_fx->auth->erpCredential().isEmpty());
        m_fx->auth->setApiCredentials(QStringLiteral("k2"), QStringLiteral("s2"));
        QCOMPARE(m_fx->auth->erpCredential(), QStringLiteral("k2:s2"));
    }

    // With no address set, the call fails with the Network kind and nothing reaches the site.
    void noAddressFailsLikeANetworkError() {
        const auto out = await(m_client->frappeCall(QStringLiteral("ping")));
        QCOMPARE(out.error->kind(), HttpError::Kind::Network);
        QCOMPARE(m_site->requests().size(), 0);
    }
};

// The test runs without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestErpClient)
#include "tst_erpclient.moc"
