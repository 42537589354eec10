/*
 * Tests the two pickers that add to a repair. MarketplaceSourcingModal searches offers through a
 * signed-in MarketplaceFixture and stores the chosen one as an ordered line, and AddPosItemModal
 * lists the shop's products or services and adds the one clicked. init builds a fresh marketplace,
 * shop and window for every test function and every data row, and cleanup releases them in reverse
 * order. The checks cover the 1.5 markup on an offer's price, the move to "Waiting for Parts", the
 * rollback when the status write fails, and filtering the picker's list by typed text.
 */
#include "MarketplaceFixture.h"
#include "RepairFixture.h"

#include "components/marketplace/MarketplaceSearch.h"
#include "components/repair/AddPosItemModal.h"
#include "components/repair/MarketplaceSourcingModal.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/ProductRepository.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::test;
using repair::AddPosItemModal;
using repair::MarketplaceSourcingModal;

class TestRepairSourcing : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_market;
    std::unique_ptr<RepairFixture> m_shop;
    std::unique_ptr<QWidget> m_window;

    // Presses "Sélectionner" on the first result.
    void selectFirstOffer(MarketplaceSourcingModal& modal) {
        // Clicks the offer's Select button: waits for a finished search with results, then takes
        // the button's rectangle inside the first cell from the delegate. The layout direction is
        // passed so a right-to-left cell still gets the right spot.
        marketplace::MarketplaceSearch* search = modal.search();
        QTRY_VERIFY(!search->isLoading());
        QTRY_VERIFY(!search->results().isEmpty());
        QListView* view = search->resultView();
        const QRect cell = view->visualRect(view->model()->index(0, 0));
        const QRect button = search->delegate()->partRect(
            cell, marketplace::OfferCardDelegate::Part::Select, view->layoutDirection());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    }

    // Counts every marketplace line in the shop database, whatever its repair.
    qint64 sourcingLines() {
        return m_shop->count(QStringLiteral("SELECT COUNT(*) FROM repair_marketplace_orders"));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_market = std::make_unique<MarketplaceFixture>();
        // Signs in before any test builds a modal on the marketplace context.
        m_market->signIn();
        m_shop = std::make_unique<RepairFixture>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        m_window->show();
    }

    // Releases in reverse order of init: window first, then the shop database, then the
    // marketplace.
    void cleanup() {
        m_window.reset();
        m_shop.reset();
        m_market.reset();
    }

    // A 40 offer sells at 40 × 1.5 = 60, and its quality is added to the part name in parentheses.
    void offerBecomesALineAtOneAndAHalfTimesItsPrice() {
        const QJsonObject line = MarketplaceSourcingModal::sourcingLine(
            {{"id", "offer-7"},
             {"price", 40},
             {"quality", "OEM"},
             {"canonicalPart", QJsonObject{{"name", "Écran OLED iPhone 13"}}}});
        QCOMPARE(line.value("item_id").toString(), QStringLiteral("offer-7"));
        QCOMPARE(line.value("item_name").toString(), QStringLiteral("Écran OLED iPhone 13 (OEM)"));
        QCOMPARE(line.value("supplier_price").toDouble(), 40.0);
        QCOMPARE(line.value("selling_price").toDouble(), 60.0);
    }

    void pickStoresTheLineAndWaitsForParts() {
        const Repair repair = m_shop->addRepair(80);
        // The repair starts "In Progress" so the move to "Waiting for Parts" is visible.
        KVERIFY_OK(m_shop->repairs.updateStatus(repair.id, QStringLiteral("In Progress")));
        MarketplaceSourcingModal modal(m_shop->services, m_market->context(), m_window.get());
        QSignalSpy sourced(&modal, &MarketplaceSourcingModal::sourced);
        modal.openFor(repair.id);
        QVERIFY(
            modal.findChild<QLabel*>(QStringLiteral("sourcingIntro"))->text().endsWith(repair.id));
        selectFirstOffer(modal);
        QTRY_COMPARE(sourced.count(), 1);
        QVERIFY(!modal.isOpen());
        // The results are still held after the dialog closed, so the stored line can be compared
        // to the offer picked.
        const QJsonObject offer = modal.search()->results().first();
        const Repair after = m_shop->reread(repair.id);
        QCOMPARE(after.status, QStringLiteral("Waiting for Parts"));
        QCOMPARE(after.marketplace_orders.size(), 1);
        const RepairMarketplaceOrder& line = after.marketplace_orders.first();
        QCOMPARE(line.item_id, offer.value("id").toString());
        QCOMPARE(line.supplier_price, offer.value("price").toDouble());
        // Same markup as sourcingLine: selling price is the supplier price × 1.5.
        QCOMPARE(line.selling_price, offer.value("price").toDouble() * 1.5);
        QCOMPARE(line.status, QStringLiteral("Ordered"));
        QCOMPARE(after.total_amount, 80.0); // a part enters the total only when received
    }

    // The status change fails after the line's insert: the transaction takes both back.
    void failingStoreKeepsTheDialogOpenAndWritesNothing() {
        const Repair repair = m_shop->addRepair(80);
        // The trigger aborts every update of `status` on repairs; the line's insert runs first and
        // succeeds, so only a rollback can leave the table empty.
        m_shop->db.db().run(
            QStringLiteral("CREATE TRIGGER refuse_status BEFORE UPDATE OF status ON repairs "
                           "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END"));
        MarketplaceSourcingModal modal(m_shop->services, m_market->context(), m_window.get());
        QSignalSpy sourced(&modal, &MarketplaceSourcingModal::sourced);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        modal.openFor(repair.id);
        selectFirstOffer(modal);
        QTRY_VERIFY(
            postedTexts(notices).contains(QStringLiteral("Erreur lors de la commande du produit")));
        QVERIFY(modal.isOpen());
        // Not saving and the search enabled again, so the user can pick another offer.
        QVERIFY(!modal.isSaving());
        QVERIFY(modal.search()->isEnabled());
        QCOMPARE(sourced.count(), 0);
        QCOMPARE(sourcingLines(), 0);
        // The repair keeps the "Pending Review" it was created with.
        QCOMPARE(m_shop->reread(repair.id).status, QStringLiteral("Pending Review"));
    }

    // The searches differ from the names in case ("verre", "BATTERIE"), so each row also checks
    // case-insensitive matching.
    void pickerAddsTheChosenEntry_data() {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::newRow("product") << true << "verre"
                                 << "Verre trempé" << 15.0;
        QTest::newRow("service") << false << "BATTERIE"
                                 << "Changement batterie" << 60.0;
    }
    void pickerAddsTheChosenEntry() {
        m_market->i18n->setLanguage(QStringLiteral("en")); // its texts below are the English ones
        QFETCH(bool, product);
        QFETCH(QString, search);
        QFETCH(QString, name);
        QFETCH(double, price);
        // Two products and one service, so each search must narrow the list to a single row.
        CreateProductData glass;
        glass.name = QStringLiteral("Verre trempé");
        glass.price = 15;
        // Kept to compare its id with the product_id stored on the repair line.
        QFuture<Product> created = ProductRepository(m_shop->db.database).create(glass);
        KVERIFY_OK(created);
        CreateProductData cable;
        cable.name = QStringLiteral("Câble USB-C");
        cable.price = 9;
        KVERIFY_OK(ProductRepository(m_shop->db.database).create(cable));
        CreateDefectData battery;
        battery.name = QStringLiteral("Changement batterie");
        battery.defaultPrice = 60;
        KVERIFY_OK(DefectRepository(m_shop->db.database).create(battery));
        const Repair repair = m_shop->addRepair(80);

        AddPosItemModal picker(m_shop->services, m_window.get());
        QSignalSpy added(&picker, &AddPosItemModal::added);
        picker.openFor(repair.id,
                       product ? AddPosItemModal::Kind::Product : AddPosItemModal::Kind::Service);
        // Checks the list model's signals and indexes stay consistent while the filter changes,
        // reporting through QtTest.
        QAbstractItemModelTester tester(picker.entries(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(picker.entries()->rowCount() >= 1);
        auto* field = picker.findChild<ui::SearchInput*>(QStringLiteral("posItemSearch"));
        // Text that matches nothing must empty the list and show the message with the text quoted.
        QTest::keyClicks(field, QStringLiteral("zzqx"));
        QTRY_COMPARE(picker.entries()->rowCount(), 0);
        QCOMPARE(picker.findChild<QLabel*>(QStringLiteral("posItemEmpty"))->text(),
                 QStringLiteral("No result found for \"zzqx\""));
        // Selecting everything makes the next keystrokes replace "zzqx" instead of adding to it.
        field->selectAll();
        QTest::keyClicks(field, search);
        QTRY_COMPARE(picker.entries()->rowCount(), 1);
        QListView* view = picker.entryView();
        // Waits until the list is shown again after the empty state, before taking its row
        // rectangle.
        QTRY_VERIFY(view->isVisible());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(picker.entries()->index(0)).center());
        QTRY_COMPARE(added.count(), 1);
        QVERIFY(!picker.isOpen());
        const Repair after = m_shop->reread(repair.id);
        // The chosen entry's price is added to the 80 the repair already held.
        QCOMPARE(after.total_amount, 80 + price);
        if (product) {
            QCOMPARE(after.products.size(), 1);
            QCOMPARE(after.products.first().item_name, name);
            QCOMPARE(after.products.first().rate, price);
            QCOMPARE(after.products.first().quantity, 1);
            QCOMPARE(after.products.first().product_id, std::optional(created.result().id));
        } else {
            // The repair already has one defect from addRepair, so the chosen service is the
            // second and last.
            QCOMPARE(after.defects.size(), 2);
            QCOMPARE(after.defects.last().defect_title, name);
            QCOMPARE(after.defects.last().selling_price, price);
        }
    }
};

QTEST_MAIN(TestRepairSourcing)
#include "tst_repairsourcing.moc"
