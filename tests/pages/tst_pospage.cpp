// The counter screen: the keyboard path from scan to receipt, loyalty points across customers,
// held carts, the payment dialog's presets and a sale that fails.
#include "PosFixture.h"

#include "components/ui/Badge.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/ScriptedDialogs.h"
#include "components/ui/SearchInput.h"
#include "db/repositories/CustomerRepository.h"
#include "db/repositories/SalesRepository.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/pos/CustomerSearchModal.h"
#include "pages/pos/HoldCartModal.h"
#include "pages/pos/PaymentModal.h"
#include "pages/pos/POSPage.h"
#include "pages/pos/ReceiptModal.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace kelvaro;
using namespace kelvaro::pages;

// Every test gets a fresh fixture from init(), and cleanup() tears it down with the window. The
// translator lives for the whole run.
class TestPosPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PosFixture> m_fx;
    // Created once in initTestCase and kept alive for the run, so the counter's texts stay in
    // French.
    std::unique_ptr<I18n> m_i18n;
    // Owns the page through Qt parenting, so resetting it destroys the counter.
    std::unique_ptr<QWidget> m_window;

    // The counter in a shown window, its catalogue loaded.
    POSPage* openCounter() {
        // Replacing an earlier window, if any, deletes the earlier counter along with it.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 860);
        // The page is parented to the window and built on the fixture's services, so it must not
        // outlive m_fx.
        auto* page = new POSPage(m_fx->services, m_window.get());
        page->resize(m_window->size());
        m_window->show();
        // QTRY_VERIFY returns from the enclosing function when it fails, and openCounter returns a
        // pointer, so the macro runs inside a void lambda. A timeout therefore records a failure
        // but still returns the page.
        [&] { QTRY_VERIFY(page->catalogue()->totalCount() > 0); }();
        return page;
    }

    // Linear scan over the loaded catalogue. It returns an empty object when no entry has that
    // name.
    static QJsonObject entryNamed(POSPage* page, const QString& name) {
        for (const QJsonObject& entry : page->catalogue()->records()) {
            if (entry.value(QStringLiteral("name")).toString() == name) {
                return entry;
            }
        }
        return {};
    }

    // Stores a held cart straight through the repository, bypassing the page, so a test can resume
    // a cart it never held itself.
    HeldCart heldCartOf(const QString& customerId, const QString& customerName) {
        HeldCart held;
        held.name = QStringLiteral("Panier de ") + customerName;
        held.customerId = customerId;
        held.customerName = customerName;
        CartItemData item;
        // One line at 120 with 10 % off. The line's id and name are the same text.
        item.id = item.name = QStringLiteral("Vitre arrière");
        item.price = 120;
        item.discountType = QStringLiteral("percentage");
        item.discountValue = 10;
        held.items.append(item);
        LoyaltyRepository loyalty(m_fx->db.database);
        auto stored = SalesRepository(m_fx->db.database, loyalty).holdCart(held);
        // settle is read here as reporting a failure. Stopping the whole run avoids tests going on
        // with a cart that was never stored.
        if (test::settle(stored)) {
            qFatal("holding a cart failed");
        }
        return stored.result();
    }

