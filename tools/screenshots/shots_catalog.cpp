// The catalogue administration and the devices screen over the demonstration catalogue.
#include "Shots.h"

#include "api/ApiClient.h"
#include "api/BackendFactory.h"
#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "db/repositories/SeedRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/catalog/BrandFormModal.h"
#include "pages/catalog/CatalogPage.h"
#include "pages/catalog/CatalogTable.h"
#include "pages/catalog/DefectFormModal.h"
#include "pages/catalog/DefectsTab.h"
#include "pages/catalog/DevicesTab.h"
#include "pages/catalog/ModelFormModal.h"
#include "pages/catalog/ProductFormModal.h"
#include "pages/catalog/ProductsTab.h"
#include "pages/devices/DeleteDeviceModal.h"
#include "pages/devices/DeviceModelModal.h"
#include "pages/devices/DevicesPage.h"
#include "records/ProductImage.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/OfflineStore.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>

namespace kelvaro::shots {

namespace {

// Pumps events in 20 ms rounds until the future finishes, then returns its result.
template <typename T>
T await(QFuture<T> future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return future.result();
}

// A fixed number of rounds, each up to 20 ms, for work with no single future to wait on.
void settleEvents(int rounds = 20) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// A product photo drawn in code: a phone screen on a gradient.
QString pictureDataUrl(const QColor& colour) {
    // 256 x 256 picture: gradient from a lighter tint at top-left to the colour at bottom-right, a
    // dark 96 x 196 body and an inset 80 x 170 screen.
    QImage image(256, 256, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 256, 256);
    gradient.setColorAt(0, colour.lighter(150));
    gradient.setColorAt(1, colour);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x11, 0x18, 0x27));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(80, 30, 96, 196), 16, 16);
    painter.setBrush(QColor(0x93, 0xc5, 0xfd));
    painter.drawRoundedRect(QRect(88, 40, 80, 170), 8, 8);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saved as JPEG at quality 85 into memory, then wrapped as a data URL with the image/jpeg
    // type.
    image.save(&buffer, "JPEG", 85);
    return imageDataUrl(bytes, QStringLiteral("image/jpeg"));
}

// An administrator on a shop holding the demonstration catalogue, a service and two products
// with pictures (one inactive).
Services catalogueServices(ShotContext& c, bool admin = true) {
    db::LocalDatabase& database = c.database();
    // Seeds only while no brand exists, so a repeated call on the same database adds nothing
    // twice.
    if (DeviceBrandRepository(database).findAll().isEmpty()) {
        await(SeedRepository(database).seedAll());
        ProductRepository products(database);
        for (auto* sku : {"SCR-I15PM-OLED", "BAT-I11"}) {
            UpdateProductData change;
            // SKUs starting "SCR" get a blue picture, the other a green one.
            change.image = pictureDataUrl(QString::fromLatin1(sku).startsWith(QLatin1String("SCR"))
                                              ? QColor(0x25, 0x63, 0xeb)
                                              : QColor(0x16, 0xa3, 0x4a));
            // The seed must hold both SKUs: the lookup is dereferenced without a check.
            await(products.update(products.findBySku(QLatin1String(sku))->id, change));
        }
        CreateProductData diagnostic;
        diagnostic.name = QStringLiteral("Diagnostic complet");
        diagnostic.price = 20;
        diagnostic.isService = true;
        await(products.create(diagnostic));
        UpdateProductData low;
        // Stock 1 against a minimum of 3 leaves this product under its minimum.
        low.stock = 1;
        low.minStock = 3;
        await(products.update(products.findBySku(QStringLiteral("CAM-I15P-R"))->id, low));
    }
    Services services;
    services.settings = &c.settings;
    services.database = &database;
    // The query cache and the auth store are parented to the window, so they live as long as it.
    services.queryCache = new hooks::QueryCache(nullptr, {}, &c.window);
    auto* auth = new LocalAuthStore(c.settings, {}, &c.window);
    // This user exists only in the session store, not in the database; `admin` false makes it a
    // technician.
    LocalUser user;
    user.id = QStringLiteral("shot-user");
    user.fullName = QStringLiteral("Amira Ben Salah");
    user.email = QStringLiteral("amira@atelier.tn");
    user.role = admin ? UserRole::Admin : UserRole::Technicien;
    auth->setLocalUser(user, QStringLiteral("shot-session"));
    services.localAuth = auth;
    return services;
}

pages::CatalogPage* cataloguePage(ShotContext& c, int tab) {
    // Parented to the window and resized to its size before it is shown, so the lists lay out at
    // the final size.
    auto* page = new pages::CatalogPage(catalogueServices(c), &c.window);
    page->resize(c.window.size());
    page->tabs()->setCurrentIndex(tab);
    // The window is shown only once the shot is built: read the lists now.
    page->productsTab()->reload();
    page->devicesTab()->reload();
    page->defectsTab()->reload();
    // Sixty rounds give the three reloads time to fill the lists.
    settleEvents(60);
    return page;
}

