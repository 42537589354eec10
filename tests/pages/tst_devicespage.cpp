/*
 * Tests the devices page against a local HTTP test site and a local catalogue at the same time.
 * DevicesFixture seeds the site with one brand and one device, gives the remote auth its address
 * and API credentials, creates three local brands and their models through the repositories, signs
 * in a local user of the given role, then builds the page inside a shown window. Tests find cards
 * by object name and by the title label inside them, so the assertions depend on the page keeping
 * those names. The order of the fixture's fields sets both construction and teardown order.
 */
#include "ApiTestSupport.h"
#include "ErpTestSite.h"
#include "RepositoryFixture.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "pages/devices/DeleteDeviceModal.h"
#include "pages/devices/DevicesPage.h"
#include "store/LocalAuthStore.h"
#include "store/OfflineStore.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace kelvaro;
using namespace kelvaro::pages;
using kelvaro::test::ErpTestSite;

namespace {

// The devices screen over an ERPNext site that lists one Apple device, beside a local
// catalogue: Apple with two models, Samsung with a model named like the site's device, Xiaomi
// with none.
struct DevicesFixture {
    // The site must be serving before its address goes to the auth store; if either step fails the
    // whole run stops with qFatal rather than letting each test time out.
    explicit DevicesFixture(const char* role) {
        i18n.init({QStringLiteral("en")});
        site.addApiKey(QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("admin"));
        site.addDoc(QStringLiteral("Brand"),
                    {{"name", "apple"}, {"brand_name", "Apple"}, {"is_active", 1}});
        site.addDoc(QStringLiteral("Device"), {{"name", "DEV-0001"},
                                               {"device_name", "iPhone 15"},
                                               {"brand", "apple"},
                                               {"device_type", "Smartphone"},
                                               {"is_active", 1}});
        if (!site.start() || !remote.auth->setSiteUrl(site.address())) {
            qFatal("test site did not start");
        }
        remote.auth->setApiCredentials(QStringLiteral("k"), QStringLiteral("s"));

        DeviceBrandRepository brands(db.database);
        DeviceModelRepository models(db.database);
        // Each create is settled before its result is read, so the brand ids exist when the models
        // below are added.
        auto brand = [&](const char* name) {
            auto created = brands.create(QLatin1String(name));
            test::settle(created);
            return created.result().id;
        };
        const QString apple = brand("Apple");
        const QString samsung = brand("Samsung");
        // Xiaomi gets no models, which makes it the one brand the brands tab lets delete.
        brand("Xiaomi");
        // The Samsung model shares its name with the site's Apple device, which
        // theLocalBadgeMatchesNameAndBrand relies on.
        for (const auto& [brandId, name] :
             {std::pair{apple, "iPhone 12"}, std::pair{apple, "iPhone 13"},
              std::pair{samsung, "iPhone 15"}}) {
            test::settle(models.create(brandId, QLatin1String(name), QStringLiteral("smartphone")));
        }
        LocalUser user;
        user.id = QStringLiteral("u1");
        user.email = QStringLiteral("amira@atelier.tn");
        user.fullName = QStringLiteral("Amira");
        // The result of roleFromText is dereferenced without a check, so role must be a text it
        // recognises, as admin and technicien are in these tests.
        user.role = *roleFromText(QLatin1String(role));
        localAuth.setLocalUser(user, QStringLiteral("s1"));

        services.database = &db.database;
        services.queryCache = &cache;
        services.localAuth = &localAuth;
        services.remoteAuth = remote.auth.get();
        services.backends = &backends;
        services.network = &network;
        services.offline = &offline;
        window.resize(1200, 800);
        page = new DevicesPage(services, &window);
        page->resize(1200, 800);
        window.show();
    }
    // The destructor body runs before any member is destroyed, so the page goes while the
    // services, stores and window it was built over still exist.
    ~DevicesFixture() { delete page; }

    // Every widget with the given object name, at any depth below the page.
    QList<QWidget*> cards(const QString& name) const { return page->findChildren<QWidget*>(name); }
    // Returns the first card of a kind whose title label has exactly the given text, or null;
    // cards lacking that label are passed over.
    QWidget* card(const char* kind, const char* label, const QString& text) const {
        for (QWidget* card : cards(QLatin1String(kind))) {
            auto* title = card->findChild<QLabel*>(QLatin1String(label));
            if (title && title->text() == text) {
                return card;
            }
        }
        return nullptr;
    }

