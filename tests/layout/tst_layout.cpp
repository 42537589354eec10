/*
 * Drives Layout, the frame around the logged-in screens, through a Frame fixture. Frame owns a
 * settings file, an I18n, the local and remote auth stores, a credential vault and a Router, and
 * passes them to Layout in a LayoutContext. The tests cover the navigation each role sees and the
 * swap from sidebar to bottom bar when the window narrows. They also cover keyboard focus and
 * activation of nav buttons, the marketplace unread badge fed by a local MarketplaceTestServer,
 * logout through useLogout, and the sidebar moving to the right in Arabic. Each test calls
 * texts.init with English before building Layout.
 */
#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/layout/Layout.h"
#include "components/layout/NavButton.h"
#include "hooks/Services.h"
#include "hooks/useLogout.h"
#include "i18n/I18n.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"
#include "utils/SettingsStore.h"

#include "MarketplaceTestServer.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::layout;

namespace {

// Builds a user of the given role; its full name begins with a lower-case letter, which the avatar
// check shows upper-cased.
LocalUser user(UserRole role) {
    LocalUser u;
    u.id = QStringLiteral("u1");
    u.email = QStringLiteral("salma@atelier.tn");
    u.fullName = QStringLiteral("salma Gharbi");
    u.role = role;
    return u;
}

// Keeps only the NavButtons under parent that are visible relative to its window, so entries in a
// hidden sidebar or bottom bar are left out.
QStringList visiblePaths(QWidget* parent) {
    QStringList paths;
    for (NavButton* button : parent->findChildren<NavButton*>()) {
        if (button->isVisibleTo(parent->window())) {
            paths << button->path();
        }
    }
    return paths;
}

} // namespace

// The main frame of a logged-in user, with its own settings, states and router.
struct Frame {
    // An empty session id builds a logged-in state by hand with no session id; otherwise
    // setLocalUser records the session as well.
    explicit Frame(UserRole role, const QString& sessionId = QStringLiteral("s1")) {
        if (sessionId.isEmpty()) {
            LocalAuthState state;
            state.localUser = user(role);
            state.isLocallyAuthenticated = true;
            localAuth.set(state);
        } else {
            localAuth.setLocalUser(user(role), sessionId);
        }
    }
    // The logout callback counts its calls, then runs the real useLogout over these stores, so
    // tests can check both that Layout called it and its effect.
    LayoutContext context() {
        LayoutContext c;
        c.localAuth = &localAuth;
        c.router = &router;
        c.remoteAuth = &remoteAuth;
        // Null unless a test creates client and messages before calling context().
        c.messages = messages.get();
        c.logout = [this] {
            ++logouts;
            Services services;
            services.localAuth = &localAuth;
            services.remoteAuth = &remoteAuth;
            hooks::useLogout(services);
        };
        return c;
    }

