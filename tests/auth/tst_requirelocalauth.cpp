/*
 * Drives the RequireLocalAuth gate and SetupPage through the widgets a user would touch, with each
 * test building its own AuthFixture. The tests cover first-run setup and the starter catalogue,
 * refused setup input, refusing a second account, login, logout and the restore notice. They also
 * cover stored logins without a valid session and role-guarded routes. makeGate wires a gate from
 * the fixture's services, the gate screens and a RouteView factory. Tests then wait for
 * gate->screen() to move from Spinner to Setup, Login or Content. Only the first test leaves the
 * scratch database unopened; every other test opens it before use.
 */
#include "AuthFixture.h"

#include "App/GateScreens.h"
#include "App/RouteView.h"
#include "components/auth/AccessDeniedPanel.h"
#include "components/auth/RequireLocalAuth.h"
#include "hooks/useDatabaseFile.h"
#include "hooks/useLogout.h"
#include "pages/auth/SetupPage.h"
#include "pages/users/UsersPage.h"
#include "utils/Identifiers.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;
using Screen = auth::RequireLocalAuth::Screen;

namespace {

// The services are copied by value into the factory lambda, so each RouteView it builds gets its
// own copy of the pointers; the caller owns the returned gate, and showing it lets visibility
// checks on its children hold.
auth::RequireLocalAuth* makeGate(AuthFixture& f) {
    const Services services = f.services;
    auto* gate = new auth::RequireLocalAuth(services, gateScreens(services),
                                            [services] { return new RouteView(services); });
    gate->resize(1200, 800);
    gate->show();
    return gate;
}

// Parses the JSON stored under LocalAuthStore::Key and returns its "state" object; a missing key
// yields an empty object.
QJsonObject storedAuthState(AuthFixture& f) {
    return QJsonDocument::fromJson(f.scratch.settings.value(QLatin1String(LocalAuthStore::Key))
                                       .value_or(QString())
                                       .toUtf8())
        .object()
        .value(QStringLiteral("state"))
        .toObject();
}

} // namespace

class TestRequireLocalAuth : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstStartCreatesTheAdministratorAndWaitsForTheCompletionStep() {
        AuthFixture f;
        std::unique_ptr<auth::RequireLocalAuth> gate(makeGate(f));
        // Right after creation the gate shows the spinner, and it moves to Setup only once it has
        // found no accounts.
        QCOMPARE(gate->screen(), Screen::Spinner);
        QTRY_COMPARE(gate->screen(), Screen::Setup);
        auto* setup = gate->findChild<pages::SetupPage*>();
        QVERIFY(setup);

        click(setup, QStringLiteral("startSetupButton"));
        QCOMPARE(setup->step(), pages::SetupPage::Step::Administrator);
        fill(setup, QStringLiteral("fullNameInput"), QStringLiteral("Amira Ben Salah"));
        // The address is typed with surrounding spaces and capitals; the stored user below is
        // looked up and compared in trimmed lower case.
        fill(setup, QStringLiteral("emailInput"), QStringLiteral("  Amira@Atelier.TN "));
        // Five characters are refused with a notice and no user row, before the six-character
        // retry succeeds.
        fill(setup, QStringLiteral("passwordInput"), QStringLiteral("12345"));
        fill(setup, QStringLiteral("confirmPasswordInput"), QStringLiteral("12345"));
        click(setup, QStringLiteral("createButton"));
        QCOMPARE(f.lastNotice(), QStringLiteral("Password must be at least 6 characters"));
        QCOMPARE(f.count(QStringLiteral("users")), 0);

        fill(setup, QStringLiteral("passwordInput"), QStringLiteral("123456"));
        fill(setup, QStringLiteral("confirmPasswordInput"), QStringLiteral("123456"));
        click(setup, QStringLiteral("createButton"));
        QTRY_COMPARE(setup->step(), pages::SetupPage::Step::Complete);
        QVERIFY(f.auth.isLocallyAuthenticated());
        const auto stored =
            UserRepository(f.scratch.database).findByEmail(QStringLiteral("amira@atelier.tn"));
        QVERIFY(stored);
        QCOMPARE(stored->email, QStringLiteral("amira@atelier.tn"));
        QCOMPARE(stored->role, UserRole::Admin);

