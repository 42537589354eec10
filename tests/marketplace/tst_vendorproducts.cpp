/*
 * Tests the vendor's offer list and its add/change modal against the fake server. Paging is by
 * ten, the search is delayed, and the row helpers of OfferRowDelegate and stockLevel are called
 * directly. Brand, device and part lists are chained and load only when needed. The request bodies
 * and local validation are checked across three interface languages, along with a server refusal,
 * deletion only after confirmation, and stepping back a page after the last row is deleted. The
 * helpers share the page: openPage waits for the first load, field looks inside the modal,
 * lastList returns the latest list request, and choose/choosePart pick entries as a user would.
 */
#include "MarketplaceFixture.h"

#include "components/ui/RecordListModel.h"
#include "components/ui/ScriptedDialogs.h"
#include "components/ui/SearchInput.h"
#include "pages/vendorportal/OfferRowDelegate.h"
#include "pages/vendorportal/PortalLogic.h"
#include "pages/vendorportal/VendorProductModal.h"
#include "pages/vendorportal/VendorProductsPage.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

// Lets Fault be used as a QTest data column.
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using kelvaro::pages::OfferRowDelegate;
using kelvaro::pages::VendorProductModal;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;

class TestVendorProducts : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    std::unique_ptr<pages::VendorProductsPage> m_page;

    void openPage() {
        m_page = std::make_unique<pages::VendorProductsPage>(m_fx->context());
        m_page->resize(1200, 900);
        m_page->show();
        QTRY_VERIFY(!m_page->isLoading());
    }

    template <typename T>
    T* child(const char* name) const {
        return m_page->findChild<T*>(QLatin1String(name));
    }

    template <typename T>
    T* field(const char* name) const {
        // The form widgets are looked up under the modal object returned by the page.
        return m_page->modal()->findChild<T*>(QLatin1String(name));
    }

    // The most recent GET to my-parts. Its rawQuery and queryValue are used to check the page,
    // limit and search parameters.
    test::RecordedRequest lastList() const {
        return m_fx->lastRequestTo("GET", QStringLiteral("/api/parts/vendor/my-parts"));
    }

    // Picks the entry showing `text` as the user would.
    static void choose(QComboBox* list, const QString& text) {
        // findText returns -1 when no entry matches, and QVERIFY2 then prints the missing text.
        const int at = list->findText(text);
        QVERIFY2(at >= 0, qPrintable(text));
        list->setCurrentIndex(at);
        // QComboBox emits activated only for user interaction, not for setCurrentIndex, so it is
        // emitted by hand to reach whatever reacts to a user's choice.
        emit list->activated(at);
    }

    // Brand, model and part chosen through the chained lists.
    void choosePart() {
        auto* brand = field<QComboBox>("brandList");
        auto* device = field<QComboBox>("deviceList");
        auto* part = field<QComboBox>("partList");
        // A count above one means that real brands have arrived next to the placeholder entry at
        // index 0.
        QTRY_VERIFY(brand->count() > 1);
        choose(brand, QStringLiteral("Apple"));
        // The device and part lists turn enabled only after the previous choice has loaded their
        // entries, so each step waits for that.
        QTRY_VERIFY(device->isEnabled());
        choose(device, QStringLiteral("iPhone 13"));
        QTRY_VERIFY(part->isEnabled());
        choose(part, QStringLiteral("Batterie iPhone 13"));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        m_page.reset();
        m_fx.reset();
    }

    void withoutTokenShowsThePromptAndAsksNothing() {
        m_fx->auth->setMarketplaceToken(std::nullopt);
        openPage();
        QVERIFY(child<QWidget>("signInPrompt")->isVisible());
        // Without a token the page shows the prompt and makes no request at all.
        QCOMPARE(m_fx->server->requests().size(), 0);
    }

    void listPagesByTenAndSearches() {
        openPage();
        QAbstractItemModelTester tester(m_page->offers());
        // The first load asks for page 1 with a limit of 10.
        QCOMPARE(lastList().rawQuery, QByteArray("page=1&limit=10"));
        QCOMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/parts/brands")), 1);
        QCOMPARE(m_page->offers()->rowCount(), 10);
        // The fixture holds 23 offers, so there are three pages: 10, 10 and 3 rows.
        QCOMPARE(m_page->pageCount(), 3);
        QCOMPARE(child<QLabel>("pageLabel")->text(), QStringLiteral("Page 1 sur 3"));
        QVERIFY(!child<QToolButton>("previousPage")->isEnabled());
        QTest::mouseClick(child<QToolButton>("nextPage"), Qt::LeftButton);
        // The two clicks are sent without waiting in between. The last list request must still ask
        // for page 3.
        QTest::mouseClick(child<QToolButton>("nextPage"), Qt::LeftButton);
        QTRY_COMPARE(lastList().rawQuery, QByteArray("page=3&limit=10"));
        QTRY_VERIFY(!m_page->isLoading());
        QCOMPARE(m_page->offers()->rowCount(), 3);
        QVERIFY(!child<QToolButton>("nextPage")->isEnabled());
        // Brands are asked once more with each list load: once for the first page, then three
        // times in all after two more pages.
        QCOMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/parts/brands")), 3);

        // Typing goes back to page 1 and asks once, after the pause.
        const int asked =
            m_fx->server->countRequests("GET", QStringLiteral("/api/parts/vendor/my-parts"));
        // Six keystrokes lead to a single list request, and the page number drops to 1 at once,
        // before any answer arrives.
        QTest::keyClicks(child<ui::SearchInput>("productSearch"), QStringLiteral("ABS-20"));
        QCOMPARE(m_page->page(), 1);
        QTRY_COMPARE(lastList().queryValue(QStringLiteral("search")), QStringLiteral("ABS-20"));
        QCOMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/parts/vendor/my-parts")),
                 asked + 1);
        QCOMPARE(lastList().queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QTRY_VERIFY(!m_page->isLoading());
        QVERIFY(m_page->offers()->rowCount() > 0);

        auto* search = child<ui::SearchInput>("productSearch");
        // Ctrl+A selects the whole search text, so the next keys replace it instead of adding to
        // it.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QTRY_VERIFY(lastList().queryValue(QStringLiteral("search")) == QStringLiteral("zzz") &&
                    !m_page->isLoading());
        // With a search active, the empty label uses the no-match wording rather than the
        // no-products wording checked at the end of this file.
        QCOMPARE(child<QLabel>("productsEmpty")->text(),
                 QStringLiteral("Aucun produit ne correspond à votre recherche"));
    }

    void rowsShowDiscountAndStockLevels_data() {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("sku");
        // The built offer has only discount, stock and sku and no name, which is why nameText
        // falls back to the unknown-product text.
        const auto offer = [](QJsonValue discount, int stock, QString sku) {
            return QJsonObject{{QStringLiteral("discount"), discount},
                               {QStringLiteral("stock"), stock},
                               {QStringLiteral("sku"), sku}};
        };
        using L = pages::portal::StockLevel;
        // Worked values: a discount of 15 reads -15%, while 0 and null read as empty, and 2.5
        // reads -2.5%. A stock of 10 is Low, 11 is Plenty, and 0 and -2 are Out, so Low ends at
        // 10. An empty sku reads "-".
        QTest::newRow("stock 10 low") << offer(15, 10, "A1") << "-15%" << int(L::Low) << "A1";
        QTest::newRow("stock 11 plenty") << offer(0, 11, "") << "" << int(L::Plenty) << "-";
        QTest::newRow("stock 0 out") << offer(QJsonValue(), 0, "") << "" << int(L::Out) << "-";
        QTest::newRow("stock -2 out") << offer(2.5, -2, "B") << "-2.5%" << int(L::Out) << "B";
    }

    void rowsShowDiscountAndStockLevels() {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, discount);
        QFETCH(int, level);
        QFETCH(QString, sku);
        QCOMPARE(OfferRowDelegate::discountText(offer), discount);
        // stockLevel takes the stock as an int read from the JSON.
        QCOMPARE(int(pages::portal::stockLevel(offer.value(QStringLiteral("stock")).toInt())),
                 level);
        QCOMPARE(OfferRowDelegate::skuText(offer), sku);
        QCOMPARE(OfferRowDelegate::nameText(offer),
                 i18n().t(QStringLiteral("marketScreen.unknownProduct")));
    }

    void chainedListsLoadOnDemand() {
        openPage();
        QTest::mouseClick(child<QPushButton>("addProductButton"), Qt::LeftButton);
        VendorProductModal* modal = m_page->modal();
        QVERIFY(modal->isOpen());
        QCOMPARE(modal->title(), QStringLiteral("Ajouter un produit"));
        auto* device = field<QComboBox>("deviceList");
        auto* part = field<QComboBox>("partList");
        // In a new add form, device and part stay disabled until a brand is chosen, and the
        // quality starts at PREMIUM.
        QVERIFY(!device->isEnabled());
        QVERIFY(!part->isEnabled());
        QCOMPARE(field<QComboBox>("qualityList")->currentData().toString(),
                 QStringLiteral("PREMIUM"));
        // Paths with :slug and :id are route patterns, so every brand and every device counts
        // toward them. No device request is sent before a brand is picked.
        QCOMPARE(
            m_fx->server->countRequests("GET", QStringLiteral("/api/parts/brands/:slug/devices")),
            0);
        choosePart();
        QCOMPARE(
            m_fx->server->countRequests("GET", QStringLiteral("/api/parts/brands/:slug/devices")),
            1);
        QCOMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/parts/devices/:id/parts")),
                 1);
        // Another brand empties the model and the part.
        choose(field<QComboBox>("brandList"), QStringLiteral("Samsung"));
        // The part list falls back to its placeholder alone and is disabled, while the device list
        // is refilled for the new brand and left on its placeholder.
        QCOMPARE(part->count(), 1);
        QVERIFY(!part->isEnabled());
        QTRY_VERIFY(device->isEnabled());
        QVERIFY(device->findText(QStringLiteral("Galaxy S21")) > 0);
        QCOMPARE(device->currentIndex(), 0);
    }

    void changeOpensWithTheOffersPartSelected() {
        openPage();
        const QJsonObject offer = m_page->offers()->record(0);
        // In change mode the form is filled from the offer. The part is selected once its lists
        // arrive, hence QTRY, and the brand cannot be changed.
        m_page->changeOffer(offer);
        VendorProductModal* modal = m_page->modal();
        QCOMPARE(modal->title(), QStringLiteral("Modifier le produit"));
        QCOMPARE(field<QLineEdit>("skuInput")->text(),
                 offer.value(QStringLiteral("sku")).toString());
        QTRY_COMPARE(field<QComboBox>("partList")->currentData().toString(),
                     offer.value(QStringLiteral("canonicalPartId")).toString());
        QVERIFY(!field<QComboBox>("brandList")->isEnabled());
        // Cancelling, then adding, gives an empty add form.
        QTest::mouseClick(field<QPushButton>("cancelButton"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("addProductButton"), Qt::LeftButton);
        QCOMPARE(modal->title(), QStringLiteral("Ajouter un produit"));
        QVERIFY(!modal->isChanging());
        QCOMPARE(field<QLineEdit>("skuInput")->text(), QString());
        QCOMPARE(field<QLineEdit>("priceInput")->text(), QString());
        // The part list is back on its placeholder, so no part from the previous offer carries
        // over.
        QCOMPARE(field<QComboBox>("partList")->currentIndex(), 0);
        QVERIFY(field<QComboBox>("brandList")->isEnabled());
    }

    void offerRequestShapes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("sku");
        // canonicalPartId and quality are left out of the expected body because the test adds them
        // once the request is sent.
        QTest::addColumn<QJsonObject>("body"); // without canonicalPartId and quality
        QTest::addColumn<QString>("refusal");
        const QJsonObject full{{QStringLiteral("price"), 12.5},
                               {QStringLiteral("stock"), 7},
                               {QStringLiteral("discount"), 10},
                               {QStringLiteral("sku"), QStringLiteral("ECR-13")}};
        const QJsonObject bare{{QStringLiteral("price"), 12.5}, {QStringLiteral("stock"), 7}};
        // The sku " ECR-13 " is sent trimmed as ECR-13, and an empty discount or sku leaves that
        // key out of the body.
        QTest::newRow("add, all fields") << "en" << true << "12.5"
                                         << "7"
                                         << "10"
                                         << " ECR-13 " << full << QString();
        QTest::newRow("add, no sku or discount") << "en" << true << "12.5"
                                                 << "7"
                                                 << ""
                                                 << "" << bare << QString();
        QTest::newRow("change, all fields") << "en" << false << "12.5"
                                            << "7"
                                            << "10"
                                            << "ECR-13" << full << QString();
        // A discount of a single space counts as empty and is left out.
        QTest::newRow("change, no sku or discount") << "en" << false << "12.5"
                                                    << "7"
                                                    << " "
                                                    << "" << bare << QString();
        // French accepts both "12,5" and "12.5", Arabic accepts a comma, and English also accepts
        // "12,5". Each gives 12.5.
        QTest::newRow("french decimals") << "fr" << true << "12,5"
                                         << "7"
                                         << "10"
                                         << "ECR-13" << full << QString();
        QTest::newRow("french, plain point") << "fr" << false << "12.5"
                                             << "7"
                                             << ""
                                             << "" << bare << QString();
        QTest::newRow("arabic, comma") << "ar" << false << "12,5"
                                       << "7"
                                       << "10"
                                       << "ECR-13" << full << QString();
        QTest::newRow("english, comma") << "en" << false << "12,5"
                                        << "7"
                                        << ""
                                        << "" << bare << QString();
        // "1,234.5" is refused in French, and the refusal is worded in the interface language.
        QTest::newRow("english grouping foreign in French")
            << "fr" << true << "1,234.5"
            << "7"
            << ""
            << "" << QJsonObject() << QStringLiteral("Prix (TND) : saisissez un nombre");
        QTest::newRow("negative price refused")
            << "en" << true << "-12.5"
            << "7"
            << ""
            << "" << QJsonObject() << QStringLiteral("Price (TND) cannot be negative");
        QTest::newRow("negative stock refused")
            << "en" << false << "12.5"
            << "-3"
            << ""
            << "" << QJsonObject() << QStringLiteral("Stock cannot be negative");
        QTest::newRow("price text refused")
            << "en" << false << "douze"
            << "7"
            << ""
            << "" << QJsonObject() << QStringLiteral("Price (TND): enter a number");
        QTest::newRow("stock 7.5 refused")
            << "en" << true << "12.5"
            << "7.5"
            << ""
            << "" << QJsonObject() << QStringLiteral("Stock: enter a whole number");
        // A discount must lie from 0 to 100, and the stock must be a whole, non-negative number.
        QTest::newRow("discount 150 refused")
            << "en" << true << "12.5"
            << "7"
            << "150"
            << "" << QJsonObject() << QStringLiteral("Discount (%): enter a number from 0 to 100");
        // An empty stock is refused with the required-fields notice.
        QTest::newRow("stock empty")
            << "en" << true << "12.5"
            << ""
            << ""
            << "" << QJsonObject() << QStringLiteral("Please fill in the required fields");
    }

    void offerRequestShapes() {
        QFETCH(QString, language);
        QFETCH(bool, adding);
        QFETCH(QString, price);
        QFETCH(QString, stock);
        QFETCH(QString, discount);
        QFETCH(QString, sku);
        QFETCH(QJsonObject, body);
        QFETCH(QString, refusal);
        // The language is set before the page opens, so labels, number parsing and notices all
        // follow it.
        m_fx->i18n->setLanguage(language);
        openPage();
        const QJsonObject offer = m_page->offers()->record(1);
        if (adding) {
            m_page->addOffer();
            choosePart();
        } else {
            m_page->changeOffer(offer);
        }
        auto* quality = field<QComboBox>("qualityList");
        quality->setCurrentIndex(quality->findData(QStringLiteral("OEM"))); // named per language
        field<QLineEdit>("priceInput")->setText(price);
        field<QLineEdit>("stockInput")->setText(stock);
        field<QLineEdit>("discountInput")->setText(discount);
        field<QLineEdit>("skuInput")->setText(sku);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // A refusal must leave exactly one notice, keep the modal open, and send nothing: the
        // request count stays at this value.
        const int before = m_fx->server->requests().size();
        QTest::mouseClick(field<QPushButton>("submitOfferButton"), Qt::LeftButton);
        if (!refusal.isEmpty()) {
            QCOMPARE(test::noticeTexts(notices), QStringList{refusal});
            QVERIFY(m_page->modal()->isOpen());
            QCOMPARE(m_fx->server->requests().size(), before);
            return;
        }
        // A successful submit closes the modal.
        QTRY_VERIFY(!m_page->modal()->isOpen());
        // Said in the interface language.
        const QHash<QString, std::pair<QString, QString>> saved{
            {QStringLiteral("fr"),
             {QStringLiteral("Produit ajouté avec succès"), QStringLiteral("Produit mis à jour")}},
            {QStringLiteral("en"),
             {QStringLiteral("Product added successfully"), QStringLiteral("Product updated")}},
            {QStringLiteral("ar"),
             {QStringLiteral("تمّت إضافة المنتج بنجاح"), QStringLiteral("تمّ تحديث المنتج")}}};
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{adding ? saved.value(language).first : saved.value(language).second});
        // The part's id is not known to the test when adding. It is taken from the POST and only
        // required to be non-empty.
        body.insert(QStringLiteral("quality"), QStringLiteral("OEM"));
        test::RecordedRequest sent;
        if (adding) {
            sent = m_fx->lastRequestTo("POST", QStringLiteral("/api/parts/vendor"));
            const QString partId =
                sent.json().toObject().value(QStringLiteral("canonicalPartId")).toString();
            QVERIFY(!partId.isEmpty());
            body.insert(QStringLiteral("canonicalPartId"), partId);
        } else {
            // A change is sent as a PUT to the offer's id. Because the body is compared whole, it
            // carries no canonicalPartId.
            sent = m_fx->lastRequestTo("PUT", QStringLiteral("/api/parts/vendor/") +
                                                  offer.value(QStringLiteral("id")).toString());
        }
        QCOMPARE(sent.json().toObject(), body);
        // Numbers travel as numbers, the stock as a whole one.
        QVERIFY(sent.body.contains("\"price\":12.5"));
        QVERIFY(sent.body.contains("\"stock\":7,") || sent.body.contains("\"stock\":7}"));
        QTRY_VERIFY(!m_page->isLoading());
    }

    void serverRefusalKeepsTheDialogOpen() {
        openPage();
        m_page->addOffer();
        choosePart();
        m_fx->server->injectFault("POST", QStringLiteral("/api/parts/vendor"),
                                  Fault::withStatus(400, R"({"message":"SKU déjà utilisé"})"));
        field<QLineEdit>("priceInput")->setText(QStringLiteral("10"));
        field<QLineEdit>("stockInput")->setText(QStringLiteral("1"));
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(field<QPushButton>("submitOfferButton"), Qt::LeftButton);
        QTRY_VERIFY(!m_page->modal()->isSending());
        QVERIFY(m_page->modal()->isOpen());
        QCOMPARE(test::noticeTexts(notices), QStringList{QStringLiteral("SKU déjà utilisé")});
        // The modal stays open with the price that was typed, so the user can correct the form and
        // send it again.
        QCOMPARE(field<QLineEdit>("priceInput")->text(), QStringLiteral("10"));
    }

    void deleteOnlyAfterConfirmation() {
        openPage();
        ui::ScriptedDialogs dialogs;
        // ScriptedDialogs answers the confirmations in the order queued: the first one refuses and
        // the second one accepts.
        dialogs.answerConfirm(false);
        dialogs.answerConfirm(true);
        QListView* view = m_page->offerView();
        view->setFocus();
        view->setCurrentIndex(m_page->offers()->index(2));
        const QString id = m_page->offers()->record(2).value(QStringLiteral("id")).toString();
        QTest::keyClick(view, Qt::Key_Delete);
        // After the refused confirmation, no DELETE has been sent.
        QCOMPARE(m_fx->server->countRequests("DELETE", QStringLiteral("/api/parts/vendor/:id")), 0);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        const int listed =
            m_fx->server->countRequests("GET", QStringLiteral("/api/parts/vendor/my-parts"));
        QTest::keyClick(view, Qt::Key_Delete);
        QTRY_COMPARE(test::noticeTexts(notices), QStringList{QStringLiteral("Produit supprimé")});
        // Each Delete key press asked the question once, so both presses are recorded.
        QCOMPARE(dialogs.asked(),
                 (QStringList{QStringLiteral("Êtes-vous sûr de vouloir supprimer ce produit ?"),
                              QStringLiteral("Êtes-vous sûr de vouloir supprimer ce produit ?")}));
        QCOMPARE(m_fx->lastRequestTo("DELETE", QStringLiteral("/api/parts/vendor/") + id).method,
                 QByteArray("DELETE"));
        // A successful delete is followed by exactly one list reload.
        QTRY_COMPARE(
            m_fx->server->countRequests("GET", QStringLiteral("/api/parts/vendor/my-parts")),
            listed + 1);
    }

    void deletingTheLastOfferOfTheLastPageShowsThePageBefore() {
        // 21 offers: the third page holds one.
        m_fx->server->offers().removeLast();
        m_fx->server->offers().removeLast();
        openPage();
        m_page->setPage(3);
        QTRY_VERIFY(m_page->page() == 3 && !m_page->isLoading());
        QCOMPARE(m_page->offers()->rowCount(), 1);
        ui::ScriptedDialogs dialogs;
        dialogs.answerConfirm(true);
        m_page->deleteOffer(m_page->offers()->record(0));
        // Deleting the only row of page 3 leaves 20 offers. The page steps back to 2, shows 10
        // rows, and the page count drops to 2.
        QTRY_COMPARE(m_page->page(), 2);
        QTRY_VERIFY(!m_page->isLoading());
        QCOMPARE(m_page->pageCount(), 2);
        QCOMPARE(m_page->offers()->rowCount(), 10);
        QCOMPARE(child<QLabel>("pageLabel")->text(), QStringLiteral("Page 2 sur 2"));
    }

    void badAnswersLeaveAnEmptyList_data() {
        QTest::addColumn<Fault>("fault");
        // The four rows cover an error status, an HTML body with status 200, a body that does not
        // parse, and a 3000 ms delay that exceeds the 800 ms timeout set below.
        QTest::newRow("500") << Fault::withStatus(500, R"({"message":"x"})");
        QTest::newRow("html") << Fault::withStatus(200, "<html></html>");
        QTest::newRow("malformed json") << Fault::malformedBody();
        QTest::newRow("timeout") << Fault::delay(3000);
    }

    void badAnswersLeaveAnEmptyList() {
        QFETCH(Fault, fault);
        m_fx->client->setTimeout(800);
        m_fx->server->injectFault("GET", QStringLiteral("/api/parts/vendor/my-parts"), fault);
        openPage();
        // Any failure of the list request ends with no rows, the loader hidden, and the empty
        // label in its no-products wording that invites adding one.
        QCOMPARE(m_page->offers()->rowCount(), 0);
        QVERIFY(!child<QWidget>("productsLoader")->isVisible());
        QVERIFY(child<QLabel>("productsEmpty")->isVisible());
        QCOMPARE(child<QLabel>("productsEmpty")->text(),
                 QStringLiteral("Aucun produit trouvé. Commencez par en ajouter un !"));
    }
};

QTEST_MAIN(TestVendorProducts)
#include "tst_vendorproducts.moc"
