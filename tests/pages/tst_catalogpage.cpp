/*
 * Drives the catalogue screen through its widgets: who may open it, the product form's saving
 * rules, pictures chosen for a product, brand rules and the demonstration catalogue.
 * CatalogFixture builds on AuthFixture and switches to French, because the expected notices are
 * French texts. It opens a scratch database, logs in a user of the given role, stores one battery
 * with SKU BAT-I11 and shows a CatalogPage in a 1200 by 800 window. Tests find widgets by object
 * name, act through the base's click and fill helpers and read results from notices and the
 * database. QTRY_ macros poll until a condition holds, because loading, saving and picture
 * preparation finish after the triggering call returns.
 */
#include "../auth/AuthFixture.h"

#include "components/ui/EmptyState.h"
#include "components/ui/ScriptedDialogs.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/ProductRepository.h"
#include "pages/catalog/BrandFormModal.h"
#include "pages/catalog/CatalogPage.h"
#include "pages/catalog/CatalogTable.h"
#include "pages/catalog/DevicesTab.h"
#include "pages/catalog/ProductFormModal.h"
#include "pages/catalog/ProductsTab.h"
#include "records/ProductImage.h"
#include "store/Reload.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>

using namespace kelvaro;
using namespace kelvaro::test;
using namespace kelvaro::pages;
using namespace kelvaro::pages::catalog;

namespace {

// A logged-in user on the catalogue screen of a shop with one battery and one brand.
struct CatalogFixture : AuthFixture {
    explicit CatalogFixture(UserRole role) {
        // The catalogue screens' pinned texts are the French ones.
        i18n.setLanguage(QStringLiteral("fr"));
        // Every later step writes to this scratch database, so a failed open ends the run instead
        // of letting each test fail on its own.
        if (!scratch.open()) {
            qFatal("database did not open");
        }
        // The role given here decides whether the page grants access; the same address is used for
        // every role.
        logIn(addUser(QStringLiteral("amira@atelier.tn"), role));
        CreateProductData battery;
        battery.name = QStringLiteral("Batterie iPhone 11");
        battery.sku = QStringLiteral("BAT-I11");
        battery.price = 55;
        battery.stock = 20;
        // The battery is the single existing product that several tests count on: one row at load,
        // BAT-I11 as the duplicate SKU, and the first row to edit.
        if (settle(ProductRepository(scratch.database).create(battery))) {
            qFatal("product not created");
        }
        window.resize(1200, 800);
        page = new CatalogPage(services, &window);
        // The page is sized as well as the window, since it is only a child of a plain QWidget
        // with no layout to size it.
        page->resize(1200, 800);
        window.show();
    }
    qint64 products() { return count(QStringLiteral("products")); }

    QWidget window;
    CatalogPage* page = nullptr;
};

// QImage::save picks the format from the file suffix, so a .png name yields a PNG file; a failed
// write ends the run.
QString pictureFile(const QTemporaryDir& dir, const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    if (!image.save(path)) {
        qFatal("picture not written");
    }
    return path;
}

} // namespace

class TestCatalogPage : public QObject {
    Q_OBJECT
private slots:
    // Test mode points standard paths at test-only locations, so nothing the pages write reaches
    // the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void onlyAdministratorsManageTheCatalogue() {
        CatalogFixture technician(UserRole::Technicien);
        QVERIFY(!technician.page->isAllowed());
        // A refused user gets only the empty-state notice; the tab widget is never created at all,
        // not merely hidden.
        auto* refused =
            technician.page->findChild<ui::EmptyState*>(QStringLiteral("catalogAccessDenied"));
        QVERIFY(refused && refused->isVisible());
        QVERIFY(refused->findChild<QLabel*>()); // the refusal, nothing else
        QVERIFY(!technician.page->findChild<QTabWidget*>());

        CatalogFixture admin(UserRole::Admin);
        QVERIFY(admin.page->isAllowed());
        QTRY_VERIFY(admin.page->productsTab()->isLoaded());
        // The model tester checks every row and index the products model reports and fails the
        // test on any inconsistency; one row means only the fixture's battery.
        QAbstractItemModelTester tester(admin.page->productsTab()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(admin.page->productsTab()->model()->rowCount(), 1);
    }

