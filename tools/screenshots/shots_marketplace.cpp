// The marketplace screens and dialogs, with data from the marketplace test server running in
// this process: search, comparison, product details, cart, wish list, orders, messages, the
// message dialog, the vendor page, and the sign-in and expired-session panels.
#include "MarketShots.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "api/RemoteServices.h"
#include "App/MarketplacePanel.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/marketplace/MessageModal.h"
#include "components/ui/RecordListModel.h"
#include "db/LocalDatabase.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/intake/MarketplaceSlot.h"
#include "pages/intake/NewRepairPage.h"
#include "pages/marketplace/MarketplaceMessagesPage.h"
#include "pages/marketplace/MarketplaceOrdersPage.h"
#include "pages/marketplace/MarketplacePage.h"
#include "pages/marketplace/VendorDetailPage.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/RepairStore.h"
#include "store/Router.h"
#include "store/WishlistStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvaro::shots {

namespace {

using marketplace::MarketplaceContext;

// Puts the marketplace page in the holder and waits until its search has results, then loads
// pictures for the holder's whole window. Every shot that starts from this page depends on that
// wait before it reads results or changes tabs.
pages::MarketplacePage* marketplacePage(ShotContext& c, QWidget* holder, Market& market) {
    // The context parameter is kept so every shot helper has the same shape.
    Q_UNUSED(c);
    auto* page = new pages::MarketplacePage(market.context(), holder);
    holderWith(page, holder);
    pumpUntil([page] { return !page->search()->results().isEmpty(); });
    loadPictures(*holder->window());
    return page;
}

// Each shot below builds its page inside the holder from placedHolder and returns nullptr instead
// of a widget.
const Registration search{"marketplace-search", [](ShotContext& c) -> QWidget* {
                              auto* holder = placedHolder(c);
                              Market market(c, holder);
                              // The cart gets the first offer and the wish list the second before
                              // the page is built, so both stores already hold an item when the
                              // search first renders.
                              market.cart->addItem(marketplace::lineFromOffer(market.offer(0)));
                              market.wishlist->addItem(marketplace::lineFromOffer(market.offer(1)));
                              marketplacePage(c, holder, market);
                              return nullptr;
                          }};

const Registration compare{
    "marketplace-compare", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        auto* page = marketplacePage(c, holder, market);
        // Marks the first three results for comparison by their "id" field, then opens the
        // comparison view and lets it run for 200 ms.
        for (int i = 0; i < 3; ++i) {
            page->search()->toggleCompare(
                page->search()->results()[i].value(QStringLiteral("id")).toString());
        }
        page->search()->openComparison();
        pumpFor(200);
        return nullptr;
    }};

const Registration detail{"marketplace-product-detail", [](ShotContext& c) -> QWidget* {
                              auto* holder = placedHolder(c);
                              Market market(c, holder);
                              auto* page = marketplacePage(c, holder, market);
                              page->search()->openDetail(market.offer(0, 0));
                              loadPictures(c.window);
                              return nullptr;
                          }};

const Registration cart{"marketplace-cart", [](ShotContext& c) -> QWidget* {
                            auto* holder = placedHolder(c);
                            Market market(c, holder);
                            // For vendor 0 the second index is 1, and for the others it is 0, so
                            // the calls add offer(0, 1) twice, then offer(5, 0) and offer(6, 0).
                            // Two more offer(0, 0) lines follow, which makes six addItem calls in
                            // all.
                            for (int vendor : {0, 0, 5, 6}) {
                                market.cart->addItem(marketplace::lineFromOffer(
                                    market.offer(vendor, vendor == 0 ? 1 : 0)));
                            }
                            market.cart->addItem(marketplace::lineFromOffer(market.offer(0, 0)));
                            market.cart->addItem(marketplace::lineFromOffer(market.offer(0, 0)));
                            auto* page = marketplacePage(c, holder, market);
                            // The cart is opened only after the page has its results, because
                            // marketplacePage waits for them first.
                            page->search()->openCart();
                            pumpFor(100);
                            return nullptr;
                        }};

const Registration selectable{
    "marketplace-search-select", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        // A bare search built with designated initializers: no title, with selection turned on. It
        // sits in the holder with 24-pixel margins on every side.
        auto* search = new marketplace::MarketplaceSearch(market.context(),
                                                          {.showTitle = false, .selectable = true});
        holderWith(search, holder)->layout()->setContentsMargins(24, 24, 24, 24);
        pumpUntil([search] { return !search->results().isEmpty(); });
        loadPictures(c.window);
        return nullptr;
    }};

const Registration wishlist{
    "marketplace-wishlist", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        // Vendor 0 gets offer index 2 and the others index 0, so the calls add offer(0, 2),
        // offer(1, 0), offer(0, 2) again and offer(5, 0). Then offer(0, 3) is added.
        for (int vendor : {0, 1, 0, 5}) {
            market.wishlist->addItem(
                marketplace::lineFromOffer(market.offer(vendor, vendor == 0 ? 2 : 0)));
        }
        market.wishlist->addItem(marketplace::lineFromOffer(market.offer(0, 3)));
        auto* page = marketplacePage(c, holder, market);
        // The page's tab at index 1 is shown.
        page->tabs()->setCurrentIndex(1);
        return nullptr;
    }};

const Registration orders{"marketplace-orders", [](ShotContext& c) -> QWidget* {
                              auto* holder = placedHolder(c);
                              Market market(c, holder);
                              auto* page = marketplacePage(c, holder, market);
                              // Switches to the orders tab, then waits until the orders are no
                              // longer loading before pictures are loaded.
                              page->tabs()->setCurrentWidget(page->orders());
                              pumpUntil([page] { return !page->orders()->isLoading(); });
                              loadPictures(c.window);
                              return nullptr;
                          }};

