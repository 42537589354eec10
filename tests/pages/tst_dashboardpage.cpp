/*
 * Drives the dashboard page as a widget test. Each test builds a Screen, which wires a fresh
 * repository fixture, an in-memory credential vault, local and remote auth stores, a router and a
 * query cache into one Services bundle. Repairs or sales are then written straight into the
 * database before open() shows the page. Because the page loads asynchronously, tests wait on
 * isLoaded() or QTRY_ macros before reading labels by object name. Navigation is checked by
 * reading the router's address after a simulated click. Rows must exist before open() for the
 * first load to see them; only the greeting and cached-figures tests change data while a page is
 * open or between two pages.
 */
#include "../repositories/RepositoryFixture.h"

#include "components/ui/Badge.h"
#include "db/SqlValue.h"
#include "hooks/AutoBackup.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useSales.h"
#include "pages/dashboard/DashboardPage.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"
#include "utils/Identifiers.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// Fields are built top to bottom, so the fixture's settings and database exist before the auth
// stores that take them, and the vault exists before remoteAuth is built from it; teardown runs in
// the reverse order.
struct Screen {
    RepositoryFixture f;
    // It lives as long as the Screen, so its entries outlive any page opened and closed within one
    // test, which figuresAfterASaleMadeWhileCached relies on.
    hooks::QueryCache cache{nullptr};
    LocalAuthStore localAuth{f.settings};
    MemoryCredentialVault vault;
    AuthStore remoteAuth{f.settings, vault};
    Router router;
    Services services;

    // Signs in one local user with the given role, Technicien unless told otherwise, and points
    // Services at the members. autoBackup is not set here; backupWarning sets it itself before
    // open().
    explicit Screen(UserRole role = UserRole::Technicien) {
        LocalUser user;
        user.id = QStringLiteral("u1");
        user.fullName = QStringLiteral("Sami Ben Youssef");
        user.email = QStringLiteral("sami@atelier.tn");
        user.role = role;
        localAuth.setLocalUser(user, QStringLiteral("session"));
        services.database = &f.database;
        services.queryCache = &cache;
        services.localAuth = &localAuth;
        services.remoteAuth = &remoteAuth;
        services.router = &router;
    }

    // A repair taken in `minutesAgo` minutes ago, with one device.
    QString repair(const QString& status, int minutesAgo,
                   const QString& estimatedCompletion = QString()) {
        const QString id = newId();
        // Negative seconds push created_at into the past, so a larger minutesAgo means an older
        // repair; minutesAgo 1000 is about 16.7 hours back, older than any repair made with 0 to
        // 39.
        const QString at = isoTimestamp(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
        // An empty estimatedCompletion is stored as SQL NULL rather than as empty text.
        f.db().run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, status, "
                                  "total_amount, estimated_completion, created_at, updated_at) "
                                  "VALUES (?, ?, 'Amel Gharbi', ?, 50, ?, ?, ?)"),
                   {id, id, status,
                    estimatedCompletion.isEmpty() ? db::sqlNull() : QVariant(estimatedCompletion),
                    at, at});
        // Each repair gets exactly one device row; recentRepairs expects a row's accessible name
        // to start with the customer and this device name.
        f.db().run(QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_name, "
                                  "device_type) VALUES (?, ?, 'Apple', 'iPhone 12', "
                                  "'Smartphone')"),
                   {newId(), id});
        return id;
    }

    // Returns an owned, shown page at a fixed size; letting the pointer go out of scope destroys
    // the page, which is how a test leaves the dashboard and comes back.
    std::unique_ptr<pages::DashboardPage> open() {
        auto page = std::make_unique<pages::DashboardPage>(services);
        page->resize(1200, 800);
        page->show();
        return page;
    }
};

// When no label has that name, returns a marker text naming it, so a failed QCOMPARE prints which
// label was missing instead of dereferencing null.
QString text(QWidget* page, const char* name) {
    auto* label = page->findChild<QLabel*>(QLatin1String(name));
    return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Every clickable row of the recent list carries this object name; the tests take the first one as
// the newest repair.
QList<QPushButton*> rows(QWidget* page) {
    return page->findChildren<QPushButton*>(QStringLiteral("recentRepair"));
}

} // namespace

// Lets UserRole travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(kelvaro::UserRole)

