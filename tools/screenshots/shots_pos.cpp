// The counter and the sales history over a small believable shop, with every dialog.
#include "Shots.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "components/ui/Modal.h"
#include "components/ui/RecordListModel.h"
#include "db/LocalDatabase.h"
#include "db/repositories/CategoryRepository.h"
#include "db/repositories/CustomerRepository.h"
#include "db/repositories/DefectCategoryRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/SalesRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/pos/CalculatorModal.h"
#include "pages/pos/CustomerSearchModal.h"
#include "pages/pos/HeldCartsModal.h"
#include "pages/pos/HoldCartModal.h"
#include "pages/pos/PaymentModal.h"
#include "pages/pos/POSPage.h"
#include "pages/pos/ReceiptModal.h"
#include "pages/sales/SalesHistoryPage.h"
#include "pages/sales/SalesTreeModel.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/OfflineStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

namespace kelvaro::shots {

namespace {

// Runs the event loop until `done` or two seconds have passed: saves and catalogue reads
// answer through it.
void waitUntil(const std::function<bool()>& done) {
    // Each pass handles events for at most 20 ms. The loop stops as soon as done() is true, or
    // after two seconds even when done() never becomes true.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Waits for the future through waitUntil, then returns its result. If the future is still
// unfinished after two seconds, QFuture::result() blocks until the value is ready. For void
// futures only the wait runs.
template <typename T>
T settled(QFuture<T> future) {
    waitUntil([&] { return future.isFinished(); });
    if constexpr (!std::is_void_v<T>) {
        return future.result();
    }
}

// The remote side with no site configured: the merged lists are the local catalogue.
struct Remote : QObject {
    // Members are initialised in declaration order, which matches this list. That way the vault
    // exists before auth takes it, auth before the ERP and marketplace clients, and all of these
    // before backends. The network tracker is default-constructed.
    explicit Remote(SettingsStore& settings, QObject* parent)
        : QObject(parent)
        , vault(this)
        , auth(settings, vault)
        , erp(auth)
        , marketplace(auth, QStringLiteral("http://127.0.0.1:9"))
        , backends(auth, erp, marketplace)
        , offline(settings) {}
    MemoryCredentialVault vault;
    AuthStore auth;
    api::ApiClient erp;
    api::MarketplaceClient marketplace;
    api::BackendFactory backends;
    api::NetworkStatusTracker network;
    OfflineStore offline;
};

// The services the pages are built with, plus the id of the customer who is given loyalty points,
// so counter() and the held cart can attach that customer.
struct Shop {
    Services services;
    QString customerId;
};

Shop fillShop(ShotContext& c) {
    db::LocalDatabase& db = c.database();
    // Each create is awaited through settled so its id is available for the products and defects
    // below.
    const QString phones = settled(CategoryRepository(db).create(QStringLiteral("Accessoires"))).id;
    const QString parts = settled(CategoryRepository(db).create(QStringLiteral("Pièces"))).id;
    const QString screens =
        settled(DefectCategoryRepository(db).create(QStringLiteral("Écrans"))).id;
    const QString power =
        settled(DefectCategoryRepository(db).create(QStringLiteral("Batterie"))).id;
    const QList<std::tuple<const char*, const char*, double, QString>> products{
        {"Chargeur USB-C 20W", "ACC-CHG-20", 35.0, phones},
        {"Câble Lightning 1 m", "ACC-LGT-1M", 19.5, phones},
        {"Coque silicone iPhone 15", "ACC-CQ-IP15", 25.0, phones},
        {"Verre trempé Galaxy S24", "ACC-VT-S24", 15.0, phones},
        {"Écouteurs filaires", "ACC-ECF-01", 22.0, phones},
        {"Batterie iPhone 12", "PRT-BAT-IP12", 89.0, parts},
        {"Écran Galaxy A54 (OLED)", "PRT-ECR-A54", 245.0, parts},
        {"Connecteur de charge Redmi Note 12", "PRT-CON-RN12", 28.0, parts},
        {"Support voiture magnétique", "ACC-SUP-MAG", 29.9, phones},
        {"Carte mémoire 64 Go", "ACC-SD-64", 32.0, phones},
    };
    // Each of the ten products gets a stock of 12. The name is read as UTF-8 because of its
    // accented letters, and the SKU as Latin-1.
    for (const auto& [name, sku, price, category] : products) {
        CreateProductData data;
        data.name = QString::fromUtf8(name);
        data.sku = QString::fromLatin1(sku);
        data.price = price;
        data.categoryId = category;
        data.stock = 12;
        (void)settled(ProductRepository(db).create(data));
    }
    const QList<std::tuple<const char*, double, QString>> defects{
        {"Remplacement écran iPhone 13", 320.0, screens},
        {"Remplacement vitre arrière", 120.0, screens},
        {"Changement batterie", 90.0, power},
        {"Diagnostic complet", 20.0, QString()},
        {"Désoxydation carte mère", 150.0, QString()},
    };
    // Two defects carry an empty category. Their categoryId is left unset instead of being set to
    // an empty string.
    for (const auto& [name, price, category] : defects) {
        CreateDefectData data;
        data.name = QString::fromUtf8(name);
        data.defaultPrice = price;
        if (!category.isEmpty()) {
            data.categoryId = category;
        }
        (void)settled(DefectRepository(db).create(data));
    }
    LoyaltyRepository loyalty(db);
    (void)settled(loyalty.setLoyaltyEnabled(true));
    CreateCustomerData amira;
    amira.customer_name = QStringLiteral("Amira Ben Salah");
    amira.mobile_no = QStringLiteral("+216 20 111 222");
    const QString customerId = settled(CustomerRepository(db).create(amira)).id;
    // The loyalty balance of 1250 is written with a direct UPDATE bound to the new customer's id.
    // counter() later asks to use 500 of these points.
    db.getDatabase().run(QStringLiteral("UPDATE customers SET loyalty_points = 1250 WHERE id = ?"),
                         {customerId});
    // Three more customers share one mobile number, so the customer search has several matches to
    // list.
    for (const char* name : {"Amine Gharbi", "Amel Trabelsi", "Samia Jebali"}) {
        CreateCustomerData other;
        other.customer_name = QString::fromUtf8(name);
        other.mobile_no = QStringLiteral("+216 55 333 444");
        (void)settled(CustomerRepository(db).create(other));
    }

    // Remote, the query cache and therefore every service pointer below have the window as parent,
    // so they outlive the returned Shop value.
    auto* remote = new Remote(c.settings, &c.window);
    Shop shop;
    shop.services.settings = &c.settings;
    shop.services.database = &db;
    shop.services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    shop.services.remoteAuth = &remote->auth;
    shop.services.backends = &remote->backends;
    shop.services.network = &remote->network;
    shop.services.offline = &remote->offline;
    shop.customerId = customerId;
    return shop;
}

// A day of sales, a held cart and the counter with a cart and a customer.
pages::POSPage* counter(ShotContext& c, bool withSales = false) {
    // Every call fills the shop again through fillShop before it adds sales and the held cart.
    const Shop shop = fillShop(c);
    db::LocalDatabase& db = c.database();
    LoyaltyRepository loyalty(db);
    SalesRepository sales(db, loyalty);
    if (withSales) {
        // Five single-item sales. Each total stays below the 500 paid: the largest is 90 × 1 and
        // the next is 35 × 2 = 70.
        const QList<std::tuple<const char*, double, qint64, const char*>> lines{
            {"Chargeur USB-C 20W", 35.0, 2, "cash"},       {"Changement batterie", 90.0, 1, "card"},
            {"Verre trempé Galaxy S24", 15.0, 3, "cash"},  {"Diagnostic complet", 20.0, 1, "split"},
            {"Coque silicone iPhone 15", 25.0, 1, "cash"},
        };
        for (const auto& [name, price, quantity, method] : lines) {
            CreateSaleData data;
            data.items.append({std::nullopt, QStringLiteral("product"), QString::fromUtf8(name),
                               std::nullopt, price, quantity, std::nullopt, 0, std::nullopt});
            data.paymentMethod = QString::fromLatin1(method);
            data.paidAmount = 500;
            (void)settled(sales.create(data));
        }
    }
    // The held cart is stored before the page is built, so the held-carts dialog has one entry: a
    // single line priced 120, for the customer with points.
    HeldCart held;
    held.name = QStringLiteral("Client au téléphone");
    held.customerId = shop.customerId;
    held.customerName = QStringLiteral("Amira Ben Salah");
    CartItemData line;
    line.id = line.name = QStringLiteral("Remplacement vitre arrière");
    line.price = 120;
    held.items.append(line);
    (void)settled(sales.holdCart(held));

    auto* page = new pages::POSPage(shop.services, &c.window);
    // Catalogue records are read only after the first load reports a count.
    waitUntil([page] { return page->catalogue()->totalCount() > 0; });
    const QList<QJsonObject> records = page->catalogue()->records();
    // Index 5 is added twice, and an index past the loaded records is skipped. With fewer than
    // twelve records, index 11 adds nothing.
    for (const int i : {0, 5, 5, 11}) {
        if (i < records.size()) {
            page->addEntry(records.at(i));
        }
    }
    // After the customer is selected, 500 of that customer's 1250 points are applied to the cart.
    page->selectCustomer(CustomerRepository(db).findById(shop.customerId));
    page->setPointsToUse(500);
    return page;
}

const Registration posPage{"pos-counter", [](ShotContext& c) -> QWidget* { return counter(c); }};

const Registration posEmpty{"pos-empty", [](ShotContext& c) -> QWidget* {
                                // A fresh shop with no cart, no sales and no held cart.
                                return new pages::POSPage(fillShop(c).services, &c.window);
                            }};

const Registration posPayment{"pos-payment", [](ShotContext& c) -> QWidget* {
                                  auto* page = counter(c);
                                  // The payment dialog must be open before its quick-amount
                                  // buttons are looked up. findChildren returns them in child
                                  // order, and the sixth one is pressed.
                                  page->openPayment();
                                  // "200 TND" pressed: enough, with change.
                                  page->paymentModal()
                                      ->findChildren<QPushButton*>(
                                          QStringLiteral("paymentQuickAmount"))
                                      .at(5)
                                      ->click();
                                  return page;
                              }};

const Registration posSplit{
    "pos-payment-split", [](ShotContext& c) -> QWidget* {
        auto* page = counter(c);
        page->openPayment();
        // The split tab button is found by object name and clicked after the dialog opens.
        page->paymentModal()->findChild<QPushButton*>(QStringLiteral("paymentSplitTab"))->click();
        return page;
    }};

const Registration posCustomer{"pos-customer-search", [](ShotContext& c) -> QWidget* {
                                   auto* page = new pages::POSPage(fillShop(c).services, &c.window);
                                   // The search is opened before the two-letter query is typed
                                   // into its field, so the results list shows the seeded
                                   // customers that match.
                                   page->customerModal()->openSearch();
                                   page->customerModal()
                                       ->findChild<QLineEdit*>(
                                           QStringLiteral("customerSearchField"))
                                       ->setText(QStringLiteral("am"));
                                   return page;
                               }};

const Registration posHold{
    "pos-hold", [](ShotContext& c) -> QWidget* {
        auto* page = counter(c);
        // The hold button is found as any QAbstractButton with this object name, then clicked to
        // open the hold dialog over the filled cart.
        page->findChild<QAbstractButton*>(QStringLiteral("holdButton"))->click();
        return page;
    }};

const Registration posHeld{"pos-held-carts", [](ShotContext& c) -> QWidget* {
                               auto* page = counter(c);
                               page->heldCartsModal()->open();
                               return page;
                           }};

const Registration posCalculator{"pos-calculator", [](ShotContext& c) -> QWidget* {
                                     auto* page = counter(c);
                                     // The five keys are pressed before the calculator opens, so
                                     // it already shows an entry when it appears.
                                     for (const char* key : {"1", "2", "5", "*", "3"}) {
                                         page->calculatorModal()->press(QString::fromLatin1(key));
                                     }
                                     page->calculatorModal()->open();
                                     return page;
                                 }};

const Registration posDay{"pos-day-summary", [](ShotContext& c) -> QWidget* {
                              // Only this shot passes true, so the day summary has the five sales
                              // to total.
                              auto* page = counter(c, true);
                              page->openDaySummary();
                              return page;
                          }};

const Registration posReceipt{"pos-receipt", [](ShotContext& c) -> QWidget* {
                                  auto* page = counter(c);
                                  page->openPayment();
                                  pos::Payment payment;
                                  payment.method = QStringLiteral("cash");
                                  // A cash payment receiving 1000 is confirmed. The sale is saved
                                  // through the event loop, so the shot waits until the receipt
                                  // dialog reports that it is open.
                                  payment.received = 1000;
                                  page->confirmPayment(payment);
                                  waitUntil([page] { return page->receiptModal()->isOpen(); });
                                  return page;
                              }};

pages::SalesHistoryPage* history(ShotContext& c) {
    const Shop shop = fillShop(c);
    db::LocalDatabase& db = c.database();
    LoyaltyRepository loyalty(db);
    SalesRepository sales(db, loyalty);
    const QList<std::tuple<const char*, double, qint64, const char*, bool>> lines{
        {"Chargeur USB-C 20W", 35.0, 2, "cash", true},
        {"Changement batterie", 90.0, 1, "card", false},
        {"Verre trempé Galaxy S24", 15.0, 3, "cash", false},
        {"Diagnostic complet", 20.0, 1, "split", true},
        {"Coque silicone iPhone 15", 25.0, 1, "cash", false},
        {"Écran Galaxy A54 (OLED)", 245.0, 1, "card", true},
    };
    // Every sale has two lines: the product, with a "percentage" entry of 10, and a service line
    // of 20 × 1. The three rows marked true also get the customer's id, name and a note.
    for (const auto& [name, price, quantity, method, customer] : lines) {
        CreateSaleData data;
        data.items.append({std::nullopt, QStringLiteral("product"), QString::fromUtf8(name),
                           std::nullopt, price, quantity, QStringLiteral("percentage"), 10,
                           std::nullopt});
        data.items.append({std::nullopt, QStringLiteral("service"),
                           QStringLiteral("Diagnostic complet"), std::nullopt, 20, 1, std::nullopt,
                           0, std::nullopt});
        if (customer) {
            data.customerId = shop.customerId;
            data.customerName = QStringLiteral("Amira Ben Salah");
            data.notes = QStringLiteral("Client fidèle : garantie 3 mois sur la pièce.");
        }
        data.paymentMethod = QString::fromLatin1(method);
        data.paidAmount = 500;
        (void)settled(sales.create(data));
    }
    auto* page = new pages::SalesHistoryPage(shop.services, &c.window);
    // The page loads its rows through the event loop, so the shot waits for the first row before
    // returning.
    waitUntil([page] { return page->model()->rowCount() > 0; });
    return page;
}

const Registration salesList{"sales-history", [](ShotContext& c) -> QWidget* {
                                 auto* page = history(c);
                                 // Expands the first row so its lines are visible.
                                 page->toggleDetails(0);
                                 return page;
                             }};

const Registration salesFilters{
    "sales-history-filters", [](ShotContext& c) -> QWidget* {
        auto* page = history(c);
        // Opens the extra period choices through the button with this object name.
        page->findChild<QPushButton*>(QStringLiteral("periodMore"))->click();
        return page;
    }};

// Only the shop is filled, with no sales, so the history shows its empty state.
const Registration salesEmpty{"sales-history-empty", [](ShotContext& c) -> QWidget* {
                                  return new pages::SalesHistoryPage(fillShop(c).services,
                                                                     &c.window);
                              }};

} // namespace

} // namespace kelvaro::shots