        // Logged in, yet the completion step stays until its button, which loads the starter
        // catalogue it offers (ticked) before the application opens.
        QCoreApplication::processEvents();
        QCOMPARE(gate->screen(), Screen::Setup);
        // The starter catalogue box starts ticked, and its tables stay empty until the completion
        // button is pressed.
        QVERIFY(setup->findChild<QCheckBox*>(QStringLiteral("starterCatalogueCheck"))->isChecked());
        QCOMPARE(f.count(QStringLiteral("device_brands")), 0);
        click(setup, QStringLiteral("goToAppButton"));
        QTRY_COMPARE(gate->screen(), Screen::Content);
        QCOMPARE(f.count(QStringLiteral("device_brands")), 26);
        QCOMPARE(f.count(QStringLiteral("device_models")), 204);
        QCOMPARE(f.count(QStringLiteral("defects")), 56);
        QCOMPARE(f.count(QStringLiteral("products")), 88);
        QVERIFY(f.noticed(QStringLiteral("Starter catalogue loaded")));
        auto* routes = gate->findChild<RouteView*>();
        QVERIFY(routes);
        QCOMPARE(routes->currentScreen(), QStringLiteral("DashboardPage"));
    }

    // With the box unticked, setupComplete is emitted once during the click itself, and the
    // catalogue tables stay empty.
    void theStarterCatalogueCanBeDeclined() {
        AuthFixture f;
        QVERIFY(f.scratch.open());
        pages::SetupPage setup(f.services);
        setup.show();
        QSignalSpy completed(&setup, &pages::SetupPage::setupComplete);
        click(&setup, QStringLiteral("startSetupButton"));
        fill(&setup, QStringLiteral("fullNameInput"), QStringLiteral("Amira Ben Salah"));
        fill(&setup, QStringLiteral("emailInput"), QStringLiteral("amira@atelier.tn"));
        fill(&setup, QStringLiteral("passwordInput"), QStringLiteral("secret1"));
        fill(&setup, QStringLiteral("confirmPasswordInput"), QStringLiteral("secret1"));
        click(&setup, QStringLiteral("createButton"));
        QTRY_COMPARE(setup.step(), pages::SetupPage::Step::Complete);
        setup.findChild<QCheckBox*>(QStringLiteral("starterCatalogueCheck"))->setChecked(false);
        click(&setup, QStringLiteral("goToAppButton"));
        QCOMPARE(completed.count(), 1);
        QCOMPARE(f.count(QStringLiteral("device_brands")), 0);
        QCOMPARE(f.count(QStringLiteral("products")), 0);
    }

    // Each row breaks one rule; whitespace-only name, e-mail or password counts as empty, so even
    // six spaces as a password give the fill-in notice rather than passing the length check.
    void setupRefusesBadInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("notice");
        const QString fill = QStringLiteral("Please fill in all fields");
        QTest::newRow("empty name") << ""
                                    << "a@b.tn"
                                    << "secret1"
                                    << "secret1" << fill;
        QTest::newRow("spaces-only name") << "   "
                                          << "a@b.tn"
                                          << "secret1"
                                          << "secret1" << fill;
        QTest::newRow("spaces-only e-mail") << "A"
                                            << "   "
                                            << "secret1"
                                            << "secret1" << fill;
        QTest::newRow("empty confirmation") << "A"
                                            << "a@b.tn"
                                            << "secret1"
                                            << "" << fill;
        QTest::newRow("spaces-only password") << "A"
                                              << "a@b.tn"
                                              << "      "
                                              << "      " << fill;
        QTest::newRow("invalid e-mail") << "A"
                                        << "a@@b"
                                        << "secret1"
                                        << "secret1"
                                        << "Please enter a valid email address.";
        QTest::newRow("mismatch") << "A"
                                  << "a@b.tn"
                                  << "secret1"
                                  << "secret2"
                                  << "Passwords do not match";
    }

    // Every refused row leaves the page on the Administrator step, with no user row and no login.
    void setupRefusesBadInput() {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, notice);
        AuthFixture f;
        QVERIFY(f.scratch.open());
        pages::SetupPage setup(f.services);
        setup.show();
        click(&setup, QStringLiteral("startSetupButton"));
        fill(&setup, QStringLiteral("fullNameInput"), name);
        fill(&setup, QStringLiteral("emailInput"), email);
        fill(&setup, QStringLiteral("passwordInput"), password);
        fill(&setup, QStringLiteral("confirmPasswordInput"), confirmation);
        click(&setup, QStringLiteral("createButton"));
        QCOMPARE(f.lastNotice(), notice);
        QCOMPARE(setup.step(), pages::SetupPage::Step::Administrator);
        QCOMPARE(f.count(QStringLiteral("users")), 0);
        QVERIFY(!f.auth.isLocallyAuthenticated());
    }

    // With an account already present, pressing create emits accountsExist once and posts a notice
    // starting with "Setup error: "; the user count stays at one and nobody is logged in.
    void setupNeverCreatesASecondAccount() {
        AuthFixture f;
        QVERIFY(f.scratch.open());
        f.addUser(QStringLiteral("owner@shop.tn"), UserRole::Admin);
        pages::SetupPage setup(f.services);
        setup.show();
        QSignalSpy exists(&setup, &pages::SetupPage::accountsExist);
        click(&setup, QStringLiteral("startSetupButton"));
        fill(&setup, QStringLiteral("fullNameInput"), QStringLiteral("Intruder"));
        fill(&setup, QStringLiteral("emailInput"), QStringLiteral("me@shop.tn"));
        fill(&setup, QStringLiteral("passwordInput"), QStringLiteral("secret1"));
        fill(&setup, QStringLiteral("confirmPasswordInput"), QStringLiteral("secret1"));
        click(&setup, QStringLiteral("createButton"));
        QCOMPARE(exists.count(), 1);
        QVERIFY(f.lastNotice().startsWith(QStringLiteral("Setup error: ")));
        QCOMPARE(f.count(QStringLiteral("users")), 1);
        QVERIFY(!f.auth.isLocallyAuthenticated());
    }

    // After a restore the login screen says why it is there, once; a login that survived the
    // restore leaves nothing to say later.
    void theLoginAfterARestoreSaysSo() {
        AuthFixture f;
        QVERIFY(f.scratch.open());
        f.addUser(QStringLiteral("tech@shop.tn"), UserRole::Technicien);
        // The first gate after markRestored shows the restoredNotice label; a second gate built
        // right after shows none, so the mark is used up once shown.
        hooks::markRestored();
        std::unique_ptr<auth::RequireLocalAuth> gate(makeGate(f));
        QTRY_COMPARE(gate->screen(), Screen::Login);
        auto* notice = gate->currentScreen()->findChild<QLabel*>(QStringLiteral("restoredNotice"));
        QVERIFY(notice);
        QCOMPARE(notice->text(),
                 QStringLiteral("The backup was restored. Sign in with an account of the "
                                "restored data."));
        std::unique_ptr<auth::RequireLocalAuth> again(makeGate(f));
        QTRY_COMPARE(again->screen(), Screen::Login);
        QVERIFY(!again->currentScreen()->findChild<QLabel*>(QStringLiteral("restoredNotice")));

        // With a fresh mark and a stored login that is still valid, the gate goes straight to
        // Content and the mark is already cleared when taken afterwards.
        hooks::markRestored();
        f.logIn(f.addUser(QStringLiteral("owner@shop.tn"), UserRole::Admin));
        std::unique_ptr<auth::RequireLocalAuth> kept(makeGate(f));
        QTRY_COMPARE(kept->screen(), Screen::Content);
        QVERIFY(!hooks::takeRestoredMark());
    }

    // Rows show that matching trims the e-mail and ignores its letter case, the password is
    // case-sensitive, and a deactivated account is refused like an unknown one.
    void login_data() {
        QTest::addColumn<QString>("typedEmail");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("loggedIn");
        QTest::newRow("as stored") << "tech@shop.tn"
                                   << "secret1" << true << true;
        QTest::newRow("other letter case") << " TECH@Shop.tn"
                                           << "secret1" << true << true;
        QTest::newRow("wrong password") << "tech@shop.tn"
                                        << "Secret1" << true << false;
        QTest::newRow("unknown e-mail") << "nobody@shop.tn"
                                        << "secret1" << true << false;
        QTest::newRow("deactivated") << "tech@shop.tn"
                                     << "secret1" << false << false;
    }

    // A success ends on Content as the created user, sets lastLoginAt and leaves exactly one
    // session row; a failure gives the same generic notice, no session row, and the login button
    // enabled again.
    void login() {
        QFETCH(QString, typedEmail);
        QFETCH(QString, password);
        QFETCH(bool, active);
        QFETCH(bool, loggedIn);
        AuthFixture f;
        QVERIFY(f.scratch.open());
        const LocalUser tech = f.addUser(QStringLiteral("tech@shop.tn"), UserRole::Technicien);
        if (!active) {
            // The designated initializer leaves every other field of the update unset, so only the
            // active flag changes.
            KVERIFY_OK(UserRepository(f.scratch.database).update(tech.id, {.isActive = false}));
        }
        std::unique_ptr<auth::RequireLocalAuth> gate(makeGate(f));
        QTRY_COMPARE(gate->screen(), Screen::Login);
        QWidget* login = gate->currentScreen();
        fill(login, QStringLiteral("emailInput"), typedEmail);
        fill(login, QStringLiteral("passwordInput"), password);
        click(login, QStringLiteral("loginButton"));
        if (loggedIn) {
            QTRY_COMPARE(gate->screen(), Screen::Content);
            QCOMPARE(f.auth.localUser()->id, tech.id);
            QCOMPARE(f.lastNotice(), QStringLiteral("Welcome back!"));
            QVERIFY(UserRepository(f.scratch.database).findById(tech.id)->lastLoginAt);
            QCOMPARE(f.count(QStringLiteral("local_sessions")), 1);
        } else {
            QTRY_COMPARE(f.lastNotice(), QStringLiteral("Invalid email or password"));
            QCOMPARE(gate->screen(), Screen::Login);
            QCOMPARE(f.count(QStringLiteral("local_sessions")), 0);
            QVERIFY(login->findChild<QPushButton*>(QStringLiteral("loginButton"))->isEnabled());
        }
    }

    void loggingInTwiceKeepsOneSessionAndTheAddressSurvivesLogout() {
        AuthFixture f;
        QVERIFY(f.scratch.open());
        f.addUser(QStringLiteral("a@shop.tn"), UserRole::Admin);
        // The address is set before the gate exists, so each login lands on the users page;
        // reaching it again in the second round shows the address survives logout.
        f.router.navigate(QStringLiteral("/admin/users"));
        std::unique_ptr<auth::RequireLocalAuth> gate(makeGate(f));
        for (int round = 0; round < 2; ++round) {
            QTRY_COMPARE(gate->screen(), Screen::Login);
            QWidget* login = gate->currentScreen();
            fill(login, QStringLiteral("emailInput"), QStringLiteral("a@shop.tn"));
            fill(login, QStringLiteral("passwordInput"), QStringLiteral("secret1"));
            click(login, QStringLiteral("loginButton"));
            QTRY_COMPARE(gate->screen(), Screen::Content);
            QTRY_VERIFY(gate->findChild<pages::UsersPage*>());
            // Each round holds exactly one session row, so the second login does not leave the
            // first one behind.
            QCOMPARE(f.count(QStringLiteral("local_sessions")), 1);
            hooks::useLogout(f.services);
        }
        // The last logout's session deletion is waited for, ending with no rows.
        QTRY_COMPARE(f.count(QStringLiteral("local_sessions")), 0);
    }

    void logoutEndsTheLoginEvenWhenTheSessionCannotBeDeleted() {
        AuthFixture f;
        QVERIFY(f.scratch.open());
        f.logIn(f.addUser(QStringLiteral("a@shop.tn"), UserRole::Admin));
        // Dropping the sessions table makes the session delete fail; the expected warning is
        // ignored so it does not fail the test, and the login must still end.
        f.scratch.database.getDatabase().run(QStringLiteral("DROP TABLE local_sessions"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Logout error: ")));
        hooks::useLogout(f.services);
        QTRY_VERIFY(!f.auth.isLocallyAuthenticated());
        QVERIFY(!f.auth.localSessionId());
    }

    // Four ways a stored login can lack a valid session of its own: the session expired, the
    // stored state has no session id, the row belongs to another user, or the row is gone.
    void storedLoginWithoutAValidSessionOfItsOwnLeadsToLogin_data() {
        QTest::addColumn<QString>("variant");
        QTest::newRow("expired yesterday") << "expired";
        QTest::newRow("no session id") << "no id";
        QTest::newRow("session of another user") << "foreign";
        QTest::newRow("session row gone") << "gone";
    }

    void storedLoginWithoutAValidSessionOfItsOwnLeadsToLogin() {
        QFETCH(QString, variant);
        AuthFixture f;
        QVERIFY(f.scratch.open());
        const LocalUser user = f.addUser(QStringLiteral("a@shop.tn"), UserRole::Admin);
        const LocalUser other = f.addUser(QStringLiteral("b@shop.tn"), UserRole::Technicien);
        const QString session = f.logIn(user);
        db::Database& db = f.scratch.database.getDatabase();
        if (variant == QLatin1String("expired")) {
            // Sets expiry to one day before the current UTC time, written with isoTimestamp.
            db.run(QStringLiteral("UPDATE local_sessions SET expires_at = ?"),
                   {isoTimestamp(QDateTime::currentDateTimeUtc().addDays(-1))});
        } else if (variant == QLatin1String("no id")) {
            f.auth.update([](LocalAuthState& s) { s.localSessionId.reset(); });
        } else if (variant == QLatin1String("foreign")) {
            db.run(QStringLiteral("UPDATE local_sessions SET user_id = ?"), {other.id});
        } else {
            db.run(QStringLiteral("DELETE FROM local_sessions"));
        }
        std::unique_ptr<auth::RequireLocalAuth> gate(makeGate(f));
        QTRY_COMPARE(gate->screen(), Screen::Login);
        QVERIFY(!f.auth.isLocallyAuthenticated());
        // The default of true means a missing key reads as true and fails, so the stored state
        // must hold the key set to false.
        QCOMPARE(storedAuthState(f).value(QStringLiteral("isLocallyAuthenticated")).toBool(true),
                 false);
        QVERIFY(storedAuthState(f).value(QStringLiteral("localUser")).isNull());
    }

    // A technician at an admin address still gets the page's route name, but sees the
    // access-denied panel; an address with no route gives an empty screen name and the
    // emptyContent widget.
    void roleGuardAndRoutes_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("shown");
        QTest::newRow("technician at users") << UserRole::Technicien << "/admin/users"
                                             << "UsersPage"
                                             << "accessDeniedPanel";
        QTest::newRow("technician at catalogue") << UserRole::Technicien << "/admin/catalog"
                                                 << "CatalogPage"
                                                 << "accessDeniedPanel";
        QTest::newRow("admin at users") << UserRole::Admin << "/admin/users"
                                        << "UsersPage"
                                        << "usersPage";
        QTest::newRow("repair detail") << UserRole::Technicien << "/repairs/abc"
                                       << "RepairDetailPage"
                                       << "repairDetailPage";
        QTest::newRow("no route") << UserRole::Technicien << "/marketplace/messages"
                                  << ""
                                  << "emptyContent";
    }

    // The user is logged in and the address set before the gate is built, so the gate goes
    // straight to Content on that route.
    void roleGuardAndRoutes() {
        QFETCH(UserRole, role);
        QFETCH(QString, address);
        QFETCH(QString, screen);
        QFETCH(QString, shown);
        AuthFixture f;
        QVERIFY(f.scratch.open());
        f.logIn(f.addUser(QStringLiteral("u@shop.tn"), role));
        f.router.navigate(address);
        std::unique_ptr<auth::RequireLocalAuth> gate(makeGate(f));
        QTRY_COMPARE(gate->screen(), Screen::Content);
        auto* routes = gate->findChild<RouteView*>();
        QCOMPARE(routes->currentScreen(), screen);
        QTRY_VERIFY(gate->findChild<QWidget*>(shown));
        // Finding the widget is not enough; it must also be visible within the gate.
        QVERIFY(gate->findChild<QWidget*>(shown)->isVisibleTo(gate.get()));
    }
};

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestRequireLocalAuth)
#include "tst_requirelocalauth.moc"
