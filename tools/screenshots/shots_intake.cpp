// The intake wizard: each of its four steps with believable entries, and the ticket.
#include "Shots.h"

#include "api/RemoteServices.h"
#include "App/MarketplacePanel.h"
#include "db/LocalDatabase.h"
#include "db/repositories/CustomerRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "notices/NoticeSettings.h"
#include "pages/intake/IntakeTicketModal.h"
#include "pages/intake/NewRepairPage.h"
#include "store/CredentialVault.h"
#include "store/InspectionChecklists.h"
#include "store/LocalAuthStore.h"
#include "store/RepairStore.h"
#include "store/ShopSettings.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace kelvaro::shots {

namespace {

// A small shop: customers, two brands with models, services and products, and the remote side
// without any server (the lists fall back to the local catalogue).
Services intakeServices(ShotContext& c) {
    // Four customers through the repository, all with phones and none with an email.
    CustomerRepository customers(c.database());
    for (const auto& [name, phone] : {std::pair{"Amira Ben Salah", "+216 20 111 222"},
                                      std::pair{"Karim Trabelsi", "+216 55 333 444"},
                                      std::pair{"Salma Gharbi", "+216 98 765 432"},
                                      std::pair{"Youssef Jebali", "+216 22 456 789"}}) {
        CreateCustomerData data;
        data.customer_name = QString::fromUtf8(name);
        data.mobile_no = QString::fromUtf8(phone);
        (void)customers.create(data);
    }
    // Two brands, each given models below.
    DeviceBrandRepository brands(c.database());
    DeviceModelRepository models(c.database());
    // The rows are in memory at once; only their save runs on its own.
    (void)brands.create(QStringLiteral("Apple"));
    (void)brands.create(QStringLiteral("Samsung"));
    // The brands are read back by name to get their ids for the models; value() expects each
    // lookup to find the row just created.
    const DeviceBrand apple = brands.findByName(QStringLiteral("Apple")).value();
    const DeviceBrand samsung = brands.findByName(QStringLiteral("Samsung")).value();
    // Three Apple and two Samsung models, all of type smartphone.
    for (const char* name : {"iPhone 13", "iPhone 14 Pro", "iPhone 15"}) {
        (void)models.create(apple.id, QLatin1String(name), QStringLiteral("smartphone"));
    }
    for (const char* name : {"Galaxy A54", "Galaxy S23"}) {
        (void)models.create(samsung.id, QLatin1String(name), QStringLiteral("smartphone"));
    }
    DefectRepository defects(c.database());
    // Five services, each with a default price.
    for (const auto& [name, price] :
         {std::pair{"Remplacement écran", 180.0}, std::pair{"Remplacement batterie", 90.0},
          std::pair{"Connecteur de charge", 60.0}, std::pair{"Diagnostic", 15.0},
          std::pair{"Désoxydation", 70.0}}) {
        CreateDefectData data;
        data.name = QString::fromUtf8(name);
        data.defaultPrice = price;
        (void)defects.create(data);
    }
    // Three products, priced from 15 to 25.
    ProductRepository products(c.database());
    for (const auto& [name, price] :
         {std::pair{"Verre trempé", 15.0}, std::pair{"Coque silicone", 25.0},
          std::pair{"Câble USB-C", 20.0}}) {
        CreateProductData data;
        data.name = QString::fromUtf8(name);
        data.price = price;
        (void)products.create(data);
    }
    // The remote side owns the backends, offline state and auth handed out below; parenting it to
    // the window keeps those pointers valid for the window's lifetime.
    auto* remote =
        new api::RemoteServices(c.settings, std::make_unique<MemoryCredentialVault>(), &c.window);
    Services services;
    services.settings = &c.settings;
    services.database = &c.database();
    services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    // One RepairStore holds the wizard's state; fill and the shots below write into it before or
    // after the page is built.
    services.repairStore = new RepairStore(&c.window);
    // backends, offline and remoteAuth point into remote; they are not copies.
    services.backends = &remote->backends();
    services.offline = &remote->offline();
    services.remoteAuth = &remote->auth();
    return services;
}

// The same name goes in as both name and device_name.
QJsonObject model(const char* name) {
    return {{"name", name}, {"device_name", name}, {"device_type", "smartphone"}};
}

// Two devices, the first with checks and services, and parts for the repair.
void fill(RepairStore& store) {
    // The customer is set as JSON with id c-1, not read from the repository.
    store.setCustomer({{"name", "c-1"},
                       {"customer_name", "Amira Ben Salah"},
                       {"mobile_no", "+216 20 111 222"},
                       {"email_id", "amira@mail.tn"}});
    store.setDeviceType(QStringLiteral("Smartphone"));
    store.setSelectedBrand(QStringLiteral("Apple"));
    store.setSelectedDevice(model("iPhone 13"));
    store.setSerialNumber(QStringLiteral("356789104455661"));
    // Item 3 fails and is marked defective, the other items 0 to 7 pass, and any from 8 on stay
    // blank; a list of fewer than four items would have no failure.
    QList<InspectionItem> items = getDefaultInspectionChecklist(QStringLiteral("Smartphone"));
    for (qsizetype i = 0; i < items.size(); ++i) {
        items[i].status = i == 3 ? QStringLiteral("Fail") : (i < 8 ? QStringLiteral("Pass") : "");
        items[i].is_defective = i == 3;
    }
    store.setInspectionItems(items);
    store.addDefect({{"name", "Remplacement écran"},
                     {"defect_title", "Remplacement écran"},
                     {"selling_price", 180}});
    // The setters after addDevice describe a second device, a Galaxy A54 with a battery service.
    store.addDevice();
    store.setDeviceType(QStringLiteral("Smartphone"));
    store.setSelectedBrand(QStringLiteral("Samsung"));
    store.setSelectedDevice(model("Galaxy A54"));
    store.addDefect({{"name", "Remplacement batterie"},
                     {"defect_title", "Remplacement batterie"},
                     {"selling_price", 90}});
    // Back to the first device before the products and priority are set.
    store.setCurrentDevice(0);
    // The same product twice; the ticket shot shows it as quantity 2 at 15, total 30.
    store.addProduct({{"name", "p-1"}, {"item_name", "Verre trempé"}, {"standard_rate", 15}});
    store.addProduct({{"name", "p-1"}, {"item_name", "Verre trempé"}, {"standard_rate", 15}});
    // A marketplace offer joins the same product list, here an OEM screen at 80.
    store.addProduct(
        marketplaceItem({{"id", "offer-7"},
                         {"price", 80},
                         {"quality", "OEM"},
                         {"canonicalPart", QJsonObject{{"name", "Écran iPhone 13"}}}}));
    // ticketData's total of 315 is 180 for the screen service, 30 and 80 for the parts, and this
    // 25.
    store.setSelectedPriority(QStringLiteral("Urgent"), 25);
    store.setAdvancePayment(50);
}

// step is how many times Next is clicked: 0 leaves the wizard on the first step and 3 on the
// fourth. The store is filled before the page is built from it.
pages::NewRepairPage* wizardAt(ShotContext& c, int step, bool filled = true) {
    registerMarketplacePanel(); // as the program does at start-up: "Marketplace Gsm" shows
    Services services = intakeServices(c);
    if (filled) {
        fill(*services.repairStore);
    }
    auto* page = new pages::NewRepairPage(services);
    // Looked up by object name; the clicks run synchronously, before the page is ever shown.
    auto* next = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
    for (int i = 0; i < step; ++i) {
        next->click();
    }
    return page;
}

const Registration customer{"intake-1-customer",
                            [](ShotContext& c) -> QWidget* { return wizardAt(c, 0); }};
// No fill: a new customer whose typed name holds literal <b> tags, the same text the ticket shots
// use.
const Registration newCustomer{"intake-1-new-customer", [](ShotContext& c) -> QWidget* {
                                   Services services = intakeServices(c);
                                   services.repairStore->setIsNewCustomer(true);
                                   services.repairStore->setCustomerName(
                                       QStringLiteral("<b>Ali</b> Ben Romdhane"));
                                   return new pages::NewRepairPage(services);
                               }};
const Registration device{"intake-2-device",
                          [](ShotContext& c) -> QWidget* { return wizardAt(c, 1); }};
// A new shop's first repair: no catalogue yet, an administrator at the counter.
const Registration deviceEmpty{
    "intake-2-device-empty", [](ShotContext& c) -> QWidget* {
        // Services are built by hand instead of through intakeServices, so nothing is added to the
        // database here.
        auto* remote = new api::RemoteServices(
            c.settings, std::make_unique<MemoryCredentialVault>(), &c.window);
        auto* auth = new LocalAuthStore(c.settings);
        auth->setParent(&c.window);
        LocalUser admin;
        admin.id = QStringLiteral("u-1");
        admin.fullName = QStringLiteral("Amira Ben Salah");
        admin.role = UserRole::Admin;
        // The administrator is signed in locally; this store is set on services, which
        // intakeServices leaves out.
        auth->setLocalUser(admin, QStringLiteral("session"));
        Services services;
        services.settings = &c.settings;
        services.database = &c.database();
        services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
        services.repairStore = new RepairStore(&c.window);
        services.backends = &remote->backends();
        services.offline = &remote->offline();
        services.remoteAuth = &remote->auth();
        services.localAuth = auth;
        // Only a customer and a device type are set, then one Next click opens the device step.
        services.repairStore->setCustomer({{"name", "c-1"},
                                           {"customer_name", "Amira Ben Salah"},
                                           {"mobile_no", "+216 20 111 222"}});
        services.repairStore->setDeviceType(QStringLiteral("Smartphone"));
        auto* page = new pages::NewRepairPage(services);
        page->findChild<QPushButton*>(QStringLiteral("nextButton"))->click();
        return page;
    }};

const Registration inspection{"intake-3-inspection",
                              [](ShotContext& c) -> QWidget* { return wizardAt(c, 2); }};
const Registration services{
    "intake-4-services", [](ShotContext& c) -> QWidget* {
        pages::NewRepairPage* page = wizardAt(c, 3);
        // The products section is opened on a later pass of the event loop, once the page is
        // shown; without the button the shot stays as it is.
        if (auto* toggle = page->findChild<QPushButton*>(QStringLiteral("toggleProductsButton"))) {
            QTimer::singleShot(0, toggle, &QPushButton::click);
        }
        return page;
    }};

// The lower half of the last step: products, priority, notes, totals and the advance.
const Registration servicesEnd{
    "intake-4-services-end", [](ShotContext& c) -> QWidget* {
        pages::NewRepairPage* page = wizardAt(c, 3);
        // Once the step is laid out: two passes of the loop.
        QTimer::singleShot(0, page, [page] {
            QTimer::singleShot(0, page, [page] {
                // Every scroll area on the page goes to its end, not just the first.
                for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                }
            });
        });
        return page;
    }};

