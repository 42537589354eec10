/*
 * Tests the marketplace HTTP client, its endpoint wrappers, sign-in and the label and price
 * helpers against a local marketplace server. Each test gets a fresh server seeded with demo data,
 * a marketplace client whose activity hooks count stamps and session ends, and a separate messages
 * client on the same auth state; most tests save a demo token first. A table gives each endpoint's
 * method, raw path, raw query and sorted body keys. Other tests pin down which client stamps
 * activity or ends the session on 401, how faults become errors, and timeout, size limit and
 * base-address handling.
 */
#include "ApiTestSupport.h"
#include "MarketplaceTestServer.h"

#include "api/Auth.h"
#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "api/MarketplaceLabels.h"

#include <QJsonArray>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using namespace kelvaro;
using namespace kelvaro::api;
using kelvaro::test::await;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceTestServer;

using Operation = std::function<QFuture<QJsonValue>(MarketplaceApi&, MessagesApi&)>;
// Lets a data column hold one operation per row for QFETCH.
Q_DECLARE_METATYPE(Operation)

class TestMarketplaceClient : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthFixture> m_fx;
    std::unique_ptr<MarketplaceTestServer> m_server;
    std::unique_ptr<MarketplaceClient> m_client;
    // Shares the auth state with the marketplace client but gets no hooks; the tests expect its
    // 401 answers to leave the token in place.
    std::unique_ptr<MessagesClient> m_messages;
    std::unique_ptr<MarketplaceApi> m_api;
    std::unique_ptr<MessagesApi> m_messagesApi;
    // Counted by the hooks set in init; the test object lives across test functions, so init sets
    // both back to zero.
    int m_stamps = 0;
    int m_sessionClears = 0;

    // Without this call requests go out with no authorization header.
    void useDemoToken() {
        m_fx->auth->setMarketplaceToken(m_server->issueToken(MarketplaceTestServer::demoEmail()));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<test::AuthFixture>();
        m_server = std::make_unique<MarketplaceTestServer>();
        m_server->seedDemoData();
        QVERIFY(m_server->start());
        m_client = std::make_unique<MarketplaceClient>(*m_fx->auth, m_server->address());
        // The first hook counts activity stamps and the second counts session ends; the tests rely
        // on that order.
        m_client->setActivityHooks({[this] { ++m_stamps; }, [this] { ++m_sessionClears; }});
        m_messages = std::make_unique<MessagesClient>(*m_fx->auth, m_server->address());
        m_api = std::make_unique<MarketplaceApi>(*m_client);
        m_messagesApi = std::make_unique<MessagesApi>(*m_messages);
        m_stamps = 0;
        m_sessionClears = 0;
    }

    // Torn down in reverse order, wrappers before the clients they were built on.
    void cleanup() {
        m_messagesApi.reset();
        m_api.reset();
        m_messages.reset();
        m_client.reset();
        m_server.reset();
        m_fx.reset();
    }

    // Every endpoint group: method, raw path, raw query and the body keys sent.
    void requestShapes_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("bodyKeys");

        // Query and body default to empty; bodyKeys must be listed sorted, because requestShapes
        // sorts the keys it sees before comparing.
        const auto row = [](const char* name, Operation op, const char* method, const char* path,
                            const char* query = "", QStringList body = {}) {
            QTest::newRow(name) << op << QByteArray(method) << QByteArray(path) << QByteArray(query)
                                << body;
        };
        // An empty q is kept as "q=", the null category is left out, the list becomes repeated
        // quality parameters, true is written as "true", and parameters keep the order given.
        row(
            "search",
            [](auto& m, auto&) {
                return m.search({{QStringLiteral("q"), QString()},
                                 {QStringLiteral("page"), 2},
                                 {QStringLiteral("pageSize"), 12},
                                 {QStringLiteral("category"), QVariant()},
                                 {QStringLiteral("quality"), QStringList{"OEM", "PREMIUM"}},
                                 {QStringLiteral("inStock"), true},
                                 {QStringLiteral("sortBy"), QStringLiteral("price")},
                                 {QStringLiteral("sortOrder"), QStringLiteral("asc")}});
            },
            "GET", "/api/search",
            "q=&page=2&pageSize=12&quality=OEM&quality=PREMIUM&inStock=true&sortBy=price&sortOrder="
            "asc");
        // The accented letter goes out as percent-escaped UTF-8 bytes, and '+', '&' and spaces are
        // escaped too, a space as %20.
        row(
            "suggestions",
            [](auto& m, auto&) { return m.suggestions(QStringLiteral("écran+1 & co")); }, "GET",
            "/api/search/suggestions", "q=%C3%A9cran%2B1%20%26%20co");
        row(
            "vendor", [](auto& m, auto&) { return m.getVendor(QStringLiteral("techparts-tunis")); },
            "GET", "/api/vendors/techparts-tunis");
        // The vendor list defaults to page 1 with pageSize 20, while the wallet history and
        // my-parts use a limit parameter instead.
        row(
            "vendors", [](auto& m, auto&) { return m.getVendors(); }, "GET", "/api/vendors",
            "page=1&pageSize=20");
        row(
            "brands", [](auto& m, auto&) { return m.getBrands(); }, "GET", "/api/parts/brands");
        row(
            "devices", [](auto& m, auto&) { return m.getDevices(QStringLiteral("apple")); }, "GET",
            "/api/parts/brands/apple/devices");
        row(
            "canonicalParts",
            [](auto& m, auto&) { return m.getCanonicalParts(QStringLiteral("dev-1")); }, "GET",
            "/api/parts/devices/dev-1/parts");
        row(
            "attributes", [](auto& m, auto&) { return m.getAttributes(QStringLiteral("SCREEN")); },
            "GET", "/api/categories/SCREEN/attributes");
        row("createOrder",
            [](auto& m, auto&) {
                return m.createOrder({{"vendorId", "ven-1"},
                                      {"items", QJsonArray{QJsonObject{{"vendorPartId", "off-1"},
                                                                       {"quantity", 1}}}}});
            },
            "POST", "/api/orders", "", {"items", "vendorId"});
        // Without an argument, orders are the buy side.
        row(
            "orders", [](auto& m, auto&) { return m.getOrders(); }, "GET", "/api/orders",
            "type=buy");
        row(
            "sellOrders", [](auto& m, auto&) { return m.getOrders(QStringLiteral("sell")); }, "GET",
            "/api/orders", "type=sell");
        row(
            "order", [](auto& m, auto&) { return m.getOrder(QStringLiteral("ord-1")); }, "GET",
            "/api/orders/ord-1");
        row(
            "referralCode", [](auto& m, auto&) { return m.getReferralCode(); }, "GET",
            "/api/referrals/my-code");
        row(
            "referrals", [](auto& m, auto&) { return m.getMyReferrals(); }, "GET",
            "/api/referrals/my-referrals");
        row(
            "reward", [](auto& m, auto&) { return m.getMyReward(); }, "GET",
            "/api/referrals/my-reward");
        row(
            "credit", [](auto& m, auto&) { return m.getMyCredit(); }, "GET",
            "/api/referrals/my-credit");
        // claimReward takes no argument but still sends a body with rewardType.
        row("claim", [](auto& m, auto&) { return m.claimReward(); }, "POST",
            "/api/referrals/claim-reward", "", {"rewardType"});
        row(
            "profile", [](auto& m, auto&) { return m.getProfile(); }, "GET", "/api/auth/me");
        row("updateProfile",
            [](auto& m, auto&) {
                return m.updateProfile(
                    {{"firstName", "A"}, {"lastName", "B"}, {"whatsappNumber", "1"}});
            },
            "PATCH", "/api/auth/profile", "", {"firstName", "lastName", "whatsappNumber"});
        row(
            "wallet", [](auto& m, auto&) { return m.getWallet(); }, "GET", "/api/wallet/me");
        row(
            "walletHistory", [](auto& m, auto&) { return m.getWalletHistory(); }, "GET",
            "/api/wallet/history", "page=1&limit=20");
        row("recharge",
            [](auto& m, auto&) {
                return m.manualRecharge(50, QStringLiteral("http://x/p.jpg"),
                                        QStringLiteral("Virement"));
            },
            "POST", "/api/wallet/recharge/manual", "", {"amount", "description", "proofUrl"});
        row(
            "vendorStats", [](auto& m, auto&) { return m.getVendorStats(); }, "GET",
            "/api/vendors/stats");
        row("vendorProfile",
            [](auto& m, auto&) {
                return m.updateVendorProfile({{"companyName", "X"},
                                              {"description", "Y"},
                                              {"whatsappNumber", "1"},
                                              {"address", "Z"}});
            },
            "PUT", "/api/vendors/me", "",
            {"address", "companyName", "description", "whatsappNumber"});
        // My parts default to page 1, limit 10; search is only added when a term is given.
        row(
            "myParts", [](auto& m, auto&) { return m.getMyParts(); }, "GET",
            "/api/parts/vendor/my-parts", "page=1&limit=10");
        row(
            "myPartsSearch",
            [](auto& m, auto&) { return m.getMyParts(2, 5, QStringLiteral("bat")); }, "GET",
            "/api/parts/vendor/my-parts", "page=2&limit=5&search=bat");
        row("addPart",
            [](auto& m, auto&) {
                return m.addPart({{"canonicalPartId", "cpt-1"},
                                  {"quality", "OEM"},
                                  {"price", 10},
                                  {"stock", 2}});
            },
            "POST", "/api/parts/vendor", "", {"canonicalPartId", "price", "quality", "stock"});
        row("updatePart",
            [](auto& m, auto&) {
                return m.updatePart(QStringLiteral("off-1"),
                                    {{"price", 10}, {"stock", 2}, {"quality", "OEM"}});
            },
            "PUT", "/api/parts/vendor/off-1", "", {"price", "quality", "stock"});
        row(
            "deletePart", [](auto& m, auto&) { return m.deletePart(QStringLiteral("off-1")); },
            "DELETE", "/api/parts/vendor/off-1");
        row("sendMessage",
            [](auto&, auto& msg) {
                return msg.sendMessage({{"recipientId", "usr-1"}, {"subject", "S"}, {"body", "B"}});
            },
            "POST", "/api/messages", "", {"body", "recipientId", "subject"});
        row(
            "conversations", [](auto&, auto& msg) { return msg.getConversations(); }, "GET",
            "/api/messages/conversations");
        row(
            "conversation",
            [](auto&, auto& msg) { return msg.getConversation(QStringLiteral("usr-2")); }, "GET",
            "/api/messages/conversation/usr-2");
        row(
            "orderMessages",
            [](auto&, auto& msg) { return msg.getOrderMessages(QStringLiteral("ord-1")); }, "GET",
            "/api/messages/order/ord-1");
        row(
            "markAsRead", [](auto&, auto& msg) { return msg.markAsRead(QStringLiteral("msg-1")); },
            "PATCH", "/api/messages/msg-1/read");
        row(
            "unreadCount", [](auto&, auto& msg) { return msg.getUnreadCount(); }, "GET",
            "/api/messages/unread-count");
        // Space, slash, plus and an existing %2F are all escaped, the '%' becoming %25, so the
        // slug stays one path segment and is not read as already escaped.
        row(
            "encodedSlug", [](auto& m, auto&) { return m.getVendor(QStringLiteral("a b/c+d%2F")); },
            "GET", "/api/vendors/a%20b%2Fc%2Bd%252F");
    }

    // Each operation must send exactly one request. Rows without a body expect no keys, and every
    // request must carry a Bearer header with the prefix of the server's tokens.
    void requestShapes() {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QStringList, bodyKeys);
        useDemoToken();
        await(operation(*m_api, *m_messagesApi));
        QCOMPARE(m_server->requests().size(), 1);
        const test::RecordedRequest r = m_server->lastRequest();
        QCOMPARE(r.method, method);
        QCOMPARE(r.rawPath, path);
        QCOMPARE(r.rawQuery, query);
        QStringList sent = r.json().toObject().keys();
        sent.sort();
        QCOMPARE(sent, bodyKeys);
        QVERIFY(r.header("authorization").startsWith("Bearer mkt_"));
    }

    // Without a token the request goes out with no header, is refused and stamps nothing. With
    // one, a successful marketplace call stamps once, while the unread-count poll on the messages
    // client does not.
    void tokenStampsActivityOnlyOnTheMarketplaceClient() {
        QVERIFY(await(m_api->getBrands()).error.has_value()); // no token: refused
        QVERIFY(!m_server->lastRequest().headers.contains("authorization"));
        QCOMPARE(m_stamps, 0);

        useDemoToken();
        QVERIFY(await(m_api->getBrands()).ok());
        QCOMPARE(m_stamps, 1);
        QVERIFY(await(m_messagesApi->getUnreadCount()).ok()); // the unread poll is no activity
        QCOMPARE(m_stamps, 1);
        QVERIFY(m_server->lastRequest().header("authorization").startsWith("Bearer "));
    }

    // A 401 on the messages client keeps the token and ends no session; the same on the
    // marketplace client clears the token and calls the session hook once.
    void unauthorizedEndsTheSessionOnlyOnTheMarketplaceClient() {
        useDemoToken();
        m_server->revokeAllTokens();
        const auto message = await(m_messagesApi->getConversations());
        QCOMPARE(message.error->status(), 401);
        QVERIFY(m_fx->auth->state().marketplaceToken.has_value());
        QCOMPARE(m_sessionClears, 0);

        const auto refused = await(m_api->getWallet());
        QCOMPARE(refused.error->status(), 401);
        QVERIFY(!m_fx->auth->state().marketplaceToken.has_value());
        QCOMPARE(m_sessionClears, 1);
    }

    // All tokens are revoked and the wallet answer is held back 300 ms; a fresh token saved while
    // it is pending must survive the late 401, with no session end.
    void lateUnauthorizedKeepsATokenSavedSince() {
        useDemoToken();
        m_server->revokeAllTokens();
        m_server->injectFault("GET", QStringLiteral("/api/wallet/me"), Fault::delay(300));
        auto pending = m_api->getWallet();
        QTRY_COMPARE(m_server->requests().size(), 1);
        const QString fresh = m_server->issueToken(MarketplaceTestServer::demoEmail());
        m_fx->auth->setMarketplaceToken(fresh);
        QCOMPARE(await(pending).error->status(), 401);
        QCOMPARE(m_fx->auth->state().marketplaceToken, std::optional<QString>(fresh));
        QCOMPARE(m_sessionClears, 0);
    }

    // A JSON message text becomes the error message; an empty body, HTML or a non-text message
    // give the generic status text; unreadable JSON on 200 is BadAnswer; a dropped connection is
    // Network with status 0 and only a non-empty message is required.
    void faultsGiveClearErrors_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("500 with message")
            << Fault::withStatus(500, R"({"message":"Base indisponible"})")
            << int(HttpError::Kind::Status) << 500 << QStringLiteral("Base indisponible");
        QTest::newRow("500 without body")
            << Fault::emptyBody(500) << int(HttpError::Kind::Status) << 500
            << QStringLiteral("Request failed with status code 500");
        QTest::newRow("502 html") << Fault::withStatus(502, "<html><b>Bad gateway</b></html>")
                                  << int(HttpError::Kind::Status) << 502
                                  << QStringLiteral("Request failed with status code 502");
        QTest::newRow("malformed json")
            << Fault::malformedBody() << int(HttpError::Kind::BadAnswer) << 200
            << QStringLiteral("The server sent an answer that could not be read");
        QTest::newRow("message of wrong type")
            << Fault::withStatus(400, R"({"message":["a","b"]})") << int(HttpError::Kind::Status)
            << 400 << QStringLiteral("Request failed with status code 400");
        QTest::newRow("dropped") << Fault::droppedConnection() << int(HttpError::Kind::Network) << 0
                                 << QString();
    }

    // No row is a 401, so the token must survive every fault.
    void faultsGiveClearErrors() {
        QFETCH(Fault, fault);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QString, message);
        useDemoToken();
        m_server->injectFault("GET", QStringLiteral("/api/wallet/me"), fault);
        const auto out = await(m_api->getWallet());
        QVERIFY(out.error.has_value());
        QCOMPARE(int(out.error->kind()), kind);
        QCOMPARE(out.error->status(), status);
        if (!message.isEmpty()) {
            QCOMPARE(out.error->message(), message);
        } else {
            QVERIFY(!out.error->message().isEmpty());
        }
        QVERIFY(m_fx->auth->state().marketplaceToken.has_value());
    }

    // A 200 ms timeout against a 3000 ms delay must end as a Network error with the timeout
    // message.
    void noAnswerFailsLikeANetworkError() {
        useDemoToken();
        m_client->setTimeout(200);
        m_server->injectFault("GET", QStringLiteral("/api/wallet/me"), Fault::delay(3000));
        const auto out = await(m_api->getWallet());
        QCOMPARE(out.error->kind(), HttpError::Kind::Network);
        QCOMPARE(out.error->message(), QStringLiteral("The server did not answer in time"));
    }

    // The cap is 1024 bytes and the answer is 4096 digits plus two brackets, 4098 bytes, so it is
    // refused though the status is 200.
    void hugeBodyIsRefused() {
        useDemoToken();
        m_client->setMaxBodySize(1024);
        m_server->injectFault("GET", QStringLiteral("/api/wallet/me"),
                              Fault::withStatus(200, "[" + QByteArray(4096, '1') + "]"));
        QCOMPARE(await(m_api->getWallet()).error->message(),
                 QStringLiteral("The server's answer is too large"));
    }

    // A trailing slash on the base gives a single /api with no doubled slash, both in the helper
    // and in the request path.
    void baseAddressTrailingSlash() {
        QCOMPARE(marketplaceApiBase(QStringLiteral("http://h:1/")),
                 QStringLiteral("http://h:1/api"));
        MarketplaceClient client(*m_fx->auth, m_server->address() + QLatin1Char('/'));
        MarketplaceApi api(client);
        await(api.getBrands());
        QCOMPARE(m_server->lastRequest().rawPath, QByteArray("/api/parts/brands"));
    }

    // deviceId is sent only when one is given; the sign-in needs no saved token, so it stamps no
    // activity.
    void signInSendsTheInstallationIdentifier_data() {
        QTest::addColumn<std::optional<QString>>("deviceId");
        QTest::newRow("with identifier") << std::optional<QString>(QStringLiteral("dev-uuid-1"));
        QTest::newRow("without identifier") << std::optional<QString>();
    }

    void signInSendsTheInstallationIdentifier() {
        QFETCH(std::optional<QString>, deviceId);
        const auto out =
            await(auth::loginToMarketplace(*m_client, MarketplaceTestServer::demoEmail(),
                                           MarketplaceTestServer::demoPassword(), deviceId));
        QVERIFY(out.ok());
        QVERIFY(out.value->token.startsWith(QStringLiteral("mkt_")));
        QCOMPARE(out.value->user.full_name, QStringLiteral("Sami Ben Salah"));
        QCOMPARE(out.value->user.roles, QStringList{QStringLiteral("SHOP")});
        const QJsonObject body = m_server->lastRequest().json().toObject();
        QCOMPARE(body.contains(QStringLiteral("deviceId")), deviceId.has_value());
        if (deviceId) {
            QCOMPARE(body.value(QStringLiteral("deviceId")).toString(), *deviceId);
        }
        QCOMPARE(m_stamps, 0); // no token yet: no activity
    }

    // A user with empty first and last names is shown by email.
    void signInUserWithoutNameShowsEmail() {
        m_server->addUser(QStringLiteral("x@y.tn"), QStringLiteral("pw"), QString(), QString());
        const auto out = await(auth::loginToMarketplace(*m_client, QStringLiteral("x@y.tn"),
                                                        QStringLiteral("pw"), {}));
        QCOMPARE(out.value->user.full_name, QStringLiteral("x@y.tn"));
    }

    // The refused sign-in keeps the server's body on the error, so accountStatus and suspendedAt
    // can be read from it with jsonText.
    void refusedSignInCarriesTheAccountFields() {
        const auto out =
            await(auth::loginToMarketplace(*m_client, QStringLiteral("suspendu@kelvaro.test"),
                                           MarketplaceTestServer::demoPassword(), {}));
        QCOMPARE(out.error->message(), QStringLiteral("Account is not active"));
        QCOMPARE(jsonText(out.error->body(), QStringLiteral("accountStatus")),
                 QStringLiteral("SUSPENDED"));
        QCOMPARE(jsonText(out.error->body(), QStringLiteral("suspendedAt")),
                 QStringLiteral("2025-03-12T09:30:00.000Z"));
    }

    // Known quality and category codes map to display labels; unknown ones, markup included, come
    // back unchanged. Prices are written without trailing zeros plus " TND", and a null value
    // reads as 0.
    void labelsAndPrice() {
        QCOMPARE(qualityLabel(QStringLiteral("ECONOMY")), QStringLiteral("Budget"));
        QCOMPARE(qualityLabel(QStringLiteral("REFURB")), QStringLiteral("REFURB"));
        QCOMPARE(categoryLabel(QStringLiteral("MOTHERBOARD")), QStringLiteral("Carte mère"));
        QCOMPARE(categoryLabel(QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"));
        QCOMPARE(formatPrice(QJsonValue(245.5)), QStringLiteral("245.5 TND"));
        QCOMPARE(formatPrice(QJsonValue(12)), QStringLiteral("12 TND"));
        QCOMPARE(formatPrice(QJsonValue()), QStringLiteral("0 TND"));
    }
};

QTEST_GUILESS_MAIN(TestMarketplaceClient)
#include "tst_marketplaceclient.moc"