    // Members are built in declaration order, and each one below uses those above it, so dir must
    // precede settings, settings the stores and I18n, and vault remoteAuth.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    I18n texts{&settings};
    LocalAuthStore localAuth{settings};
    MemoryCredentialVault vault;
    AuthStore remoteAuth{settings, vault};
    Router router;
    // Declared before messages, so messages, which is built from *client, is destroyed first.
    std::unique_ptr<api::MessagesClient> client;
    std::unique_ptr<api::MessagesApi> messages;
    int logouts = 0;
};

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // items counts the visible sidebar entries; bottomBar lists, in order, the paths of the narrow
    // layout, whose last slot differs by role.
    void navigationForEachRole_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("bottomBar");
        QTest::newRow("technician")
            << false << 10 << QStringList{"/", "/repairs", "/customers", "/sales", "/vendor"};
        QTest::newRow("administrator")
            << true << 11 << QStringList{"/", "/repairs", "/customers", "/sales", "/settings"};
    }
    void navigationForEachRole() {
        QFETCH(bool, admin);
        QFETCH(int, items);
        QFETCH(QStringList, bottomBar);
        Frame frame(admin ? UserRole::Admin : UserRole::Technicien);
        frame.texts.init({QStringLiteral("en")});
        Layout layout(frame.context(), new QWidget);
        // At 1200 wide the sidebar shows and the bottom bar is hidden; the later resize to 800
        // swaps them.
        layout.resize(1200, 800);
        layout.show();
        auto* sidebar = layout.findChild<QWidget*>(QStringLiteral("sidebar"));
        QCOMPARE(visiblePaths(sidebar).size(), items);
        QVERIFY(!layout.findChild<QWidget*>(QStringLiteral("bottomBar"))->isVisible());
        QCOMPARE(layout.findChild<QLabel*>(QStringLiteral("adminShield"))->isVisible(), admin);
        QCOMPARE(layout.findChild<QLabel*>(QStringLiteral("userAvatar"))->text(),
                 QStringLiteral("S"));

        layout.resize(800, 700);
        QVERIFY(!sidebar->isVisible());
        QCOMPARE(visiblePaths(layout.findChild<QWidget*>(QStringLiteral("bottomBar"))), bottomBar);
        // In the narrow layout the sidebar opens over the content and closes when its backdrop is
        // clicked.
        QTest::mouseClick(layout.findChild<QWidget*>(QStringLiteral("openSidebar")),
                          Qt::LeftButton);
        QVERIFY(sidebar->isVisible());
        QTest::mouseClick(layout.findChild<QWidget*>(QStringLiteral("sidebarBackdrop")),
                          Qt::LeftButton);
        QVERIFY(!sidebar->isVisible());
    }

    void keyboardReachesAndActivatesItems() {
        Frame frame(UserRole::Admin);
        frame.texts.init({QStringLiteral("en")});
        Layout layout(frame.context(), new QWidget);
        layout.resize(1200, 800);
        layout.show();
        // Focus and key events need an active window, so the test waits for activation before
        // giving focus.
        QVERIFY(QTest::qWaitForWindowActive(&layout));
        auto* customers = layout.findChild<NavButton*>(QStringLiteral("nav:/customers"));
        QCOMPARE(customers->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(customers->accessibleName(), QStringLiteral("Customers"));
        customers->setFocus();
        QVERIFY(customers->hasFocus());
        QTest::keyClick(customers, Qt::Key_Tab);
        auto* devices = layout.findChild<NavButton*>(QStringLiteral("nav:/devices"));
        QVERIFY(devices->hasFocus());
        // Return activates the focused button: the router moves to its path and the button becomes
        // current.
        QTest::keyClick(devices, Qt::Key_Return);
        QCOMPARE(frame.router.address(), QStringLiteral("/devices"));
        QVERIFY(devices->isCurrent());
        QVERIFY(!customers->isCurrent());
        // Navigating to another path clears the Devices button's current mark.
        frame.router.navigate(QStringLiteral("/repairs/new"));
        QVERIFY(!devices->isCurrent());
    }

    void unreadBadgeFromTheMarketplace() {
        test::MarketplaceTestServer server;
        QVERIFY(server.start());
        const QJsonObject shop = server.addUser(QStringLiteral("shop@x.tn"), QStringLiteral("pw"),
                                                QStringLiteral("Atelier"), QStringLiteral("Sfax"));
        // Twelve unread messages: the badge must cap at "9+" while unreadCount keeps the exact 12.
        for (int i = 0; i < 12; ++i) {
            server.messages().append(
                QJsonObject{{QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
                            {QStringLiteral("senderId"), QStringLiteral("vendor")},
                            {QStringLiteral("recipientId"), shop.value(QStringLiteral("id"))},
                            {QStringLiteral("content"), QStringLiteral("<b>hello</b>")},
                            {QStringLiteral("isRead"), false}});
        }
        Frame frame(UserRole::Technicien);
        frame.texts.init({QStringLiteral("en")});
        frame.client = std::make_unique<api::MessagesClient>(frame.remoteAuth, server.address());
        frame.messages = std::make_unique<api::MessagesApi>(*frame.client);

        {
            // No token: no request and no badge.
            Layout layout(frame.context(), new QWidget);
            layout.resize(1200, 800);
            layout.show();
            QCoreApplication::processEvents();
            QCOMPARE(server.countRequests("GET", QStringLiteral("/api/messages/unread-count")), 0);
            QCOMPARE(layout.unreadCount(), 0);
        }

        frame.remoteAuth.setMarketplaceToken(server.issueToken(QStringLiteral("shop@x.tn")));
        frame.localAuth.updateMarketplaceActivity();
        Layout layout(frame.context(), new QWidget);
        layout.resize(1200, 800);
        layout.show();
        auto* marketplace = layout.findChild<NavButton*>(QStringLiteral("nav:/marketplace"));
        // QTRY_COMPARE runs the event loop until the server's reply has updated the badge, or its
        // timeout passes.
        QTRY_COMPARE(marketplace->badgeText(), QStringLiteral("9+"));
        QCOMPARE(layout.unreadCount(), 12);

        // Signing out of the marketplace takes the badge away.
        frame.remoteAuth.setMarketplaceToken(std::nullopt);
        QTRY_COMPARE(marketplace->badgeText(), QString());
    }

    // The second row covers a local login with no stored session id, built by hand in Frame.
    void logoutEndsTheLocalLogin_data() {
        QTest::addColumn<QString>("sessionId");
        QTest::newRow("with a session") << QStringLiteral("s1");
        QTest::newRow("without a stored session id") << QString();
    }
    void logoutEndsTheLocalLogin() {
        QFETCH(QString, sessionId);
        Frame frame(UserRole::Admin, sessionId);
        frame.texts.init({QStringLiteral("en")});
        Layout layout(frame.context(), new QWidget);
        layout.resize(1200, 800);
        layout.show();
        // Remote credentials are set so the test can check that logout clears them too.
        frame.remoteAuth.setApiCredentials(QStringLiteral("key"), QStringLiteral("secret"));
        QVERIFY(frame.localAuth.isLocallyAuthenticated());
        // The click must call the context's callback once; the local login ends only after events
        // run, hence QTRY_VERIFY.
        QTest::mouseClick(layout.findChild<QPushButton*>(QStringLiteral("logout")), Qt::LeftButton);
        QCOMPARE(frame.logouts, 1);
        QTRY_VERIFY(!frame.localAuth.isLocallyAuthenticated());
        QVERIFY(frame.remoteAuth.erpCredential().isEmpty()); // signed out remotely too
    }

    // In English the sidebar sits at x 0; in Arabic its right edge must reach 1199, the last pixel
    // of the 1200-wide window, and it returns to 0 in English.
    void arabicPutsTheSidebarOnTheRight() {
        Frame frame(UserRole::Admin);
        frame.texts.init({QStringLiteral("en")});
        Layout layout(frame.context(), new QWidget);
        layout.resize(1200, 800);
        layout.show();
        auto* sidebar = layout.findChild<QWidget*>(QStringLiteral("sidebar"));
        QCOMPARE(sidebar->geometry().left(), 0);
        frame.texts.setLanguage(QStringLiteral("ar"));
        QTRY_COMPARE(sidebar->geometry().right(), 1199);
        // Compared with the catalogue's current text rather than a literal, so it checks only that
        // Layout retranslated after the change.
        QTRY_COMPARE(layout.findChild<QPushButton*>(QStringLiteral("newRepair"))->text(),
                     frame.texts.t(QStringLiteral("repairs.newRepair")));
        frame.texts.setLanguage(QStringLiteral("en"));
        QTRY_COMPARE(sidebar->geometry().left(), 0);
    }
};

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