// The ticket of a repair with two checks, a catalogue part and a marketplace part.
hooks::RepairTicketData ticketData() {
    hooks::RepairTicketData data;
    // Every field is fixed, so the ticket looks the same whatever the day.
    data.name = QStringLiteral("3f6c2a1e-9b7d-4c1a-8e2f-5d4c3b2a1908");
    data.tracking_id = QStringLiteral("REP-260305-0042");
    data.customer_name = QStringLiteral("<b>Ali</b> Ben Romdhane");
    data.contact_number = QStringLiteral("+216 20 111 222");
    // One device: brand, model, type, serial and one service at 180, with nothing in the last
    // field.
    data.devices.append({QStringLiteral("Apple"),
                         QStringLiteral("iPhone 13"),
                         QStringLiteral("Smartphone"),
                         QStringLiteral("356789104455661"),
                         {{QStringLiteral("Remplacement écran"), 180}},
                         {}});
    // One InspectionItem is reused: after each append only its name and status change.
    InspectionItem check;
    check.item_name = QStringLiteral("No cracks or scratches on screen");
    check.status = QStringLiteral("Fail");
    data.devices[0].inspection.append(check);
    check.item_name = QStringLiteral("Battery charges properly");
    check.status = QStringLiteral("Pass");
    data.devices[0].inspection.append(check);
    // Quantity 2 at 15 gives 30; the last flag is false for this catalogue part and true for the
    // marketplace offer below.
    data.products.append({QStringLiteral("p-1"), QStringLiteral("Verre trempé"), 2, 15, 30, false});
    data.products.append(
        {QStringLiteral("offer-7"), QStringLiteral("Écran iPhone 13 (OEM)"), 1, 80, 80, true});
    data.priority = QStringLiteral("Urgent");
    data.total = 315;
    data.advance_payment = 50;
    data.loyalty_points = 235;
    data.date = QDateTime(QDate(2026, 3, 5), QTime(10, 30));
    return data;
}

