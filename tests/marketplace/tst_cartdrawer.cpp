/*
 * Drives the cart drawer against the fixture's test server: lines kept across a restart, quantity
 * buttons, vendor details, order confirmation with one order per vendor, partial and total
 * failures, and leaving while an order is being sent. Each test gets a new signed-in fixture in
 * init(), fills the cart through CartStore, opens the drawer in a real window and clicks its named
 * buttons, then checks the cart, the recorded server requests and the notices caught by a
 * QSignalSpy. Asynchronous results are awaited with the QTRY macros or the drawer's isSending().
 */
#include "MarketplaceFixture.h"

#include "components/marketplace/CartDrawer.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/ui/LoadingSpinner.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

// Registers Fault with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using namespace kelvaro::marketplace;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;

class TestCartDrawer : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    // Owns the window; the drawer is a child widget destroyed with it, so m_drawer never owns it.
    std::unique_ptr<QWidget> m_window;
    CartDrawer* m_drawer = nullptr;

    // The owner is inside the window before the drawer is made;
    // leavingMidOrderCannotSendTheOrdersAgain covers the reverse order.
    void openDrawer() {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        auto* owner = new QWidget(m_window.get());
        (new QVBoxLayout(m_window.get()))->addWidget(owner);
        m_drawer = new CartDrawer(m_fx->context(), owner);
        m_window->show();
        m_drawer->open();
    }

    // Matches on the lineId property and skips hidden widgets, so a hidden row with the same id is
    // not picked; nullptr when no visible line matches.
    QWidget* lineOf(const QString& id) const {
        for (QWidget* line : m_drawer->findChildren<QWidget*>(QStringLiteral("cartLine"))) {
            if (line->property("lineId").toString() == id && line->isVisible()) {
                return line;
            }
        }
        return nullptr;
    }

    // Two lines of vendor 0 and one of vendor 1.
    void fillTwoVendors() {
        m_fx->cart->addItem(lineFromOffer(m_fx->offerOfVendor(0, 0)));
        m_fx->cart->addItem(lineFromOffer(m_fx->offerOfVendor(0, 1)));
        m_fx->cart->addItem(lineFromOffer(m_fx->offerOfVendor(1, 0)));
    }

    QString vendorId(int index) const {
        return m_fx->server->vendors()[index].toObject().value(QStringLiteral("id")).toString();
    }

    void confirm() {
        QTest::mouseClick(m_drawer->findChild<QPushButton*>(QStringLiteral("confirmOrderButton")),
                          Qt::LeftButton);
    }