    test::RepositoryFixture db;
    test::AuthFixture remote;
    I18n i18n{nullptr};
    // Outlives the clients: answers cut short when they go still reach it.
    hooks::QueryCache cache;
    ErpTestSite site;
    api::ApiClient erp{*remote.auth};
    api::MarketplaceClient marketplace{*remote.auth, QStringLiteral("http://127.0.0.1:9")};
    api::BackendFactory backends{*remote.auth, erp, marketplace};
    api::NetworkStatusTracker network;
    OfflineStore offline{*remote.settings};
    LocalAuthStore localAuth{*remote.settings};
    Services services;
    QWidget window;
    DevicesPage* page = nullptr;
};

} // namespace

class TestDevicesPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A remote device and a local model of the same name under another brand are two
    // different devices: only the brand's own model carries "Local" and its actions.
    void theLocalBadgeMatchesNameAndBrand() {
        DevicesFixture fx("admin");
        fx.page->selectBrand(QStringLiteral("apple"));
        // QTRY_ waits until the selected brand's cards have arrived.
        QTRY_VERIFY(fx.card("deviceCard", "deviceCardName", QStringLiteral("iPhone 12")));
        QWidget* remote = fx.card("deviceCard", "deviceCardName", QStringLiteral("iPhone 15"));
        QWidget* local = fx.card("deviceCard", "deviceCardName", QStringLiteral("iPhone 12"));
        QVERIFY(remote);
        // Three cards: the site's iPhone 15 and the two local Apple models; the Samsung model
        // named iPhone 15 is not among them.
        QCOMPARE(fx.cards(QStringLiteral("deviceCard")).size(), 3);
        QVERIFY(!remote->findChild<QLabel*>(QStringLiteral("localBadge")));
        QVERIFY(!remote->findChild<QToolButton*>(QStringLiteral("editDeviceButton")));
        QVERIFY(local->findChild<QLabel*>(QStringLiteral("localBadge")));
        QVERIFY(local->findChild<QToolButton*>(QStringLiteral("editDeviceButton")));
    }

    void theBrandsTabCountsModelsAndDeletesOnlyEmptyBrands() {
        DevicesFixture fx("admin");
        // Tab index 1 is the brands tab, whose title counts the three local brands once they are
        // loaded.
        QTRY_COMPARE(fx.page->tabs()->tabText(1), QStringLiteral("Brands (3)"));
        // Counts are of local models per brand, with singular and plural wording; only a brand
        // with no models has its delete button enabled.
        for (const auto& [brand, count, deletable] :
             {std::tuple{"Apple", "2 devices", false}, std::tuple{"Samsung", "1 device", false},
              std::tuple{"Xiaomi", "0 devices", true}}) {
            QWidget* card = fx.card("brandCard", "brandCardName", QLatin1String(brand));
            QVERIFY2(card, brand);
            QCOMPARE(card->findChild<QLabel*>(QStringLiteral("brandCardCount"))->text(),
                     QString::fromUtf8(count));
            QCOMPARE(
                card->findChild<QToolButton*>(QStringLiteral("deleteBrandButton"))->isEnabled(),
                deletable);
        }
        fx.page->tabs()->setCurrentIndex(1);
        QWidget* xiaomi = fx.card("brandCard", "brandCardName", QStringLiteral("Xiaomi"));
        QTest::mouseClick(xiaomi->findChild<QToolButton*>(QStringLiteral("deleteBrandButton")),
                          Qt::LeftButton);
        // Deleting goes through a confirmation modal whose question names the brand.
        DeleteDeviceModal* confirm = fx.page->deleteModal();
        QVERIFY(confirm->isOpen());
        QCOMPARE(confirm->question(), QStringLiteral("Delete the brand \"Xiaomi\"?"));
        QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
        QTRY_VERIFY(!confirm->isOpen());
        QTRY_COMPARE(fx.page->tabs()->tabText(1), QStringLiteral("Brands (2)"));
        // The brand is gone from the database as well, not only from the tab.
        QVERIFY(!DeviceBrandRepository(fx.db.database).findByName(QStringLiteral("Xiaomi")));
    }

    void techniciansSeeTheListOnly() {
        DevicesFixture fx("technicien");
        // A technician gets the list tab alone, with its tab bar hidden and no add button.
        QCOMPARE(fx.page->tabs()->count(), 1);
        QVERIFY(!fx.page->tabs()->tabBar()->isVisible());
        QVERIFY(!fx.page->findChild<QPushButton*>(QStringLiteral("addDeviceButton"))->isVisible());
        fx.page->selectBrand(QStringLiteral("apple"));
        QTRY_VERIFY(fx.card("deviceCard", "deviceCardName", QStringLiteral("iPhone 12")));
        // No edit button anywhere, even on the local Apple models.
        QVERIFY(!fx.page->findChild<QToolButton*>(QStringLiteral("editDeviceButton")));
    }
};

QTEST_MAIN(TestDevicesPage)
#include "tst_devicespage.moc"