const Registration messages{
    "marketplace-messages", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        auto* page = marketplacePage(c, holder, market);
        page->tabs()->setCurrentWidget(page->messages());
        // Waits until at least one conversation row exists and the first record has no
        // "placeholder" key, so real rows have replaced the placeholder. It then opens the second
        // record, at index 1, and waits until that thread has rows.
        pumpUntil([page] {
            return page->messages()->conversations()->rowCount() > 0 &&
                   !page->messages()->conversations()->record(0).contains(
                       QStringLiteral("placeholder"));
        });
        page->messages()->openConversation(page->messages()->conversations()->record(1));
        pumpUntil([page] { return page->messages()->thread()->rowCount() > 0; });
        loadPictures(c.window);
        return nullptr;
    }};

const Registration messageModal{"marketplace-message-dialog", [](ShotContext& c) -> QWidget* {
                                    auto* holder = placedHolder(c);
                                    Market market(c, holder);
                                    auto* page = marketplacePage(c, holder, market);
                                    page->tabs()->setCurrentWidget(page->orders());
                                    pumpUntil([page] { return !page->orders()->isLoading(); });
                                    // The reminder button is looked up by object name. It is
                                    // clicked only when found, and then 100 ms are pumped so the
                                    // message dialog can open.
                                    auto* reminder = page->orders()->findChild<QPushButton*>(
                                        QStringLiteral("reminderButton"));
                                    if (reminder != nullptr) {
                                        reminder->click();
                                    }
                                    pumpFor(100);
                                    return nullptr;
                                }};

const Registration vendor{"marketplace-vendor", [](ShotContext& c) -> QWidget* {
                              auto* holder = placedHolder(c);
                              Market market(c, holder);
                              // The vendor page is built for one vendor slug and shown after its
                              // loading flag clears.
                              auto* page = new pages::VendorDetailPage(
                                  market.context(), QStringLiteral("techparts-tunis"));
                              holderWith(page, holder);
                              pumpUntil([page] { return !page->isLoading(); });
                              loadPictures(c.window);
                              return nullptr;
                          }};

const Registration signInPrompt{"marketplace-signin-prompt", [](ShotContext& c) -> QWidget* {
                                    auto* holder = placedHolder(c);
                                    // Market gets false as its third argument here. The page is
                                    // shown at once, with no wait for results or pictures.
                                    Market market(c, holder, false);
                                    holderWith(new pages::MarketplacePage(market.context()),
                                               holder);
                                    return nullptr;
                                }};

const Registration expired{"marketplace-session-expired", [](ShotContext& c) -> QWidget* {
                               auto* holder = placedHolder(c);
                               Market market(c, holder);
                               // The marketplace session is cleared before the page exists, so the
                               // page starts without it. The page still waits for search results,
                               // then moves to the orders tab.
                               market.localAuth->clearMarketplaceSession();
                               auto* page = new pages::MarketplacePage(market.context());
                               holderWith(page, holder);
                               pumpUntil([page] { return !page->search()->results().isEmpty(); });
                               page->tabs()->setCurrentWidget(page->orders());
                               return nullptr;
                           }};

// The intake wizard's "Marketplace Gsm" dialog, its panel registered as the program does.
const Registration intakePanel{
    "intake-marketplace", [](ShotContext& c) -> QWidget* {
        auto* holder = placedHolder(c);
        Market market(c, holder);
        // The remote services own an in-memory credential vault, and the holder is their parent.
        auto* remote =
            new api::RemoteServices(c.settings, std::make_unique<MemoryCredentialVault>(), holder);
        Services services;
        services.settings = &c.settings;
        services.database = &c.database();
        services.queryCache = new hooks::QueryCache(nullptr, {}, holder);
        services.repairStore = new RepairStore(holder);
        services.backends = &remote->backends();
        services.offline = &remote->offline();
        services.remoteAuth = &remote->auth();
        // The customer, device type, brand and device are set on the repair store before the
        // wizard is built, so its steps start with these values.
        RepairStore& store = *services.repairStore;
        store.setCustomer(QJsonObject{{"name", "c-1"}, {"customer_name", "Amira Ben Salah"}});
        store.setDeviceType(QStringLiteral("Smartphone"));
        store.setSelectedBrand(QStringLiteral("Apple"));
        store.setSelectedDevice(QJsonObject{
            {"name", "iPhone 13"}, {"device_name", "iPhone 13"}, {"device_type", "smartphone"}});
        // The factory ignores the Services it is given and always returns this shot's marketplace
        // context.
        registerMarketplacePanel([context = market.context()](const Services&) { return context; });
        auto* page = new pages::NewRepairPage(services);
        holderWith(page, holder);
        auto* next = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
        // Presses the wizard's next button three times, then the marketplace button. The search
        // inside the dialog may not exist yet, so the wait also checks for null.
        for (int i = 0; i < 3; ++i) {
            next->click();
        }
        page->findChild<QPushButton*>(QStringLiteral("marketplaceButton"))->click();
        auto* search = page->findChild<marketplace::MarketplaceSearch*>();
        pumpUntil([search] { return search != nullptr && !search->results().isEmpty(); });
        loadPictures(c.window);
        // Resets the panel factory to empty so it does not keep handing out this shot's context
        // after the shot ends.
        pages::intake::setMarketplacePanelFactory({});
        return nullptr;
    }};

} // namespace

} // namespace kelvaro::shots
