/*
 * Widget tests for the marketplace sign-in page, run against a local test server seeded with demo
 * accounts. Before each test, init builds a settings-and-auth fixture, English translations, the
 * server, a MarketplaceClient aimed at the server's address and the page itself, and cleanup
 * releases them in reverse order. Tests drive the page only through child widgets found by object
 * name. They judge the outcome by the page's navigate signal, notices spied on the shared Notices
 * singleton, and the requests the server recorded. Replies arrive later, so checks that depend on
 * them use QTRY macros, which spin the event loop until they pass.
 */
#include "../api/ApiTestSupport.h"
#include "MarketplaceTestServer.h"

#include "api/MarketplaceClient.h"
#include "i18n/I18n.h"
#include "pages/marketplace/MarketplaceLoginPage.h"
#include "store/Notices.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace kelvaro;
using kelvaro::test::MarketplaceTestServer;

class TestMarketplaceLoginPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::AuthFixture> m_fx;
    std::unique_ptr<I18n> m_i18n;
    std::unique_ptr<MarketplaceTestServer> m_server;
    std::unique_ptr<api::MarketplaceClient> m_client;
    std::unique_ptr<MarketplaceLoginPage> m_page;
    // The page reads this through the lambda given in init each time it needs a device id;
    // resetting it to empty makes the sign-in request go without one.
    std::optional<QString> m_deviceId;
    // Counts calls of the first activity hook installed on the client; a successful sign-in is
    // expected to raise it to exactly 1.
    int m_stamps = 0;

    template <typename T>
    T* child(const char* name) const {
        // A missing child aborts the whole run through qFatal instead of failing one test, so
        // callers can dereference the result without checking.
        T* w = m_page->findChild<T*>(QLatin1String(name));
        if (!w) {
            qFatal("no child %s", name);
        }
        return w;
    }

    void signInWith(const QString& email, const QString& password) {
        // Text is set directly rather than typed, so no key events reach the fields; only the
        // submit click is a real mouse event.
        child<QLineEdit>("emailInput")->setText(email);
        child<QLineEdit>("passwordInput")->setText(password);
        QTest::mouseClick(child<QPushButton>("submitButton"), Qt::LeftButton);
    }

    void saveScreenshot(const QString& name) {
        // Screenshots are opt-in: with the variable unset or empty nothing is grabbed and the test
        // behaves the same.
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            // Pending events and a forced layout pass make a resize or language change done just
            // before the call show up in the grabbed image.
            QCoreApplication::processEvents();
            m_page->layout()->activate();
            QVERIFY(m_page->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }

private slots:
    // Keeps QStandardPaths lookups in test locations for the whole run, away from real user data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        // The fixture comes first because the I18n object reads its settings and both the client
        // and the page take its auth object.
        m_fx = std::make_unique<test::AuthFixture>();
        m_i18n = std::make_unique<I18n>(m_fx->settings.get());
        m_i18n->init({QStringLiteral("en")});
        m_server = std::make_unique<MarketplaceTestServer>();
        // Seeding before start means the first request already sees the demo accounts.
        m_server->seedDemoData();
        QVERIFY(m_server->start());
        m_client = std::make_unique<api::MarketplaceClient>(*m_fx->auth, m_server->address());
        m_client->setActivityHooks({[this] { ++m_stamps; }, {}});
        // Zeroed after the hook is installed, so a count from an earlier test cannot carry over.
        m_stamps = 0;
        // A fixed id lets the sign-in test compare it with the JSON body the server received.
        m_deviceId = QStringLiteral("11111111-2222-4333-8444-555555555555");
        m_page = std::make_unique<MarketplaceLoginPage>(*m_fx->auth, *m_client,
                                                        [this] { return m_deviceId; });
        m_page->resize(1200, 760);
        m_page->show();
        // Waiting for exposure makes later isVisible checks and grabs reflect a really shown
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup() {
        // The page holds references to the client and the auth object, and the client to auth, so
        // each owner is released only after its users.
        m_page.reset();
        m_client.reset();
        m_server.reset();
        m_i18n.reset();
        m_fx.reset();
    }

    void emptyFieldsAskForEverythingAndSendNothing() {
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // Only the password is blank, yet the message asks for every field; the check happens
        // before any request, so the server records none.
        signInWith(QStringLiteral("a@b.tn"), QString());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Please fill in every field"));
        QCOMPARE(m_server->requests().size(), 0);
    }

    void signingInStoresTheSessionAndGoesHome() {
        // ERP credentials set beforehand show that a marketplace session is added without
        // replacing them: they still read back as "k:s".
        m_fx->auth->setApiCredentials(QStringLiteral("k"), QStringLiteral("s"));
        QSignalSpy navigate(m_page.get(), &MarketplaceLoginPage::navigate);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        signInWith(MarketplaceTestServer::demoEmail(), MarketplaceTestServer::demoPassword());
        // Checked right after the click, before QTRY spins the loop, so the button is caught while
        // the request is still in flight.
        QVERIFY(!child<QPushButton>("submitButton")->isEnabled()); // busy while waiting
        QTRY_COMPARE(navigate.size(), 1);
        QCOMPARE(navigate.first().first().toString(), QStringLiteral("/"));
        QVERIFY(m_fx->auth->state().marketplaceToken.has_value());
        QCOMPARE(m_fx->auth->state().backendMode, QStringLiteral("marketplace"));
        QCOMPARE(m_fx->auth->state().user->full_name, QStringLiteral("Sami Ben Salah"));
        QCOMPARE(m_fx->auth->erpCredential(), QStringLiteral("k:s"));
        QCOMPARE(m_stamps, 1);
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("Welcome!"));
        // The id returned by the provider lambda is sent as deviceId in the JSON body of the
        // sign-in request.
        QCOMPARE(m_server->lastRequest().json().toObject().value("deviceId").toString(),
                 *m_deviceId);
    }

    void refusedSignInShowsTheServerMessageAndKeepsErpCredentials() {
        m_fx->auth->setApiCredentials(QStringLiteral("k"), QStringLiteral("s"));
        // With the provider returning no value, the request body must omit deviceId altogether
        // rather than send an empty one.
        m_deviceId.reset();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        signInWith(MarketplaceTestServer::demoEmail(), QStringLiteral("wrong"));
        // The submit button coming back on marks the end of the refused round trip; only then are
        // the notice and state checked.
        QTRY_VERIFY(child<QPushButton>("submitButton")->isEnabled());
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("Invalid email or password"));
        QVERIFY(!m_fx->auth->state().marketplaceToken.has_value());
        QCOMPARE(m_fx->auth->erpCredential(), QStringLiteral("k:s"));
        QVERIFY(!m_server->lastRequest().json().toObject().contains(QStringLiteral("deviceId")));
    }

    // Rows cover a dated suspension, a missing status, a pending account and values of the wrong
    // JSON type; the last two fall back to the suspended wording with an empty date, so only a
    // string status and a string timestamp change the text.
    void accountAlertTexts_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("fr suspended with date")
            << "fr"
            << R"({"accountStatus":"SUSPENDED","suspendedAt":"2025-03-12T09:30:00.000Z"})"
            << "Compte suspendu"
            << "Votre compte a été suspendu le 12 mars 2025. Contactez l'administrateur pour plus "
               "d'informations."
            << "12 mars 2025";
        QTest::newRow("fr status absent")
            << "fr"
            << R"({})"
            << "Compte suspendu"
            << "Votre compte a été suspendu. Contactez l'administrateur pour plus d'informations."
            << "";
        QTest::newRow("fr pending")
            << "fr"
            << R"({"accountStatus":"PENDING"})"
            << "Compte en attente d'activation"
            << "Votre compte est en attente d'activation par un administrateur."
            << "";
        QTest::newRow("fr wrong types") << "fr"
                                        << R"({"accountStatus":5,"suspendedAt":["x"]})"
                                        << "Compte suspendu"
                                        << "Votre compte a été suspendu. Contactez "
                                           "l'administrateur pour plus d'informations."
                                        << "";
        QTest::newRow("en suspended with date")
            << "en"
            << R"({"accountStatus":"SUSPENDED","suspendedAt":"2025-03-12T09:30:00.000Z"})"
            << "Account suspended"
            << "Your account was suspended on 12 March 2025. Contact the administrator for more "
               "information."
            << "12 March 2025";
        QTest::newRow("ar pending") << "ar"
                                    << R"({"accountStatus":"PENDING"})"
                                    << "الحساب في انتظار التفعيل"
                                    << "حسابك في انتظار التفعيل من قبل المشرف."
                                    << "";
    }

    void accountAlertTexts() {
        QFETCH(QString, language);
        QFETCH(QString, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, date);
        // The language is switched before fromErrorBody, because the alert's title, text and date
        // are expected in that language.
        m_i18n->setLanguage(language);
        const AccountAlert alert =
            AccountAlert::fromErrorBody(QJsonDocument::fromJson(body.toUtf8()).object());
        QCOMPARE(alert.title, title);
        QCOMPARE(alert.text, text);
        QCOMPARE(alert.date, date);
    }

    void blockedAccountShowsTheAlertInsteadOfANotice() {
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        signInWith(QStringLiteral("suspendu@kelvaro.test"), MarketplaceTestServer::demoPassword());
        // The alert takes the place of a notice, so none is posted for this refusal.
        QTRY_VERIFY(child<QFrame>("accountAlert")->isVisible());
        QCOMPARE(notices.size(), 0);
        QCOMPARE(child<QLabel>("accountAlertTitle")->text(), QStringLiteral("Account suspended"));
        QVERIFY(child<QLabel>("accountAlertDate")->isVisible());
        // Plain text format keeps the alert's strings from being read as rich text.
        QVERIFY(child<QLabel>("accountAlertTitle")->textFormat() == Qt::PlainText);
        saveScreenshot(QStringLiteral("marketplace-login-alert-en"));

        // At 700 wide the side panel hides while the alert stays on screen.
        m_page->resize(700, 760); // narrow: pinned at the bottom, no side panel
        QVERIFY(!child<QFrame>("sidePanel")->isVisible());
        QVERIFY(child<QFrame>("accountAlert")->isVisible());
        saveScreenshot(QStringLiteral("marketplace-login-alert-narrow-en"));
    }

    // Saving a site URL changes only the auth state's siteUrl; the client keeps the address it was
    // built with, so a sign-in still reaches the test server.
    void serverAddressChangesTheSiteOnly() {
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(child<QToolButton>("serverToggle"), Qt::LeftButton);
        QVERIFY(child<QLineEdit>("serverUrlInput")->isVisible());
        child<QLineEdit>("serverUrlInput")->setText(QStringLiteral("https://erp.atelier.tn"));
        QTest::mouseClick(child<QPushButton>("serverSaveButton"), Qt::LeftButton);
        QCOMPARE(m_fx->auth->state().siteUrl, QStringLiteral("https://erp.atelier.tn"));
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("Site URL updated"));
        QVERIFY(!child<QLineEdit>("serverUrlInput")->isVisible());
        signInWith(MarketplaceTestServer::demoEmail(), MarketplaceTestServer::demoPassword());
        QTRY_VERIFY(m_fx->auth->state().marketplaceToken.has_value()); // still the built-in server
    }

    void passwordEyeShowsTheText() {
        auto* password = child<QLineEdit>("passwordInput");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::mouseClick(child<QToolButton>("togglePasswordButton"), Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
    }

    void screenshots() {
        saveScreenshot(QStringLiteral("marketplace-login-en"));
        m_i18n->setLanguage(QStringLiteral("ar"));
        // The direction is applied to the page explicitly after the language switch, before the
        // Arabic back-button label is checked.
        m_page->setLayoutDirection(m_i18n->layoutDirection());
        QCOMPARE(child<QToolButton>("backButton")->text(), QStringLiteral("رجوع"));
        saveScreenshot(QStringLiteral("marketplace-login-ar"));
        // A pending account gets the alert without its date row, unlike the suspended case.
        signInWith(QStringLiteral("attente@kelvaro.test"), MarketplaceTestServer::demoPassword());
        QTRY_VERIFY(child<QFrame>("accountAlert")->isVisible());
        QVERIFY(!child<QLabel>("accountAlertDate")->isVisible());
        saveScreenshot(QStringLiteral("marketplace-login-pending-ar"));
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestMarketplaceLoginPage)
#include "tst_marketplaceloginpage.moc"