private slots:
    // Test mode moves the standard locations to test folders so no real user data is read or
    // written.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A new fixture per test means carts, recorded requests and injected faults never carry over.
    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        // The window, and the drawer in it, goes first because the drawer holds pointers into the
        // fixture.
        m_window.reset();
        m_fx.reset();
    }

    void linesPersistAndKeepTheirRules() {
        const QJsonObject offer = m_fx->offerOfVendor(0);
        for (int i = 0; i < 3; ++i) {
            m_fx->cart->addItem(lineFromOffer(offer));
        }
        m_fx->wishlist->addItem(lineFromOffer(offer));
        m_fx->wishlist->addItem(lineFromOffer(offer));
        // Three adds of one offer merge into a single line of quantity 3, and two wish-list adds
        // keep one entry. Setting the quantity to 0 still leaves one line of quantity 1, as the
        // checks below show.
        m_fx->cart->updateQuantity(offer.value(QStringLiteral("id")).toString(), 0);
        // A restart reads both states back from the settings store.
        CartStore cart(*m_fx->settings);
        WishlistStore wishlist(*m_fx->settings);
        QCOMPARE(cart.lineCount(), 1);
        QCOMPARE(cart.items()[0].toObject().value(QStringLiteral("quantity")).toInt(), 1);
        QCOMPARE(wishlist.items().size(), 1);
        QVERIFY(!wishlist.items()[0].toObject().contains(QStringLiteral("quantity")));
        // The cart is stored under "repair-app-cart" as JSON with a version and a state holding
        // the items.
        const QJsonObject stored =
            QJsonDocument::fromJson(m_fx->settings->value(QStringLiteral("repair-app-cart"))
                                        .value_or(QString())
                                        .toUtf8())
                .object();
        // The default of -1 makes a missing version fail instead of reading as 0.
        QCOMPARE(stored.value(QStringLiteral("version")).toInt(-1), 0);
        QVERIFY(stored.value(QStringLiteral("state")).toObject().contains(QStringLiteral("items")));
    }

    void sameOfferThreeTimesAndTheMinusAtOne() {
        const QJsonObject offer = m_fx->offerOfVendor(0);
        const QString id = offer.value(QStringLiteral("id")).toString();
        for (int i = 0; i < 3; ++i) {
            m_fx->cart->addItem(lineFromOffer(offer));
        }
        openDrawer();
        QCOMPARE(lineOf(id)->findChild<QLabel*>(QStringLiteral("quantityLabel"))->text(),
                 QStringLiteral("3"));
        // Three clicks on minus from 3 go 3→2→1→1: at 1 the line stays. The line is looked up
        // again after each click because processEvents lets the drawer rebuild its rows.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(lineOf(id)->findChild<QToolButton*>(QStringLiteral("decreaseButton")),
                              Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QCOMPARE(m_fx->cart->lineCount(), 1);
        QCOMPARE(m_fx->cart->items()[0].toObject().value(QStringLiteral("quantity")).toInt(), 1);
        // Only the remove button takes the line out; the empty label may appear after a deferred
        // rebuild, hence QTRY_VERIFY.
        QTest::mouseClick(lineOf(id)->findChild<QToolButton*>(QStringLiteral("removeLineButton")),
                          Qt::LeftButton);
        QCOMPARE(m_fx->cart->lineCount(), 0);
        QTRY_VERIFY(m_drawer->findChild<QLabel*>(QStringLiteral("cartEmpty")));
    }

    void vendorRatingsOfZeroAndNone_data() {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("details");
        // Rows pick demo vendors by index: a rating of 0 prints as "0.0", no rating as "N/A", and
        // a missing city as "Ville inconnue"; ratings keep one decimal.
        QTest::newRow("rated 0") << 5 << QStringLiteral("0.0 · Gabès");
        QTest::newRow("not rated, no city") << 6 << QStringLiteral("N/A · Ville inconnue");
        QTest::newRow("rated") << 0 << QStringLiteral("4.7 · Tunis");
    }

    void vendorRatingsOfZeroAndNone() {
        QFETCH(int, vendor);
        QFETCH(QString, details);
        m_fx->cart->addItem(lineFromOffer(m_fx->offerOfVendor(vendor)));
        openDrawer();
        QCOMPARE(m_drawer->findChild<QLabel*>(QStringLiteral("cartGroupDetails"))->text(), details);
    }

    // Made while its screen had no window yet, the drawer still covers the whole window once
    // open; and leaving mid-order (the screen goes) still takes the created orders out of the
    // cart, so no later confirmation sends them again.
    void leavingMidOrderCannotSendTheOrdersAgain() {
        fillTwoVendors();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        // The owner has no parent when the drawer is built and joins the window only afterwards,
        // yet open() must still put the drawer on the top-level window covering its whole rect.
        auto* owner = new QWidget;
        m_drawer = new CartDrawer(m_fx->context(), owner);
        (new QVBoxLayout(m_window.get()))->addWidget(owner);
        m_window->show();
        m_drawer->open();
        QCOMPARE(m_drawer->parentWidget(), m_window.get());
        QCOMPARE(m_drawer->geometry(), m_window->rect());

        confirm();
        // QPointer becomes null once the drawer is destroyed, and m_drawer is cleared so nothing
        // else touches the freed widget.
        QPointer<CartDrawer> drawer = m_drawer;
        m_drawer = nullptr;
        // Deleting the owner mid-send takes the drawer with it; the created orders must still
        // leave the cart, and the count of two POSTs shows none was sent again.
        delete owner;
        QTRY_VERIFY(!drawer);
        QTRY_COMPARE(m_fx->cart->lineCount(), 0);
        QCOMPARE(m_fx->server->countRequests("POST", QStringLiteral("/api/orders")), 2);
    }

    void twoVendorsGiveTwoOrders() {
        fillTwoVendors();
        openDrawer();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        confirm();
        // isSending() turning false marks the end of both order requests.
        QTRY_VERIFY(!m_drawer->isSending());
        QCOMPARE(m_fx->server->countRequests("POST", QStringLiteral("/api/orders")), 2);
        const QJsonObject first = m_fx->server->requests()[0].json().toObject();
        QCOMPARE(first.value(QStringLiteral("vendorId")).toString(), vendorId(0));
        QCOMPARE(first.value(QStringLiteral("items")).toArray().size(), 2);
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("2 commandes envoyées avec succès !")});
        QCOMPARE(m_fx->cart->lineCount(), 0);
        // Full success closes the drawer; partialFailureLeavesOnlyTheFailedVendorsLines shows it
        // stays open when a vendor fails.
        QVERIFY(!m_drawer->isOpen());
    }

    void oneOrderNamesItsNumberWithOneHash() {
        m_fx->cart->addItem(lineFromOffer(m_fx->offerOfVendor(2)));
        openDrawer();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        confirm();
        QTRY_COMPARE(notices.size(), 1);
        const QString id =
            m_fx->server->orders()[0].toObject().value(QStringLiteral("id")).toString();
        QCOMPARE(test::noticeTexts(notices).first(),
                 QStringLiteral("Commande #%1 envoyée avec succès !").arg(id.right(6).toUpper()));
    }

    void partialFailureLeavesOnlyTheFailedVendorsLines() {
        fillTwoVendors();
        // Vendor 1's orders are answered 422 with that text, which the notice shows next to the
        // vendor's name while the vendor that succeeded shows its order number.
        m_fx->server->refuseOrdersFor(vendorId(1), 422, QStringLiteral("Stock insuffisant"));
        openDrawer();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        confirm();
        QTRY_VERIFY(!m_drawer->isSending());
        // Vendor 0's two lines leave the cart; vendor 1's single line stays for another try.
        QCOMPARE(m_fx->cart->lineCount(), 1);
        QCOMPARE(m_fx->cart->items()[0]
                     .toObject()
                     .value(QStringLiteral("vendor"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toString(),
                 vendorId(1));
        QVERIFY(m_drawer->isOpen());
        const QString text = test::noticeTexts(notices).value(0);
        QVERIFY2(text.contains(QStringLiteral("TechParts Tunis (Commande #")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Sfax Mobile Pièces (Stock insuffisant)")),
                 qPrintable(text));
        // Confirming again sends only the order that failed.
        m_fx->server->clearRequests();
        // Status 0 with no text lifts the refusal before confirming again.
        m_fx->server->refuseOrdersFor(vendorId(1), 0, {});
        confirm();
        QTRY_VERIFY(!m_drawer->isSending());
        QCOMPARE(m_fx->server->countRequests("POST", QStringLiteral("/api/orders")), 1);
    }

    void badAnswersKeepTheCart_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("notice");
        // A server message is shown as given, markup included; an empty body, an HTML page,
        // malformed JSON, a dropped connection and a timeout all fall back to the generic text.
        QTest::newRow("500 with message")
            << Fault::withStatus(500, R"({"message":"<b>Service</b> indisponible"})")
            << QStringLiteral("<b>Service</b> indisponible");
        QTest::newRow("500 without body")
            << Fault::withStatus(500)
            << QStringLiteral("Erreur lors de la création de la commande");
        QTest::newRow("html") << Fault::withStatus(502, "<html>Bad gateway</html>")
                              << QStringLiteral("Erreur lors de la création de la commande");
        QTest::newRow("malformed json")
            << Fault::malformedBody()
            << QStringLiteral("Erreur lors de la création de la commande");
        QTest::newRow("dropped") << Fault::droppedConnection()
                                 << QStringLiteral("Erreur lors de la création de la commande");
        // The 3000 ms delay is longer than the 800 ms client timeout set in the test, so this row
        // ends by timeout; the 5000 ms wait below leaves room for it.
        QTest::newRow("timeout") << Fault::delay(3000)
                                 << QStringLiteral("Erreur lors de la création de la commande");
    }

    void badAnswersKeepTheCart() {
        QFETCH(Fault, fault);
        QFETCH(QString, notice);
        m_fx->client->setTimeout(800);
        fillTwoVendors();
        // Snapshot of the lines, compared afterwards to show that a failed confirmation removes
        // nothing.
        const QJsonArray before = m_fx->cart->items();
        m_fx->server->injectFault("POST", QStringLiteral("/api/orders"), fault);
        openDrawer();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!m_drawer->isSending(), 5000);
        QCOMPARE(m_fx->cart->items(), before);
        QCOMPARE(test::noticeTexts(notices), QStringList{notice});
        // After a failure the confirm button is usable again and its spinner is hidden.
        QVERIFY(
            m_drawer->findChild<QPushButton*>(QStringLiteral("confirmOrderButton"))->isEnabled());
        QVERIFY(!m_drawer->findChild<ui::LoadingSpinner*>(QStringLiteral("confirmSpinner"))
                     ->isVisible());
    }
};

QTEST_MAIN(TestCartDrawer)
#include "tst_cartdrawer.moc"
