// The intake wizard's "Marketplace Gsm" dialog with the marketplace search panel registered at
// start-up, against the marketplace test server: a picked offer becomes a part line.

#include "../marketplace/MarketplaceFixture.h"
#include "../repositories/RepositoryFixture.h"

#include "api/RemoteServices.h"
#include "App/Application.h"
#include "App/MarketplacePanel.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/ui/Modal.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/intake/MarketplaceSlot.h"
#include "pages/intake/NewRepairPage.h"
#include "store/RepairStore.h"

#include <QListView>
#include <QPushButton>
#include <QStandardPaths>

using namespace kelvaro;
using marketplace::MarketplaceSearch;
using marketplace::OfferCardDelegate;

// Each test gets fresh fixtures from init: a signed-in marketplace test server, a repository
// fixture, a query cache, remote services and a repair store. cleanup clears the panel factory so
// a registration made in one test cannot reach the next.
class TestIntakeMarketplace : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MarketplaceFixture> m_market;
    std::unique_ptr<test::RepositoryFixture> m_db;
    std::unique_ptr<hooks::QueryCache> m_cache;
    std::unique_ptr<api::RemoteServices> m_remote;
    std::unique_ptr<RepairStore> m_store;
    // Holds raw pointers into the fixtures above, so it must not be used after they are destroyed;
    // init rebuilds it from empty each time.
    Services m_services;

    // A wizard on its services step, one complete device entered.
    std::unique_ptr<pages::NewRepairPage> servicesStep() {
        // The store is filled before the page is built, so the wizard starts with a customer,
        // device type, brand and device already chosen.
        m_store->setCustomer({{"name", "c-1"}, {"customer_name", "Amira"}});
        m_store->setDeviceType(QStringLiteral("Smartphone"));
        m_store->setSelectedBrand(QStringLiteral("Apple"));
        m_store->setSelectedDevice(QJsonObject{
            {"name", "iPhone 13"}, {"device_name", "iPhone 13"}, {"device_type", "smartphone"}});
        auto page = std::make_unique<pages::NewRepairPage>(m_services);
        page->resize(1300, 900);
        page->show();
        auto* next = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
        // Starting from the first step, three clicks on the next button reach the services step;
        // each step must accept the prefilled store state for this to land there.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(next, Qt::LeftButton);
        }
        return page;
    }

private slots:
    // Test mode points QStandardPaths at test-only folders, so the fixtures never touch a user's
    // real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_market = std::make_unique<test::MarketplaceFixture>();
        // Signs in before any test asks the fixture for its context.
        m_market->signIn();
        m_db = std::make_unique<test::RepositoryFixture>();
        m_cache = std::make_unique<hooks::QueryCache>();
        // Built on the repository fixture's settings, with credentials kept in memory only.
        m_remote = std::make_unique<api::RemoteServices>(m_db->settings,
                                                         std::make_unique<MemoryCredentialVault>());
        m_store = std::make_unique<RepairStore>();
        m_services = {};
        m_services.settings = &m_db->settings;
        m_services.database = &m_db->database;
        m_services.queryCache = m_cache.get();
        m_services.backends = &m_remote->backends();
        m_services.offline = &m_remote->offline();
        m_services.remoteAuth = &m_remote->auth();
        m_services.repairStore = m_store.get();
    }

    void cleanup() {
        // The factory is global, so it is cleared here or the next test's "no panel" check would
        // fail.
        pages::intake::setMarketplacePanelFactory({});
        m_cache.reset();
        // The remote side is built on m_db's settings, so it is destroyed before m_db.
        m_remote.reset();
        m_db.reset();
        m_market.reset();
    }

    void theProgramRegistersThePanel() {
        // Holds only because cleanup cleared any earlier registration.
        QVERIFY(!pages::intake::marketplacePanelFactory());
        m_remote.reset(); // the program makes its own remote side, and only one may live
        Application application;
        // Constructing the Application, without calling start, is enough to register a factory.
        QVERIFY(bool(pages::intake::marketplacePanelFactory()));
    }

    void pickedOfferBecomesAPartLine() {
        {
            // The inner scope destroys this first page before a factory is registered; with no
            // factory, the marketplace button stays hidden.
            auto page = servicesStep();
            QVERIFY(
                !page->findChild<QPushButton*>(QStringLiteral("marketplaceButton"))->isVisible());
        }
        test::MarketplaceFixture* market = m_market.get();
        // The factory ignores the services and returns the fixture's context; the captured pointer
        // stays valid until cleanup resets m_market.
        registerMarketplacePanel([market](const Services&) { return market->context(); });
        auto page = servicesStep();
        auto* button = page->findChild<QPushButton*>(QStringLiteral("marketplaceButton"));
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);

        auto* modal = page->findChild<ui::Modal*>(QStringLiteral("marketplaceModal"));
        QVERIFY(modal && modal->isOpen());
        auto* search = modal->findChild<MarketplaceSearch*>(QStringLiteral("marketplaceSearch"));
        QVERIFY(search);
        QVERIFY(!search->findChild<QWidget*>(QStringLiteral("cartButton"))); // no title row
        // Waits for the search against the test server to finish; the second result is picked
        // below, so the server must return at least two.
        QTRY_VERIFY(!search->isLoading() && !search->results().isEmpty());
        QTRY_VERIFY(search->resultView()->isVisible());

        // The spy is created before the click so that the notice posted on picking is caught.
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        const QJsonObject offer = search->results().at(1);
        QListView* view = search->resultView();
        const QRect cell = view->visualRect(view->model()->index(1, 0));
        // The delegate computes where the Select part of the second card sits, using the view's
        // layout direction so the click also lands correctly right to left.
        const QRect select = search->delegate()->partRect(cell, OfferCardDelegate::Part::Select,
                                                          view->layoutDirection());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, select.center());

        // Read right after the click with no wait, so the pick must update the store
        // synchronously.
        const QList<ProductLine>& lines = m_store->state().selectedProducts;
        QCOMPARE(lines.size(), 1);
        const ProductLine& line = lines.first();
        QCOMPARE(line.item_code, offer.value("id").toVariant().toString());
        QCOMPARE(line.rate, offer.value("price").toDouble());
        QVERIFY(line.is_marketplace);
        QCOMPARE(line.quantity, 1);
        const QString part = offer.value("canonicalPart").toObject().value("name").toString();
        QVERIFY(!part.isEmpty());
        // The name only has to begin with the canonical part's name; more may follow it.
        QVERIFY(line.item_name.startsWith(part));
        QCOMPARE(test::noticeTexts(notices), QStringList{QStringLiteral("Pièce ajoutée: ") + part});
        // Picking an offer also closes the dialog.
        QVERIFY(!modal->isOpen());
    }
};

QTEST_MAIN(TestIntakeMarketplace)
#include "tst_intakemarketplace.moc"