const Registration ticket{"intake-ticket", [](ShotContext& c) -> QWidget* {
                              pages::NewRepairPage* page = wizardAt(c, 3);
                              const hooks::RepairTicketData data = ticketData();
                              // data is captured by copy but c by reference, so the ShotContext
                              // must outlive the timer; the ticket opens on the next pass of the
                              // loop, over the fourth step.
                              QTimer::singleShot(0, page, [page, data, &c] {
                                  page->ticketModal()->showTicket(data, shopWebsite(c.settings));
                              });
                              return page;
                          }};

// With the shop's WhatsApp number set, the ticket carries the chat's QR code.
const Registration ticketQr{"intake-ticket-qr", [](ShotContext& c) -> QWidget* {
                                pages::NewRepairPage* page = wizardAt(c, 3);
                                // The number is stored before the timer fires, so shopWhatsAppChat
                                // reads it with the tracking id when the ticket opens.
                                notices::setShopWhatsApp(c.settings,
                                                         QStringLiteral("+216 71 234 567"));
                                const hooks::RepairTicketData data = ticketData();
                                QTimer::singleShot(0, page, [page, data, &c] {
                                    page->ticketModal()->showTicket(
                                        data, shopWebsite(c.settings),
                                        notices::shopWhatsAppChat(c.settings, data.tracking_id));
                                });
                                return page;
                            }};

} // namespace

} // namespace kelvaro::shots