// The devices screen's remote side: no ERPNext site configured, so the lists are the local
// catalogue beside an empty cache. The remote objects and the query cache outlive the shot on
// purpose: answers still on their way must find them.
Services deviceServices(ShotContext& c) {
    Services services = catalogueServices(c);
    // These objects get no parent and are never deleted.
    auto* vault = new MemoryCredentialVault;
    auto* remote = new AuthStore(c.settings, *vault, QString());
    auto* erp = new api::ApiClient(*remote);
    auto* marketplace = new api::MarketplaceClient(*remote, QStringLiteral("http://127.0.0.1:9"));
    services.remoteAuth = remote;
    services.backends = new api::BackendFactory(*remote, *erp, *marketplace);
    services.network = new api::NetworkStatusTracker;
    services.offline = new OfflineStore(c.settings);
    // Replaces the window-owned cache that catalogueServices made.
    services.queryCache = new hooks::QueryCache;
    return services;
}

pages::DevicesPage* devicesPage(ShotContext& c) {
    auto* page = new pages::DevicesPage(deviceServices(c), &c.window);
    page->resize(c.window.size());
    // Shown before the brand is chosen, then given eighty rounds for the lists.
    page->show();
    page->selectBrand(QStringLiteral("Apple"));
    settleEvents(80);
    return page;
}

const Registration products{"catalog-products",
                            [](ShotContext& c) -> QWidget* { return cataloguePage(c, 0); }};
const Registration devices{"catalog-devices",
                           [](ShotContext& c) -> QWidget* { return cataloguePage(c, 1); }};
const Registration defects{"catalog-defects",
                           [](ShotContext& c) -> QWidget* { return cataloguePage(c, 2); }};

const Registration productDialog{"catalog-product-dialog", [](ShotContext& c) -> QWidget* {
                                     auto* page = cataloguePage(c, 0);
                                     pages::catalog::ProductsTab* tab = page->productsTab();
                                     // Scans every row for the SKU and triggers column 0 of the
                                     // match; with no match no dialog opens.
                                     for (int row = 0; row < tab->model()->rowCount(); ++row) {
                                         if (tab->model()->record(row).sku ==
                                             QStringLiteral("SCR-I15PM-OLED")) {
                                             tab->table()->trigger(row, 0);
                                         }
                                     }
                                     return page;
                                 }};

const Registration newProductDialog{"catalog-product-new", [](ShotContext& c) -> QWidget* {
                                        auto* page = cataloguePage(c, 0);
                                        // std::nullopt opens the form for a new product.
                                        page->productsTab()->productForm()->openFor(std::nullopt,
                                                                                    {});
                                        return page;
                                    }};

const Registration brandDialog{
    "catalog-brand-dialog", [](ShotContext& c) -> QWidget* {
        auto* page = cataloguePage(c, 1);
        // Samsung must be in the seeded catalogue for the form to open on an existing brand.
        page->devicesTab()->brandForm()->openFor(
            DeviceBrandRepository(c.database()).findByName(QStringLiteral("Samsung")));
        return page;
    }};

const Registration modelDialog{"catalog-model-dialog", [](ShotContext& c) -> QWidget* {
                                   auto* page = cataloguePage(c, 1);
                                   // Triggers the first row of the devices table to open its
                                   // dialog.
                                   page->devicesTab()->table()->trigger(0, 0);
                                   return page;
                               }};

const Registration defectDialog{"catalog-defect-dialog", [](ShotContext& c) -> QWidget* {
                                    auto* page = cataloguePage(c, 2);
                                    page->defectsTab()->table()->trigger(0, 0);
                                    return page;
                                }};

const Registration refused{"catalog-denied", [](ShotContext& c) -> QWidget* {
                               // No parent or resize: main adds the widget to the window's layout;
                               // the technician role makes the page refuse access.
                               return new pages::CatalogPage(catalogueServices(c, false));
                           }};

const Registration deviceList{"devices-list",
                              [](ShotContext& c) -> QWidget* { return devicesPage(c); }};

const Registration deviceBrands{"devices-brands", [](ShotContext& c) -> QWidget* {
                                    auto* page = devicesPage(c);
                                    // Switches to the second tab, then settles with the default
                                    // twenty rounds.
                                    page->tabs()->setCurrentIndex(1);
                                    settleEvents();
                                    return page;
                                }};

const Registration newDevice{"devices-new", [](ShotContext& c) -> QWidget* {
                                 auto* page = devicesPage(c);
                                 // Every brand is passed so the new-device modal can offer them.
                                 page->deviceModal()->openForNew(
                                     DeviceBrandRepository(c.database()).findAll());
                                 return page;
                             }};

const Registration deleteDevice{"devices-delete", [](ShotContext& c) -> QWidget* {
                                    auto* page = devicesPage(c);
                                    // Opened for a device with an empty id, showing only its name.
                                    page->deleteModal()->openFor(
                                        pages::DeleteDeviceModal::Kind::Device, QString(),
                                        QStringLiteral("iPhone 15 Pro Max"));
                                    return page;
                                }};

} // namespace

} // namespace kelvaro::shots
