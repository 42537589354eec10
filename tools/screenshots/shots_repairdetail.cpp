// The repair detail screen with every card, its "not found" state, and its dialogs: payment
// (with the overpayment warning), marketplace sourcing (on the marketplace test server), the
// catalogue picker and the customer notice; and the device label at its three sizes.
#include "Shots.h"

#include "MarketplaceTestServer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "api/RemoteServices.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/print/Receipt.h"
#include "components/repair/AddPosItemModal.h"
#include "components/repair/DeviceLabel.h"
#include "components/repair/MarketplaceSourcingModal.h"
#include "components/repair/RepairNoticeModal.h"
#include "components/repair/RepairPaymentModal.h"
#include "components/ui/RecordListModel.h"
#include "db/LocalDatabase.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "pages/repairs/RepairDetailPage.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"
#include "store/WishlistStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro::shots {

namespace {

// The same loop as the counter's waitUntil, with 10 ms per pass and a limit the caller can set.
// The not-found shot raises it to 3000 ms.
template <typename Done>
void pumpUntil(Done done, int maxMs = 2000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < maxMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Returns the future's value after pumpUntil. If the wait times out, QFuture::result() blocks
// until the value is ready.
template <typename T>
T settled(QFuture<T> future) {
    pumpUntil([&] { return future.isFinished(); });
    if constexpr (!std::is_void_v<T>) {
        return future.result();
    }
}

// The remote services, query cache and router all have the window as parent, so the returned
// pointers stay valid after the copy. The router starts at "/repairs". The repair store and the
// network tracker are left unset.
Services repairServices(ShotContext& c) {
    auto* remote =
        new api::RemoteServices(c.settings, std::make_unique<MemoryCredentialVault>(), &c.window);
    Services services;
    services.settings = &c.settings;
    services.database = &c.database();
    services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    services.backends = &remote->backends();
    services.offline = &remote->offline();
    services.remoteAuth = &remote->auth();
    services.router = new Router(QStringLiteral("/repairs"), &c.window);
    return services;
}

// A repair with every card filled: checks of each result, services, products, sourced parts
// at each stage, notes with markup characters, an urgent priority and an advance.
QString fullRepair(ShotContext& c) {
    // The repair repository is built with the loyalty repository.
    LoyaltyRepository loyalty(c.database());
    RepairRepository repairs(c.database(), loyalty);
    CreateRepairData data;
    data.customer_name = QStringLiteral("Amira Ben Salah");
    data.contact_number = QStringLiteral("+216 20 111 222");
    data.email = QStringLiteral("amira@mail.tn");
    // The second device has no serial number or code, so the detail screen shows both a filled
    // device and a sparse one.
    data.devices = {CreateRepairDevice{QStringLiteral("Apple"),
                                       QStringLiteral("iPhone 13"),
                                       QStringLiteral("Smartphone"),
                                       QStringLiteral("356789104455661"),
                                       QStringLiteral("1357"),
                                       {}},
                    CreateRepairDevice{QStringLiteral("Samsung"),
                                       QStringLiteral("Galaxy A54"),
                                       QStringLiteral("Smartphone"),
                                       {},
                                       {},
                                       {}}};
    data.priority = QStringLiteral("Urgent");
    data.priority_charge = 25;
    data.additional_notes =
        QStringLiteral("Écran fissuré après une chute. <b>Garder la coque</b> & le film.");
    data.defects = {
        CreateRepairDefect{{}, QStringLiteral("Remplacement écran"), {}, {}, 180.0, 90.0},
        CreateRepairDefect{{}, QStringLiteral("Diagnostic"), {}, {}, 15.0, 0.0},
        CreateRepairDefect{{},
                           QStringLiteral("Remplacement batterie Original avec calibration et "
                                          "contrôle complet du circuit de charge"),
                           {},
                           {},
                           120.0,
                           60.0}};
    data.products = {CreateRepairProduct{{}, QStringLiteral("Verre trempé"), 2, 15, 30.0}};
    const QList<std::pair<const char*, const char*>> checks{
        {"Display", "Pass"}, {"Touch screen", "Fail"}, {"Face ID", "N/A"}, {"Speaker", ""}};
    // Four checks for each of the two devices gives eight inspection items. Only the "Fail"
    // entries are marked defective, one per device, and the fourth status is empty.
    for (qsizetype device = 0; device < 2; ++device) {
        for (const auto& [name, status] : checks) {
            CreateInspectionItem item;
            item.device_index = device;
            item.item_name = QString::fromUtf8(name);
            item.category = QStringLiteral("Display");
            item.status = QString::fromUtf8(status);
            item.is_defective = QLatin1String(status) == QLatin1String("Fail");
            data.device_inspection.append(item);
        }
    }
    data.marketplace_orders = {CreateMarketplaceOrder{QStringLiteral("offer-1"),
                                                      QStringLiteral("Écran OLED (OEM)"), 80, 120},
                               CreateMarketplaceOrder{QStringLiteral("offer-2"),
                                                      QStringLiteral("Batterie (PREMIUM)"), 30, 45},
                               CreateMarketplaceOrder{QStringLiteral("offer-3"),
                                                      QStringLiteral("Nappe (STANDARD)"), 10, 15}};
    data.advance_payment = 50;
    data.payment_method = QStringLiteral("cash");
    const Repair repair = settled(repairs.create(data));
    const QList<RepairMarketplaceOrder> orders = repairs.findById(repair.id)->marketplace_orders;
    // The orders are read back after creation to get their ids. The second offer is moved to
    // "Shipped" and the third to "Received" with 15.0, while the first keeps the status it was
    // created with.
    for (const RepairMarketplaceOrder& order : orders) {
        if (order.item_id == QLatin1String("offer-2")) {
            settled(repairs.updateMarketplaceOrder(order.id, QStringLiteral("Shipped")));
        } else if (order.item_id == QLatin1String("offer-3")) {
            settled(repairs.updateMarketplaceOrder(order.id, QStringLiteral("Received"), 15.0));
        }
    }
    // The estimated completion is set in a separate update after creation.
    RepairChanges changes;
    changes.estimated_completion = QStringLiteral("2026-03-07T15:30:00.000Z");
    settled(repairs.update(repair.id, changes));
    return repair.id;
}

pages::RepairDetailPage* detailPage(const Services& services, const QString& id) {
    auto* page = new pages::RepairDetailPage(services, id);
    // The page loads its repair through the event loop, so the wait ends once repair() is no
    // longer empty.
    pumpUntil([page] { return !page->repair().isEmpty(); });
    return page;
}

const Registration detail{"repair-detail", [](ShotContext& c) -> QWidget* {
                              const Services services = repairServices(c);
                              return detailPage(services, fullRepair(c));
                          }};

// The same repair at the size of a common laptop screen, and in a narrow window.
const Registration detailWide{"repair-detail-1280", [](ShotContext& c) -> QWidget* {
                                  // The window is resized before the page is built, so its first
                                  // layout already uses this size.
                                  c.window.resize(1280, 800);
                                  const Services services = repairServices(c);
                                  return detailPage(services, fullRepair(c));
                              }};
// The lower cards: the inspection grouped by device.
const Registration detailInspection{
    "repair-detail-inspection", [](ShotContext& c) -> QWidget* {
        const Services services = repairServices(c);
        pages::RepairDetailPage* page = detailPage(services, fullRepair(c));
        // Two nested zero-delay timers put the scroll two event-loop passes later. This lets
        // pending layout run first, so each scroll area's maximum reflects its full content before
        // it is scrolled to the bottom.
        QTimer::singleShot(0, page, [page] {
            QTimer::singleShot(0, page, [page] {
                for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                }
            });
        });
        return page;
    }};

const Registration detailNarrow{"repair-detail-narrow", [](ShotContext& c) -> QWidget* {
                                    c.window.resize(760, 800);
                                    const Services services = repairServices(c);
                                    return detailPage(services, fullRepair(c));
                                }};

const Registration notFound{"repair-detail-not-found", [](ShotContext& c) -> QWidget* {
                                // The id was never created, so the page ends in its not-found
                                // state. The wait for that state allows 3000 ms.
                                auto* page = new pages::RepairDetailPage(
                                    repairServices(c), QStringLiteral("REP-000000-0000"));
                                pumpUntil([page] { return page->isNotFound(); }, 3000);
                                return page;
                            }};

const Registration payment{"repair-payment", [](ShotContext& c) -> QWidget* {
                               const Services services = repairServices(c);
                               pages::RepairDetailPage* page = detailPage(services, fullRepair(c));
                               // The payment dialog is opened on the next event-loop pass, after
                               // the page is returned. The amount field is found by object name
                               // and filled only if it exists.
                               QTimer::singleShot(0, page, [page] {
                                   page->paymentModal()->openFor(page->repair());
                                   if (auto* amount = page->paymentModal()->findChild<QLineEdit*>(
                                           QStringLiteral("paymentAmount"))) {
                                       amount->setText(QStringLiteral("400"));
                                   }
                               });
                               return page;
                           }};

const Registration picker{
    "repair-pos-item-picker", [](ShotContext& c) -> QWidget* {
        // The four products are created without waiting on their futures. The pumping in
        // detailPage and below gives the writes time to finish before the picker lists them.
        ProductRepository products(c.database());
        for (const auto& [name, price] :
             {std::pair{"Verre trempé", 15.0}, std::pair{"Coque silicone", 25.0},
              std::pair{"Câble USB-C", 20.0}, std::pair{"Chargeur rapide 20 W", 45.0}}) {
            CreateProductData data;
            data.name = QString::fromUtf8(name);
            data.price = price;
            (void)products.create(data);
        }
        const Services services = repairServices(c);
        pages::RepairDetailPage* page = detailPage(services, fullRepair(c));
        // The picker opens on the next pass, for the repair's "name" and the product kind. The
        // shot then waits until it has at least one entry.
        QTimer::singleShot(0, page, [page] {
            page->itemPicker()->openFor(page->repair().value(QStringLiteral("name")).toString(),
                                        repair::AddPosItemModal::Kind::Product);
        });
        pumpUntil([page] { return page->itemPicker()->entries()->rowCount() > 0; });
        return page;
    }};

// The notice dialog offered after "Ready for Pickup", with the three channels.
const Registration notice{"repair-notice", [](ShotContext& c) -> QWidget* {
                              const Services services = repairServices(c);
                              pages::RepairDetailPage* page = detailPage(services, fullRepair(c));
                              QTimer::singleShot(0, page, [page] {
                                  page->noticeModal()->openFor(page->repair(),
                                                               notices::NoticeKind::ReadyForPickup);
                              });
                              return page;
                          }};

// The device label at its three sizes, drawn at 300 dpi as a label printer prints it.
const Registration label{
    "device-label", [](ShotContext& c) -> QWidget* {
        const Services services = repairServices(c);
        const QString id = fullRepair(c);
        // The repair order is read through the hooks as a JSON object, which deviceLabelData turns
        // into label input.
        const QJsonObject order = settled(hooks::readRepairOrder(services, id));
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("deviceLabelShot"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        // One image per label size, drawn in the interface's layout direction and rendered at 300.
        // Each image goes into a framed QLabel whose accessible name is the size id.
        for (const notices::LabelSize& size : notices::labelSizes()) {
            const QImage image = print::renderImage(
                repair::deviceLabel(repair::deviceLabelData(order), size, i18n().layoutDirection()),
                300);
            auto* view = new QLabel(page);
            view->setPixmap(QPixmap::fromImage(image));
            view->setFrameShape(QFrame::Box);
            view->setAccessibleName(size.id);
            column->addWidget(view, 0, Qt::AlignLeading);
        }
        // The stretch keeps the labels packed at the top of the column.
        column->addStretch(1);
        return page;
    }};

// The sourcing dialog over a detail screen, searching a marketplace test server.
const Registration sourcing{
    "repair-sourcing", [](ShotContext& c) -> QWidget* {
        const Services services = repairServices(c);
        pages::RepairDetailPage* page = detailPage(services, fullRepair(c));
        // The test server is a child of the page, so it runs as long as the detail page exists. It
        // is seeded with demo data before it starts.
        auto* server = new test::MarketplaceTestServer(page);
        server->seedDemoData();
        server->start();
        auto* vault = new MemoryCredentialVault(page);
        auto* auth = new AuthStore(c.settings, *vault, {}, page);
        auto* localAuth = new LocalAuthStore(c.settings, {}, page);
        auto* client = new api::MarketplaceClient(*auth, server->address(), page);
        // MarketplaceApi gets no parent, so it is deleted by hand when the page is destroyed.
        auto* api = new api::MarketplaceApi(*client);
        QObject::connect(page, &QObject::destroyed, [api] { delete api; });
        // A token issued by the server for its demo email is set on the auth store. The
        // marketplace activity is then updated.
        auth->setMarketplaceToken(server->issueToken(test::MarketplaceTestServer::demoEmail()));
        localAuth->updateMarketplaceActivity();
        marketplace::ImageCache::Options options;
        options.marketplaceAddress = server->address();
        marketplace::MarketplaceContext context;
        context.auth = auth;
        context.localAuth = localAuth;
        context.api = api;
        // The cart, wish list and image cache have the page as parent. The image cache loads from
        // the test server's address.
        context.cart = new CartStore(c.settings, page);
        context.wishlist = new WishlistStore(c.settings, page);
        context.images = new marketplace::ImageCache(options, page);
        // The page is put into the window's layout and the window is shown here, which is why the
        // shot returns nullptr.
        c.window.layout()->addWidget(page);
        c.window.show();
        // The sourcing dialog opens for the repair's "name", and the shot waits until its search
        // has results.
        auto* modal = new repair::MarketplaceSourcingModal(services, context, page);
        modal->openFor(page->repair().value(QStringLiteral("name")).toString());
        pumpUntil([modal] { return !modal->search()->results().isEmpty(); });
        return nullptr;
    }};

} // namespace

} // namespace kelvaro::shots