private slots:
    void initTestCase() {
        // Test mode points QStandardPaths at test locations, so the run does not touch the user's
        // real data.
        QStandardPaths::setTestModeEnabled(true);
        m_i18n = std::make_unique<I18n>(nullptr);
        // The counter's pinned texts are the French ones.
        m_i18n->init({QStringLiteral("fr")});
    }

    void init() {
        // Three products and one defect make four catalogue entries. Only "Écran iPhone 13" is
        // given a stock of 4, which the sale tests read back.
        m_fx = std::make_unique<test::PosFixture>();
        m_fx->addProduct(QStringLiteral("Chargeur USB-C"), QStringLiteral("SKU-10"), 35);
        m_fx->addProduct(QStringLiteral("Câble Lightning"), QStringLiteral("SKU-1"), 19.5);
        m_fx->addProduct(QStringLiteral("Écran iPhone 13"), QStringLiteral("SKU-2"), 100, 4);
        m_fx->addDefect(QStringLiteral("Changement batterie"), 90);
    }

    void cleanup() {
        // The window, and with it the page, goes first, because the page was built on the
        // fixture's services.
        m_window.reset();
        m_fx.reset();
    }

    void scanAndSearchFromTheKeyboard() {
        POSPage* page = openCounter();
        auto* search = page->findChild<ui::SearchInput*>(QStringLiteral("posSearch"));
        // Focus starts in the search field, so a scanner can type straight away.
        QTRY_COMPARE(QApplication::focusWidget(), search);
        // Each local product and defect once, though the merged lists carry them too.
        QCOMPARE(page->catalogue()->totalCount(), 4);
        auto* grid = page->findChild<QListView*>(QStringLiteral("posGrid"));
        // The tester checks the grid's model for consistency on every change during the rest of
        // the test and reports problems as QtTest failures.
        QAbstractItemModelTester tester(grid->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A scanner types the code and Enter: that product, not the one whose code holds it.
        QTest::keyClicks(search, QStringLiteral("SKU-1"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(page->cart().lines.size(), 1);
        QCOMPARE(page->cart().lines.first().name, QStringLiteral("Câble Lightning"));
        QVERIFY(search->value().isEmpty()); // ready for the next scan
        QTest::keyClicks(search, QStringLiteral("SKU-1"));
        // Enter on the keypad behaves like Return, and a second scan of the same code raises the
        // quantity instead of adding a line.
        QTest::keyClick(search, Qt::Key_Enter);
        QCOMPARE(page->cart().lines.first().quantity, qint64(2));

        // Typed text and Enter: the first match.
        QTest::keyClicks(search, QStringLiteral("batterie"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(page->cart().lines.size(), 2);
        // A defect goes into the cart as a service line.
        QCOMPARE(page->cart().lines.last().itemType, QStringLiteral("service"));

        // Down moves into the grid; Enter there adds the card in focus.
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(page->cart().lines.size(), 3);
    }

    void payingByKeyboardStoresTheSaleAndShowsTheReceipt() {
        // The customer holds 300 points.
        m_fx->enableLoyalty();
        m_fx->db.addCustomer(QStringLiteral("c1"), 300);
        POSPage* page = openCounter();
        page->addEntry(entryNamed(page, QStringLiteral("Écran iPhone 13")));
        page->selectCustomer(CustomerRepository(m_fx->db.database).findById("c1"));
        // 100.00 - 3.00 = 97.00 before tax, and 97.00 x 0.19 = 18.43.
        page->setPointsToUse(300); // 3.00 off before tax: 97.00 + 18.43 = 115.43
        QCOMPARE(money::format(page->figures().total, money::Currency::None),
                 QStringLiteral("115.43"));

        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("payButton")),
                          Qt::LeftButton);
        pos::PaymentModal* payment = page->paymentModal();
        QVERIFY(payment->isOpen());
        auto* received = payment->findChild<QLineEdit*>(QStringLiteral("paymentReceived"));
        QTRY_COMPARE(QApplication::focusWidget(), received);
        auto* confirm = payment->findChild<QPushButton*>(QStringLiteral("paymentConfirm"));
        // 100 is less than the 115.43 due, so the confirm button stays disabled.
        QTest::keyClicks(received, QStringLiteral("100"));
        QVERIFY(!confirm->isEnabled());
        // Return goes around the disabled button, and the dialog must refuse again with a notice
        // and store nothing.
        QTest::keyClick(received, Qt::Key_Return); // refused again on confirming
        QVERIFY(m_fx->noticed(QStringLiteral("Montant insuffisant")));
        QCOMPARE(m_fx->count(QStringLiteral("sales")), 0);

        received->clear();
        // 120 covers 115.43 and leaves 4.57 in change.
        QTest::keyClicks(received, QStringLiteral("120"));
        QVERIFY(confirm->isEnabled());
        QTest::keyClick(received, Qt::Key_Return);
        QTRY_VERIFY(page->receiptModal()->isOpen());
        QVERIFY(!payment->isOpen());
        QVERIFY(m_fx->noticed(QStringLiteral("Vente enregistrée!")));
        // After a stored sale the cart and the selected customer are cleared for the next one.
        QVERIFY(page->cart().isEmpty());
        QVERIFY(!page->customer());

        QCOMPARE(m_fx->count(QStringLiteral("sales")), 1);
        // The sale took one screen out of the 4 in stock.
        QCOMPARE(m_fx->db.scalar("SELECT stock FROM products WHERE sku = 'SKU-2'").toInt(), 3);
        QCOMPARE(m_fx->db
                     .scalar("SELECT payment_method || ' ' || paid_amount || ' ' || "
                             "loyalty_points_used FROM sales")
                     .toString(),
                 QStringLiteral("cash 120.0 300"));
        const sales::ReceiptData& receipt = page->receiptModal()->data();
        QCOMPARE(receipt.methodLabel, QStringLiteral("Espèces"));
        QCOMPARE(money::format(receipt.change, money::Currency::None), QStringLiteral("4.57"));
        QCOMPARE(receipt.pointsUsed, qint64(300));
        // Points earned are the 115.43 total rounded down.
        QCOMPARE(receipt.pointsEarned, qint64(115));
        // The balance read after the sale: 300 - 300 + 115.
        QCOMPARE(receipt.balance, std::optional<qint64>(115));
        QVERIFY(sales::receiptTexts(receipt).contains(QStringLiteral("Solde total: 115 pts")));
    }

    void pointsNeverOutliveTheirCustomer() {
        m_fx->enableLoyalty();
        m_fx->db.addCustomer(QStringLiteral("rich"), 1000);
        m_fx->db.addCustomer(QStringLiteral("poor"), 100);
        // The held cart belongs to the customer with 100 points and is stored before the counter
        // opens.
        const HeldCart held = heldCartOf(QStringLiteral("poor"), QStringLiteral("Customer poor"));
        POSPage* page = openCounter();
        page->addEntry(entryNamed(page, QStringLiteral("Chargeur USB-C")));
        page->selectCustomer(CustomerRepository(m_fx->db.database).findById("rich"));
        // 800 points are allowed against the richer customer's 1000.
        page->setPointsToUse(800);
        QCOMPARE(page->pointsToUse(), qint64(800));

        ui::ScriptedDialogs dialogs;
        dialogs.answerConfirm(true);
        // The cart in progress is not empty, so resuming asks first. The scripted Yes lets it go
        // ahead.
        page->resumeHeldCart(held);
        QTRY_VERIFY(m_fx->noticed(QStringLiteral("Panier récupéré")));
        QCOMPARE(page->customer()->id, QStringLiteral("poor"));
        // Points chosen for the previous customer are dropped when the resumed cart brings its own
        // customer.
        QCOMPARE(page->pointsToUse(), qint64(0));

        // Typed in the cart's field: held between 0 and the balance.
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("cartPointsField"));
        QTest::keyClicks(field, QStringLiteral("5000"));
        // 5000 is held at this customer's 100-point balance.
        QCOMPARE(page->pointsToUse(), qint64(100));
        field->clear();
        QTest::keyClicks(field, QStringLiteral("-5"));
        // A negative entry is held at 0.
        QCOMPARE(page->pointsToUse(), qint64(0));

        // Removing the customer drops the points too.
        page->setPointsToUse(50);
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("removeCustomerButton")),
                          Qt::LeftButton);
        QVERIFY(!page->customer());
        QCOMPARE(page->pointsToUse(), qint64(0));
    }

    void heldCartsHoldResumeAndDelete() {
        POSPage* page = openCounter();
        // An empty cart is refused with a notice and nothing is written.
        page->holdCart(QString());
        QVERIFY(m_fx->noticed(QStringLiteral("Le panier est vide")));
        QCOMPARE(m_fx->count(QStringLiteral("held_carts")), 0);

        page->addEntry(entryNamed(page, QStringLiteral("Chargeur USB-C")));
        page->addEntry(entryNamed(page, QStringLiteral("Chargeur USB-C")));
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("holdButton")),
                          Qt::LeftButton);
        // The hold button opens the naming dialog. Confirming it with no name typed still gives a
        // name starting with "Panier ".
        QVERIFY(page->holdModal()->isOpen());
        QTest::mouseClick(page->holdModal()->findChild<QPushButton*>("holdCartConfirm"),
                          Qt::LeftButton);
        QTRY_VERIFY(m_fx->noticed(QStringLiteral("Panier mis en pause")));
        QVERIFY(page->cart().isEmpty());
        QVERIFY(!page->holdModal()->isOpen());
        QCOMPARE(page->heldCarts().size(), 1);
        QVERIFY(page->heldCarts().first().name.startsWith(QStringLiteral("Panier ")));
        QCOMPARE(page->heldCarts().first().items.first().quantity, qint64(2));
        auto* badge = page->findChild<ui::Badge*>(QStringLiteral("heldCartsBadge"));
        // The badge shows the number of held carts and hides when there are none.
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("1"));

        // Resuming over a cart in progress asks first; No changes nothing.
        page->addEntry(entryNamed(page, QStringLiteral("Câble Lightning")));
        ui::ScriptedDialogs dialogs;
        // Answers are used in the order they are queued: this No goes to the first resume, and the
        // Yes is kept for the second.
        dialogs.answerConfirm(false);
        dialogs.answerConfirm(true);
        const HeldCart held = page->heldCarts().first();
        page->resumeHeldCart(held);
        // Only the first resume has asked at this point. The cart and the held list are unchanged
        // after the No.
        QCOMPARE(dialogs.asked(),
                 QStringList{QStringLiteral("Le panier actuel sera remplacé. Continuer?")});
        QCOMPARE(page->cart().lines.first().name, QStringLiteral("Câble Lightning"));
        QCOMPARE(page->heldCarts().size(), 1);
        page->resumeHeldCart(held);
        // Resuming removes the cart from the held list and replaces the cable with the held
        // charger line, quantity 2.
        QTRY_COMPARE(page->heldCarts().size(), 0);
        QCOMPARE(page->cart().lines.size(), 1);
        QCOMPARE(page->cart().lines.first().name, QStringLiteral("Chargeur USB-C"));
        QCOMPARE(page->cart().lines.first().quantity, qint64(2));
        QVERIFY(!badge->isVisible());

        // A named hold of the resumed cart, so there is something to delete.
        page->holdCart(QStringLiteral("Client au téléphone"));
        QTRY_COMPARE(page->heldCarts().size(), 1);
        page->deleteHeldCart(page->heldCarts().first().id);
        QTRY_VERIFY(m_fx->noticed(QStringLiteral("Panier supprimé")));
        QCOMPARE(page->heldCarts().size(), 0);
        QCOMPARE(m_fx->count(QStringLiteral("held_carts")), 0);
    }

    void paymentDialogPresets() {
        m_fx->enableLoyalty();
        m_fx->db.addCustomer(QStringLiteral("c1"), 50000);
        POSPage* page = openCounter();
        // One screen: 100.00 + 19.00 = 119.00.
        page->addEntry(entryNamed(page, QStringLiteral("Écran iPhone 13"))); // 119.00 due
        page->selectCustomer(CustomerRepository(m_fx->db.database).findById("c1"));
        page->openPayment();
        pos::PaymentModal* payment = page->paymentModal();
        auto* total = payment->findChild<QLabel*>(QStringLiteral("paymentTotal"));
        QCOMPARE(total->text(), QStringLiteral("119.00 TND"));
        // Max takes only the 10 000 points that cover 100.00 before tax, not the whole 50 000
        // balance, and the dialog's total follows at once.
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentMaxPoints"), Qt::LeftButton);
        QCOMPARE(page->pointsToUse(), qint64(10000));
        QCOMPARE(total->text(), QStringLiteral("0.00 TND"));
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentCancelPoints"), Qt::LeftButton);
        QCOMPARE(page->pointsToUse(), qint64(0));
        // The cart's "Max" takes no more than the sale can use either.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cartPointsMax")),
                          Qt::LeftButton);
        QCOMPARE(page->pointsToUse(), qint64(10000));

        // 202.30 due: 100.00 x 2 with 10 % off the line, 10.00 off the cart.
        payment->close();
        page->clearCart();
        const QJsonObject screen = entryNamed(page, QStringLiteral("Écran iPhone 13"));
        page->addEntry(screen);
        page->addEntry(screen);
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("cartLineDiscount")),
                          Qt::LeftButton);
        // Selects a percentage discount for the line before typing its value.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("lineDiscountPercent")),
                          Qt::LeftButton);
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("lineDiscountValue")),
                         QStringLiteral("10"));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("lineDiscountOk")),
                          Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("cartDiscountFixed")),
                          Qt::LeftButton);
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("cartDiscountValue")),
                         QStringLiteral("10"));
        QCOMPARE(money::format(page->figures().total, money::Currency::None),
                 QStringLiteral("202.30"));
        page->openPayment();
        // The split tab is filled with the preset: half of 202.30 rounded down for cash, and the
        // rest on the card.
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentSplitTab"), Qt::LeftButton);
        QCOMPARE(payment->findChild<QLineEdit*>("paymentSplitCash")->text(),
                 QStringLiteral("101.00"));
        QCOMPARE(payment->findChild<QLineEdit*>("paymentSplitCard")->text(),
                 QStringLiteral("101.30"));
        QVERIFY(payment->canConfirm());
        // Typing one half sets the other to what is left.
        auto* cash = payment->findChild<QLineEdit*>("paymentSplitCash");
        cash->clear();
        // 202.30 - 200 leaves 2.30 for the card.
        QTest::keyClicks(cash, QStringLiteral("200"));
        QCOMPARE(payment->findChild<QLineEdit*>("paymentSplitCard")->text(),
                 QStringLiteral("2.30"));
        QVERIFY(payment->canConfirm());
    }

    // Points applied after "Mixte" change the total: the halves follow it, so the sale never
    // stores halves of the old total.
    void splitHalvesFollowTheTotal() {
        m_fx->enableLoyalty();
        m_fx->db.addCustomer(QStringLiteral("c1"), 50000);
        POSPage* page = openCounter();
        const QJsonObject screen = entryNamed(page, QStringLiteral("Écran iPhone 13"));
        page->addEntry(screen);
        page->addEntry(screen); // 238.00 due
        page->selectCustomer(CustomerRepository(m_fx->db.database).findById("c1"));
        page->openPayment();
        pos::PaymentModal* payment = page->paymentModal();
        auto* cash = payment->findChild<QLineEdit*>("paymentSplitCash");
        auto* card = payment->findChild<QLineEdit*>("paymentSplitCard");
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentSplitTab"), Qt::LeftButton);
        // The preset for 238.00: half is exactly 119.00, so both halves show it.
        QCOMPARE(cash->text(), QStringLiteral("119.00"));
        QCOMPARE(card->text(), QStringLiteral("119.00"));
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentMaxPoints"), Qt::LeftButton);
        QCOMPARE(page->figures().total, 0.0);
        // With the total at 0 both halves are reset to 0.00, not kept at the earlier 119.00.
        QCOMPARE(cash->text(), QStringLiteral("0.00"));
        QCOMPARE(card->text(), QStringLiteral("0.00"));
        QCOMPARE(payment->payment().cash + payment->payment().card, 0.0);
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentCancelPoints"), Qt::LeftButton);
        // Cancelling the points brings the halves back to the new total's preset.
        QCOMPARE(cash->text(), QStringLiteral("119.00"));
        QCOMPARE(card->text(), QStringLiteral("119.00"));
        QVERIFY(payment->canConfirm());

        // Money that cannot be read is never taken as 0 or as a half.
        cash->clear();
        // Unreadable text in one half blocks confirmation instead of being treated as 0.
        QTest::keyClicks(cash, QStringLiteral("cent"));
        QVERIFY(!payment->canConfirm());
        QTest::mouseClick(payment->findChild<QPushButton*>("paymentCashTab"), Qt::LeftButton);
        auto* received = payment->findChild<QLineEdit*>("paymentReceived");
        // Exponent notation is refused as a received amount.
        QTest::keyClicks(received, QStringLiteral("1e3"));
        QVERIFY(!payment->canConfirm());
        received->clear();
        // A comma decimal is accepted: 240.5 covers the 238.00 due.
        QTest::keyClicks(received, QStringLiteral("240,5"));
        QVERIFY(payment->canConfirm());
    }

    // Typed points are held to what the sale can use, in the cart and in the payment dialog.
    void typedPointsStopAtWhatTheSaleCanUse() {
        m_fx->enableLoyalty();
        m_fx->db.addCustomer(QStringLiteral("c1"), 50000);
        POSPage* page = openCounter();
        page->addEntry(entryNamed(page, QStringLiteral("Écran iPhone 13"))); // 119.00 due
        page->selectCustomer(CustomerRepository(m_fx->db.database).findById("c1"));
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("cartPointsField"));
        QTest::keyClicks(field, QStringLiteral("50000"));
        // 10 000 points already bring the total to 0, so typing more is held there.
        QCOMPARE(page->pointsToUse(), qint64(10000));
        page->setPointsToUse(0);
        page->openPayment();
        auto* points = page->paymentModal()->findChild<QLineEdit*>("paymentPointsField");
        QVERIFY(points);
        QTest::keyClicks(points, QStringLiteral("40000"));
        QCOMPARE(page->pointsToUse(), qint64(10000));
        QTest::keyClick(points, Qt::Key_Backspace);
        // The field keeps the typed "40000", so Backspace leaves "4000", which is below the cap
        // and used as typed.
        QCOMPARE(page->pointsToUse(), qint64(4000));
    }

    // The counter's customer search answers in steps, off the keystroke.
    void customerSearchAnswersTheTypedText() {
        m_fx->db.addCustomer(QStringLiteral("c1"));
        m_fx->db.addCustomer(QStringLiteral("c2"));
        POSPage* page = openCounter();
        pos::CustomerSearchModal* modal = page->customerModal();
        QVERIFY(modal);
        modal->openSearch();
        auto* query = modal->findChild<QLineEdit*>(QStringLiteral("customerSearchField"));
        auto* results = modal->findChild<QListWidget*>(QStringLiteral("customerSearchResults"));
        auto* hint = modal->findChild<QLabel*>(QStringLiteral("customerSearchHint"));
        // One character is too short to search and only shows the hint.
        QTest::keyClicks(query, QStringLiteral("c"));
        QCOMPARE(hint->text(), QStringLiteral("Tapez au moins 2 caractères"));
        QTest::keyClicks(query, QStringLiteral("ustomer c2"));
        // The search does not run on the keystroke itself: the result list fills later, which QTRY
        // waits for.
        QVERIFY(modal->isSearching()); // nothing read yet, on the keystroke itself
        QTRY_COMPARE(results->count(), 1);
        QCOMPARE(results->item(0)->text(), QStringLiteral("Customer c2"));
        // Return picks the single result and sets it as the counter's customer.
        QTest::keyClick(query, Qt::Key_Return);
        QTRY_VERIFY(page->customer());
        QCOMPARE(page->customer()->id, QStringLiteral("c2"));
        modal->openSearch();
        QTest::keyClicks(query, QStringLiteral("zzz"));
        // Waits for the search to finish before checking that the list is empty and the hint says
        // nothing was found.
        QTRY_VERIFY(!modal->isSearching());
        QCOMPARE(results->count(), 0);
        QCOMPARE(hint->text(), QStringLiteral("Aucun client trouvé"));
    }

    void aFailedSaleKeepsTheCartAndStoresNothing() {
        POSPage* page = openCounter();
        page->addEntry(entryNamed(page, QStringLiteral("Écran iPhone 13")));
        page->addEntry(entryNamed(page, QStringLiteral("Changement batterie")));
        // The second statement of the sale fails: the first must not stay behind.
        m_fx->db.db().run(
            QStringLiteral("CREATE TEMP TRIGGER refuse_lines BEFORE INSERT ON sale_items "
                           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        page->openPayment();
        // Card payment needs no received amount, so confirm can be pressed straight away.
        QTest::mouseClick(page->paymentModal()->findChild<QPushButton*>("paymentCardTab"),
                          Qt::LeftButton);
        QTest::mouseClick(page->paymentModal()->findChild<QPushButton*>("paymentConfirm"),
                          Qt::LeftButton);
        QTRY_VERIFY(m_fx->noticed(QStringLiteral("Erreur lors du paiement")));
        QCOMPARE(m_fx->count(QStringLiteral("sales")), 0);
        QCOMPARE(m_fx->db.scalar("SELECT stock FROM products WHERE sku = 'SKU-2'").toInt(), 4);
        QCOMPARE(page->cart().lines.size(), 2);
        // The dialog stays open with confirm enabled, so the sale can be tried again from the same
        // cart.
        QVERIFY(page->paymentModal()->isOpen());
        QVERIFY(page->paymentModal()->findChild<QPushButton*>("paymentConfirm")->isEnabled());
    }
};

// The page tests need a full QApplication, since they create and show widgets.
QTEST_MAIN(TestPosPage)
#include "tst_pospage.moc"