    // Each row fills the product dialog and saves; a refusal names the problem, keeps the
    // dialog open and writes nothing.
    void productSavingRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("sku");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("saved");
        QTest::newRow("empty name") << ""
                                    << "10"
                                    << "0"
                                    << ""
                                    << "Nom et prix requis" << false;
        QTest::newRow("negative price") << "Coque"
                                        << "-1"
                                        << "0"
                                        << ""
                                        << "Nom et prix requis" << false;
        QTest::newRow("text as price") << "Coque"
                                       << "dix"
                                       << "0"
                                       << ""
                                       << "Prix (TND) : saisissez un nombre" << false;
        QTest::newRow("negative stock") << "Coque"
                                        << "10"
                                        << "-3"
                                        << ""
                                        << "Stock ne peut pas être négatif" << false;
        QTest::newRow("fraction as stock") << "Coque"
                                           << "10"
                                           << "2.5"
                                           << ""
                                           << "Stock : saisissez un nombre entier" << false;
        QTest::newRow("duplicate SKU") << "Autre batterie"
                                       << "10"
                                       << "0"
                                       << "BAT-I11"
                                       << "Ce SKU existe déjà" << false;
        QTest::newRow("price 0 with a comma") << "Coque"
                                              << "0,00"
                                              << "5"
                                              << "COQ-1"
                                              << "Produit créé" << true;
    }
    // Each row opens a fresh shop holding only the battery, so the expected product count is 2
    // after a save and stays 1 after a refusal.
    void productSavingRules() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, stock);
        QFETCH(QString, sku);
        QFETCH(QString, notice);
        QFETCH(bool, saved);
        CatalogFixture fx(UserRole::Admin);
        ProductsTab* tab = fx.page->productsTab();
        QTRY_VERIFY(tab->isLoaded());
        click(tab, QStringLiteral("addProductButton"));
        ProductFormModal* form = tab->productForm();
        QVERIFY(form->isOpen());
        fill(form, QStringLiteral("productNameField"), name);
        fill(form, QStringLiteral("productPriceField"), price);
        fill(form, QStringLiteral("productStockField"), stock);
        fill(form, QStringLiteral("productSkuField"), sku);
        // Notices posted while the page loaded and the dialog opened are dropped, so the compared
        // notice comes from this save.
        fx.notices.clear();
        click(form, QStringLiteral("saveButton"));
        QTRY_COMPARE(fx.lastNotice(), notice);
        QCOMPARE(fx.products(), saved ? 2 : 1);
        QCOMPARE(form->isOpen(), !saved);
        if (saved) {
            QTRY_COMPARE(tab->model()->rowCount(), 2);
        }
    }

    void editingKeepsItsOwnSkuAndANegativeStockLeftBySales() {
        CatalogFixture fx(UserRole::Admin);
        // A stock of -2 is written directly in SQL, past the form's non-negative rule, the way
        // sales could leave it.
        fx.scratch.database.getDatabase().run(QStringLiteral("UPDATE products SET stock = -2"));
        ProductsTab* tab = fx.page->productsTab();
        QTRY_VERIFY(tab->isLoaded());
        // The tab loaded before the update, so it is reloaded and awaited until it is no longer
        // loading, otherwise the row would still show the old stock.
        tab->reload();
        QTRY_VERIFY(tab->isLoaded() && !tab->isLoading());
        // Triggering row 0 opens the dialog on the battery itself, so saving passes BAT-I11 back
        // and must not count it as a duplicate of itself.
        tab->table()->trigger(0, 0);
        ProductFormModal* form = tab->productForm();
        QVERIFY(form->isOpen());
        fill(form, QStringLiteral("productPriceField"), QStringLiteral("60"));
        click(form, QStringLiteral("saveButton"));
        QTRY_COMPARE(fx.lastNotice(), QStringLiteral("Produit mis à jour"));
        const auto product = ProductRepository(fx.scratch.database).findBySku("BAT-I11");
        QCOMPARE(product->price, 60.0);
        // Only the price was edited, and the stored stock of -2 survives the save instead of being
        // refused as negative.
        QCOMPARE(product->stock, -2);
    }

    void aChosenPictureIsScaledAndAFileThatIsNotOneRefused() {
        CatalogFixture fx(UserRole::Admin);
        QTemporaryDir dir;
        QImage photo(2000, 1000, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        const QString photoPath = pictureFile(dir, QStringLiteral("photo.png"), photo);
        QImage logo(300, 600, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        const QString logoPath = pictureFile(dir, QStringLiteral("logo.png"), logo);
        // The text file gets a .png suffix, so only its content can reveal that it is not a
        // picture.
        const QString textPath = dir.filePath(QStringLiteral("notes.png"));
        QFile text(textPath);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
        text.close();

        ProductsTab* tab = fx.page->productsTab();
        QTRY_VERIFY(tab->isLoaded());
        click(tab, QStringLiteral("addProductButton"));
        ProductFormModal* form = tab->productForm();

        form->usePictureFile(textPath);
        QTRY_COMPARE(fx.lastNotice(), QStringLiteral("Type de fichier invalide"));
        QVERIFY(form->pictureDataUrl().isEmpty());

        form->usePictureFile(logoPath);
        QTRY_VERIFY(form->pictureDataUrl().startsWith(QLatin1String("data:image/png;base64,")));
        // The result is scaled to at most 512 pixels on its longer side with the aspect kept: 300
        // by 600 becomes 256 by 512, and the transparent logo comes back as PNG.
        QCOMPARE(QImage::fromData(*imageDataUrlBytes(form->pictureDataUrl())).size(),
                 QSize(256, 512));

        form->usePictureFile(photoPath);
        // The opaque 2000 by 1000 photo comes back as JPEG: 2000 shrinks to 512, a factor of
        // 0.256, so 1000 becomes 256.
        QTRY_VERIFY(form->pictureDataUrl().startsWith(QLatin1String("data:image/jpeg;base64,")));
        const QByteArray stored = *imageDataUrlBytes(form->pictureDataUrl());
        QCOMPARE(QImage::fromData(stored).size(), QSize(512, 256));
        // The stored bytes are also kept below 100 KiB.
        QVERIFY(stored.size() < 100 * 1024);

        fill(form, QStringLiteral("productNameField"), QStringLiteral("Coque"));
        fill(form, QStringLiteral("productPriceField"), QStringLiteral("12"));
        click(form, QStringLiteral("saveButton"));
        QTRY_COMPARE(fx.lastNotice(), QStringLiteral("Produit créé"));
        const auto saved = ProductRepository(fx.scratch.database).search(QStringLiteral("Coque"));
        // The product stores the data URL itself as its image, not a path to the chosen file.
        QCOMPARE(saved.first().image, form->pictureDataUrl());
    }

    // Save and Cancel wait for a picture being prepared, and a picture prepared for a form
    // since reopened never lands on the new one.
    void aPictureBeingPreparedIsWaitedFor() {
        CatalogFixture fx(UserRole::Admin);
        QTemporaryDir dir;
        // A 3000 by 2000 picture is large enough that preparation is still running when the next
        // lines check the buttons.
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        const QString photoPath = pictureFile(dir, QStringLiteral("photo.png"), photo);
        ProductsTab* tab = fx.page->productsTab();
        QTRY_VERIFY(tab->isLoaded());
        click(tab, QStringLiteral("addProductButton"));
        ProductFormModal* form = tab->productForm();
        fill(form, QStringLiteral("productNameField"), QStringLiteral("Coque"));
        fill(form, QStringLiteral("productPriceField"), QStringLiteral("12"));

        form->usePictureFile(photoPath);
        QVERIFY(!form->saveButton()->isEnabled());
        QVERIFY(!form->cancelButton()->isEnabled());
        // The submitted signal is emitted directly, standing for Enter pressed in a field while
        // the picture is still being prepared.
        emit form->submitted(); // Enter in a field
        QTRY_VERIFY(!form->pictureDataUrl().isEmpty());
        // Once the picture is ready, no product named Coque exists, so the Enter pressed during
        // preparation did not save.
        QCOMPARE(ProductRepository(fx.scratch.database).search(QStringLiteral("Coque")).size(), 0);
        QVERIFY(form->saveButton()->isEnabled());
        QVERIFY(form->cancelButton()->isEnabled());

        // Reopened while a picture is prepared: the late picture is dropped.
        form->usePictureFile(photoPath);
        // Opening the form anew re-enables the buttons at once, although the second preparation
        // started above has not finished yet.
        form->openFor(std::nullopt, {});
        QVERIFY(form->saveButton()->isEnabled());
        // Waiting for the global thread pool and then processing events gives the late picture
        // every chance to arrive; it must still not fill the reopened form.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(form->pictureDataUrl().isEmpty());
        QVERIFY(form->saveButton()->isEnabled());
    }

    void brandRules() {
        CatalogFixture fx(UserRole::Admin);
        auto apple = DeviceBrandRepository(fx.scratch.database).create(QStringLiteral("Apple"));
        QVERIFY(!settle(apple));
        QVERIFY(!settle(DeviceModelRepository(fx.scratch.database)
                            .create(apple.result().id, QStringLiteral("iPhone 15"),
                                    QStringLiteral("smartphone"))));
        // Index 1 selects the devices tab, where brands are listed; the one row is Apple.
        fx.page->tabs()->setCurrentIndex(1);
        DevicesTab* tab = fx.page->devicesTab();
        QTRY_VERIFY(tab->isLoaded());
        QCOMPARE(tab->model()->rowCount(), 1);

        // A brand with models is not deleted, and nothing is asked.
        ui::ScriptedDialogs dialogs;
        auto* remove = tab->findChild<QToolButton*>(QStringLiteral("deleteChipButton"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(fx.lastNotice(), QStringLiteral("Cette marque a des modèles associés"));
        QVERIFY(dialogs.asked().isEmpty());

        // The same name exactly is refused; another letter case is a brand of its own.
        click(tab, QStringLiteral("addBrandButton"));
        fill(tab->brandForm(), QStringLiteral("brandNameField"), QStringLiteral("Apple"));
        click(tab->brandForm(), QStringLiteral("saveButton"));
        QCOMPARE(fx.lastNotice(), QStringLiteral("Cette marque existe déjà"));
        // A file address is refused for the logo even though the name "apple" now passes, because
        // it differs from "Apple" only in letter case.
        fill(tab->brandForm(), QStringLiteral("brandLogoField"), QStringLiteral("file:///etc/x"));
        fill(tab->brandForm(), QStringLiteral("brandNameField"), QStringLiteral("apple"));
        click(tab->brandForm(), QStringLiteral("saveButton"));
        QCOMPARE(fx.lastNotice(),
                 QStringLiteral("L'adresse du logo doit commencer par http:// ou https://"));
        fill(tab->brandForm(), QStringLiteral("brandLogoField"), QString());
        click(tab->brandForm(), QStringLiteral("saveButton"));
        QTRY_COMPARE(fx.lastNotice(), QStringLiteral("Marque créée"));
        // Apple plus the new "apple" make two brands.
        QCOMPARE(fx.count(QStringLiteral("device_brands")), 2);
    }

    void theDemonstrationCatalogueIsAddedAfterConfirmation() {
        CatalogFixture fx(UserRole::Admin);
        // The spy counts reload requests sent through the global ReloadRequests object after
        // seeding.
        QSignalSpy reloads(&ReloadRequests::instance(), &ReloadRequests::requested);
        ui::ScriptedDialogs dialogs;
        // Refusing the confirmation must add nothing: the battery stays the only product.
        dialogs.answerConfirm(false);
        click(fx.page, QStringLiteral("seedButton"));
        QTRY_COMPARE(dialogs.asked().size(), 1);
        QCOMPARE(dialogs.asked().first(),
                 QStringLiteral("Voulez-vous ajouter les données de démonstration ?"));
        QCOMPARE(fx.products(), 1);

        dialogs.answerConfirm(true);
        click(fx.page, QStringLiteral("seedButton"));
        QTRY_COMPARE(fx.lastNotice(),
                     QStringLiteral("Données de démonstration ajoutées avec succès !"));
        QCOMPARE(reloads.size(), 1);
        // The existing battery is counted in the 88, so seeding adds no second BAT-I11.
        QCOMPARE(fx.products(), 88); // BAT-I11 was already there
        QCOMPARE(fx.count(QStringLiteral("device_models")), 204);
    }
};

QTEST_MAIN(TestCatalogPage)
#include "tst_catalogpage.moc"