class TestDashboardPage : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at separate test locations, so whatever the page stores
    // stays out of the real user's folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Expected addresses in on-screen order: the administrator list is the technician list with
    // /insights inserted after the four common entries.
    void quickActionsByRole_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<QStringList>("addresses");
        const QStringList common{"/repairs/new", "/pos", "/customers", "/marketplace"};
        const QStringList tail{"/sourcing", "/marketplace?tab=messages", "/referral"};
        QTest::newRow("technician: seven") << UserRole::Technicien << common + tail;
        QTest::newRow("administrator: eight, with the insights")
            << UserRole::Admin << common + QStringList{"/insights"} + tail;
    }

    void quickActionsByRole() {
        QFETCH(UserRole, role);
        QFETCH(QStringList, addresses);
        Screen s(role);
        auto page = s.open();
        const QList<QPushButton*> actions =
            page->findChildren<QPushButton*>(QStringLiteral("quickAction"));
        QStringList shown;
        for (QPushButton* action : actions) {
            shown << action->property("address").toString();
            // Each button's accessible name must equal its visible text.
            QCOMPARE(action->accessibleName(), action->text());
        }
        QCOMPARE(shown, addresses);

        // /referral is last for both roles, so one click check serves both rows.
        QTest::mouseClick(actions.last(), Qt::LeftButton);
        QCOMPARE(s.router.address(), QStringLiteral("/referral"));
    }

    // A quick action whose click changes the signed-in user rebuilds the actions from inside
    // its own clicked(): the button must outlive that signal.
    void aQuickActionThatChangesTheUserSurvivesItsOwnClick() {
        Screen s;
        auto page = s.open();
        QPushButton* first =
            page->findChildren<QPushButton*>(QStringLiteral("quickAction")).first();
        // This handler is added after the page built the button, so Qt delivers clicked() to it
        // after the page's own handlers; making the user an admin then rebuilds the actions while
        // clicked() is still being delivered.
        connect(first, &QPushButton::clicked, &s.localAuth, [&s] {
            LocalUser admin = *s.localAuth.localUser();
            admin.role = UserRole::Admin;
            s.localAuth.setLocalUser(admin, QStringLiteral("session"));
        });
        QTest::mouseClick(first, Qt::LeftButton);
        // QTRY_ waits for the rebuild; eight actions is the administrator set from
        // quickActionsByRole.
        QTRY_COMPARE(page->findChildren<QPushButton*>(QStringLiteral("quickAction")).size(), 8);
    }

    // The counters count every repair, not only the 50 newest the list holds.
    void countersCoverEveryRepair() {
        Screen s;
        // 62 repairs in all. The 50 newest are the 40 made below at 0 to 39 minutes plus the ten
        // pending ones at 1000 to 1009 minutes, so a count taken from the list alone would miss
        // ten pending repairs and the two at 5000 minutes and more.
        for (int i = 0; i < 20; ++i) {
            s.repair(QStringLiteral("Pending Review"), 1000 + i);
        }
        for (int i = 0; i < 40; ++i) {
            // Even i gives Waiting for Parts at 0, 2, ..., 38 minutes and odd i gives Completed at
            // 1, 3, ..., 39, so the newest repair, at 0 minutes, waits for parts.
            s.repair(i % 2 == 0 ? QStringLiteral("Waiting for Parts") : QStringLiteral("Completed"),
                     i);
        }
        s.repair(QStringLiteral("In Progress"), 5000);
        s.repair(QStringLiteral("Ready for Pickup"), 5001);
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(text(page.get(), "pendingCount"), QStringLiteral("20"));
        // 21 is the 20 Waiting for Parts plus the one In Progress, so waiting for parts counts as
        // in progress.
        QCOMPARE(text(page.get(), "inProgressCount"), QStringLiteral("21"));
        // 21 is the 20 Completed plus the one Ready for Pickup.
        QCOMPARE(text(page.get(), "completedCount"), QStringLiteral("21"));
        // Waiting for parts stands out in the recent list.
        const QList<QPushButton*> recent = rows(page.get());
        QCOMPARE(recent.size(), pages::DashboardPage::RecentRows);
        auto* badge = recent.first()->findChild<ui::Badge*>(QStringLiteral("recentStatus"));
        QCOMPARE(badge->text(), QStringLiteral("Waiting for Parts"));
        QCOMPARE(badge->tone(), ui::Tone::Warning);
    }

    void recentRepairs_data() {
        QTest::addColumn<int>("repairs");
        // The none row checks the empty state, with no rows and the noRepairs label shown.
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
    }

    void recentRepairs() {
        QFETCH(int, repairs);
        Screen s;
        QString newest;
        // Counting down makes each repair newer than the one before, so newest ends as the repair
        // one minute old; with zero repairs the loop is skipped and newest stays empty.
        for (int i = repairs; i > 0; --i) {
            newest = s.repair(QStringLiteral("In Progress"), i);
        }
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(rows(page.get()).size(), repairs);
        // isVisibleTo checks visibility relative to the page, so the result does not depend on the
        // window being on screen.
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("noRepairs"))->isVisibleTo(page.get()),
                 repairs == 0);
        if (repairs > 0) {
            QPushButton* first = rows(page.get()).first();
            QVERIFY(first->accessibleName().startsWith(QStringLiteral("Amel Gharbi, iPhone 12")));
            QTest::mouseClick(first, Qt::LeftButton);
            // A row navigates to /repairs/ followed by that repair's id.
            QCOMPARE(s.router.address(), QStringLiteral("/repairs/") + newest);
        }
    }

    void overdueAlertLinksToTheFilteredList() {
        Screen s;
        // Both repairs have an estimated completion long past; only the one still In Progress is
        // expected in the count, the Delivered one is not.
        s.repair(QStringLiteral("In Progress"), 10, QStringLiteral("2020-01-01T10:00:00.000Z"));
        s.repair(QStringLiteral("Delivered"), 20, QStringLiteral("2020-01-01T10:00:00.000Z"));
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        // QTRY_ here because the count may still change after isLoaded() turns true.
        QTRY_COMPARE(text(page.get(), "overdueCount"), QStringLiteral("1"));
        QWidget* alert = page->findChild<QWidget*>(QStringLiteral("overdueAlert"));
        QVERIFY(alert->isVisibleTo(page.get()));
        QCOMPARE(text(page.get(), "overdueTitle"), QStringLiteral("1 Overdue Repairs"));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("viewOverdueRepairs")),
                          Qt::LeftButton);
        QCOMPARE(s.router.address(), QStringLiteral("/repairs?filter=overdue"));
    }

    // No backup at all, or none for over a week: the administrators are told, and led to the
    // backup tab.
    void backupWarning_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<int>("daysAgo"); // -1: never
        QTest::addColumn<bool>("shown");
        // Eight days is past the one-week limit and six is within it; a technician never sees the
        // warning, even with no backup at all.
        QTest::newRow("admin, never") << UserRole::Admin << -1 << true;
        QTest::newRow("admin, 8 days") << UserRole::Admin << 8 << true;
        QTest::newRow("admin, 6 days") << UserRole::Admin << 6 << false;
        QTest::newRow("technician, never") << UserRole::Technicien << -1 << false;
    }

    void backupWarning() {
        QFETCH(UserRole, role);
        QFETCH(int, daysAgo);
        QFETCH(bool, shown);
        Screen s(role);
        // Built over the fixture's settings and database, and declared before the page, so it
        // outlives the page that reads it.
        hooks::AutoBackup backup(s.f.settings, s.f.database);
        if (daysAgo >= 0) {
            // A negative daysAgo records nothing, leaving the never-backed-up state.
            backup.recordBackup(QDateTime::currentDateTimeUtc().addDays(-daysAgo));
        }
        s.services.autoBackup = &backup;
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        QWidget* alert = page->findChild<QWidget*>(QStringLiteral("backupAlert"));
        QCOMPARE(alert->isVisibleTo(page.get()), shown);
        if (shown) {
            QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("openBackupSettings")),
                              Qt::LeftButton);
            QCOMPARE(s.router.address(), QStringLiteral("/settings?tab=backup"));
            // Recording a backup now, while the page stays open, must hide the alert without
            // reopening the page; QTRY_ waits for that.
            backup.recordBackup();
            QTRY_VERIFY(!alert->isVisibleTo(page.get()));
        }
    }

    void greeting() {
        Screen s;
        auto page = s.open();
        // No remote account: the local user's first name, not an empty one.
        QCOMPARE(text(page.get(), "greeting"), QStringLiteral("Welcome back, Sami!"));
        RemoteUser remote;
        remote.user = QStringLiteral("mkt-1");
        remote.full_name = QStringLiteral("Nour El Houda Trabelsi");
        // Setting a remote user with a full name switches the open page's greeting to that name's
        // first word.
        s.remoteAuth.setUser(remote);
        QTRY_COMPARE(text(page.get(), "greeting"), QStringLiteral("Welcome back, Nour!"));
    }

    void figures() {
        Screen s;
        const QString id = newId();
        // One cash sale of 42.5 stamped now, so it falls both in today and in this month.
        s.f.db().run(QStringLiteral("INSERT INTO sales (id, transaction_id, total, "
                                    "payment_method, created_at) VALUES (?, ?, 42.5, 'cash', ?)"),
                     {id, id, isoTimestamp()});
        const QString repair = s.repair(QStringLiteral("Waiting for Parts"), 5);
        // One Ordered marketplace item tied to the repair, expected as one order with the pending
        // badge shown.
        s.f.db().run(QStringLiteral("INSERT INTO repair_marketplace_orders (id, repair_id, "
                                    "item_id, item_name, supplier_price, selling_price, status) "
                                    "VALUES (?, ?, 'm1', 'Battery', 20, 30, 'Ordered')"),
                     {newId(), repair});
        s.f.addCustomer(QStringLiteral("c1"));
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        // Amounts show with two decimals and a currency suffix.
        QCOMPARE(text(page.get(), "dailyRevenueValue"), QStringLiteral("42.50 TND"));
        QCOMPARE(text(page.get(), "monthlyRevenueValue"), QStringLiteral("42.50 TND"));
        QCOMPARE(text(page.get(), "customerCountValue"), QStringLiteral("1"));
        QCOMPARE(text(page.get(), "marketplaceOrdersValue"), QStringLiteral("1"));
        QVERIFY(page->findChild<ui::Badge*>(QStringLiteral("marketplacePendingBadge"))
                    ->isVisibleTo(page.get()));
    }

    // A sale made while the dashboard was away and its figures still fresh in the cache:
    // back on the dashboard, the figures it had show only with the loading sign, until the
    // sale's arrive.
    void figuresAfterASaleMadeWhileCached() {
        Screen s;
        {
            auto page = s.open();
            QTRY_VERIFY(page->isLoaded());
            QCOMPARE(text(page.get(), "dailyRevenueValue"), QStringLiteral("0.00 TND"));
        }
        CreateSaleItem protection;
        protection.itemType = QStringLiteral("service");
        protection.itemName = QStringLiteral("Protection");
        protection.unitPrice = 25;
        protection.quantity = 2;
        CreateSaleData sale;
        sale.items = {protection};
        sale.taxRate = 0;
        sale.paymentMethod = QStringLiteral("cash");
        sale.paidAmount = 50;
        // The sale goes through the hook rather than raw SQL: 2 x 25 with no tax and 50 paid, so
        // the expected total is 50.
        KVERIFY_OK(hooks::useCreateSale(s.services, sale));

        // Reopening serves the cached figures at once: isLoaded() is true without waiting and
        // still shows zero, while the refreshing sign stays up until the 50 replaces it.
        auto page = s.open();
        auto* refreshing = page->findChild<QWidget*>(QStringLiteral("figuresRefreshing"));
        QVERIFY(page->isLoaded());
        QCOMPARE(text(page.get(), "dailyRevenueValue"), QStringLiteral("0.00 TND"));
        QVERIFY(refreshing->isVisibleTo(page.get()));
        QCOMPARE(refreshing->accessibleName(), QStringLiteral("Loading..."));
        QTRY_COMPARE(text(page.get(), "dailyRevenueValue"), QStringLiteral("50.00 TND"));
        QCOMPARE(text(page.get(), "monthlyRevenueValue"), QStringLiteral("50.00 TND"));
        QVERIFY(!refreshing->isVisibleTo(page.get()));
    }
};

// Creates the application object the widget tests need and runs each private slot in turn.
QTEST_MAIN(TestDashboardPage)
#include "tst_dashboardpage.moc"
