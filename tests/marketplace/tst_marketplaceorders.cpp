/*
 * Drives MarketplaceOrdersPage against the fixture's test server and checks the expired-session
 * panel, the late-order rule, card and status texts, the message and reminder dialog, and how
 * failed or refused order fetches are shown. Each test gets a fresh signed-in MarketplaceFixture
 * from init(). It may seed one order with addOrder, then builds the page with loadPage, which
 * waits for loading to end. Widgets are found by object name, and cards also by their orderId
 * property. cleanup() destroys the page before the fixture, so the page never outlives the context
 * it was built from.
 */
#include "MarketplaceFixture.h"

#include "components/marketplace/MessageModal.h"
#include "components/ui/Badge.h"
#include "pages/marketplace/MarketplaceOrdersPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

// Registers Fault as a metatype so the data-driven test below can carry it in a QTest column and
// read it back with QFETCH.
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using namespace kelvaro::marketplace;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;

class TestMarketplaceOrders : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    // Recreated by each loadPage call and reset first in cleanup, before the fixture it depends
    // on.
    std::unique_ptr<pages::MarketplaceOrdersPage> m_page;

    // Builds a new page from the fixture context and shows it, because isVisible checks in the
    // tests only hold for shown widgets. It then starts load() and polls until isLoading is false,
    // so notices and recorded requests are complete when the caller inspects them.
    void loadPage() {
        m_page = std::make_unique<pages::MarketplaceOrdersPage>(m_fx->context());
        m_page->resize(1000, 800);
        m_page->show();
        m_page->load();
        QTRY_VERIFY(!m_page->isLoading());
    }

    // Returns the first visible child named orderCard whose orderId property equals orderId, or
    // nullptr. Hidden cards are skipped, so a card that exists but is not shown does not count as
    // found.
    QWidget* cardOf(const QString& orderId) const {
        for (QWidget* card : m_page->findChildren<QWidget*>(QStringLiteral("orderCard"))) {
            if (card->property("orderId").toString() == orderId && card->isVisible()) {
                return card;
            }
        }
        return nullptr;
    }

    // A purchase of the shop created `age` ago, with one item whose part is gone.
    QString addOrder(qint64 ageSeconds, const QString& status = QStringLiteral("DELIVERED")) {
        // The id is fixed, so each test adds at most one order. The tests expect it to appear as
        // #A1B2C3 on the card and in the dialog.
        const QString id = QStringLiteral("ord-test-a1b2c3");
        // Prepended so it comes before the server's demo orders. buyerId is the shop, which makes
        // it the shop's purchase, and the vendor is the server's first vendor. createdAt is the
        // fixture clock minus ageSeconds, so lateness is measured against that clock. totalAmount
        // 30 matches 2 × 15, and the part id "gone" has no product behind it.
        m_fx->server->orders().prepend(QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("buyerId"), m_fx->shopId()},
            {QStringLiteral("vendorId"),
             m_fx->server->vendors()[0].toObject().value(QStringLiteral("id"))},
            {QStringLiteral("status"), status},
            {QStringLiteral("createdAt"),
             m_fx->now.addSecs(-ageSeconds).toString(Qt::ISODateWithMs)},
            {QStringLiteral("totalAmount"), 30},
            {QStringLiteral("items"),
             QJsonArray{QJsonObject{{QStringLiteral("quantity"), 2},
                                    {QStringLiteral("price"), 15},
                                    {QStringLiteral("vendorPartId"), QStringLiteral("gone")}}}}});
        return id;
    }

private slots:
    // Test mode redirects QStandardPaths to test locations, so settings or caches written by the
    // page stay out of the user's real directories.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A new fixture per test means server orders, recorded requests and auth state never carry
    // over between tests.
    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        m_page.reset();
        m_fx.reset();
    }

    // Two ways to be expired: no marketplace token at all, or a token held through 30 idle
    // minutes.
    void expiredSessionShowsThePanelAndAsksNothing_data() {
        QTest::addColumn<bool>("token");
        QTest::addColumn<qint64>("idleMinutes");
        QTest::newRow("no token") << false << qint64(0);
        QTest::newRow("idle 30 minutes") << true << qint64(30);
    }

    void expiredSessionShowsThePanelAndAsksNothing() {
        QFETCH(bool, token);
        QFETCH(qint64, idleMinutes);
        if (!token) {
            m_fx->auth->setMarketplaceToken(std::nullopt);
        }
        // Moves the fixture clock forward. 30 minutes is 30 × 60 × 1000 = 1,800,000 ms, and the
        // no-token row adds 0.
        m_fx->nowMs += idleMinutes * 60 * 1000;
        loadPage();
        QWidget* panel = m_page->findChild<QWidget*>(QStringLiteral("sessionExpiredPanel"));
        QVERIFY(panel->isVisible());
        QVERIFY(panel->findChild<QPushButton*>(QStringLiteral("reloadButton")));
        // The panel must appear without the page even asking the server for orders.
        QCOMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/orders")), 0);
    }

    // Late once eight days old, while the order is still open.
    void lateRule_data() {
        // Ages are in seconds. The first row is (7 × 24 + 23) × 3600 = 687,600 s, which is just
        // under eightDays = 691,200 s. Only PENDING and SHIPPED count as open, so DELIVERED and
        // CANCELLED are never late.
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("late");
        const qint64 eightDays = 8 * 24 * 3600;
        QTest::newRow("7 days 23 hours") << qint64((7 * 24 + 23) * 3600) << "SHIPPED" << false;
        QTest::newRow("8 days, shipped") << eightDays << "SHIPPED" << true;
        QTest::newRow("8 days, pending") << eightDays << "PENDING" << true;
        QTest::newRow("8 days, delivered") << eightDays << "DELIVERED" << false;
        QTest::newRow("8 days, cancelled") << eightDays << "CANCELLED" << false;
    }

    void lateRule() {
        QFETCH(qint64, age);
        QFETCH(QString, status);
        QFETCH(bool, late);
        const QString id = addOrder(age, status);
        loadPage();
        QWidget* card = cardOf(id);
        QVERIFY(card);
        // The late property, the late badge and the reminder button must all agree with the
        // expected flag: all present when late and none otherwise.
        QCOMPARE(card->property("late").toBool(), late);
        QCOMPARE(card->findChild<ui::Badge*>(QStringLiteral("lateBadge")) != nullptr, late);
        QCOMPARE(card->findChild<QPushButton*>(QStringLiteral("reminderButton")) != nullptr, late);
        if (late) {
            // The badge shows the age in whole days, here 8.
            QCOMPARE(card->findChild<ui::Badge*>(QStringLiteral("lateBadge"))->text(),
                     QStringLiteral("Retard (8j)"));
        }
    }

    void cardNamesTheOrderAndItsItems() {
        // One hour old, so not late. The item shows the unknown-product text because its
        // vendorPartId matches no part.
        const QString id = addOrder(3600, QStringLiteral("SHIPPED"));
        loadPage();
        QWidget* card = cardOf(id);
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("orderTitle"))->text(),
                 QStringLiteral("Commande #A1B2C3"));
        QCOMPARE(card->findChild<ui::Badge*>(QStringLiteral("statusBadge"))->text(),
                 QStringLiteral("Expédié"));
        QCOMPARE(card->findChild<QLabel*>(QStringLiteral("orderItemName"))->text(),
                 QStringLiteral("Produit inconnu"));
        // Every status of the demo data has its label; an unknown one comes as it is.
        QStringList statuses;
        // Collects the status badges of every card on the page, including the server's demo
        // orders, not only the one added above.
        for (ui::Badge* badge : m_page->findChildren<ui::Badge*>(QStringLiteral("statusBadge"))) {
            statuses << badge->text();
        }
        for (const char* label :
             {"En attente", "Confirmé", "Expédié", "Livré", "Annulé", "RETURNED"}) {
            QVERIFY2(statuses.contains(QString::fromUtf8(label)), label);
        }
    }

    void messageAndReminderCarryOneHash() {
        // Nine days old and SHIPPED, so the card is late and has a reminder button.
        const QString id = addOrder(9 * 24 * 3600, QStringLiteral("SHIPPED"));
        loadPage();
        QWidget* card = cardOf(id);
        QTest::mouseClick(card->findChild<QToolButton*>(QStringLiteral("messageVendorButton")),
                          Qt::LeftButton);
        MessageModal* modal = m_page->messageModal();
        QVERIFY(modal->isOpen());
        QCOMPARE(modal->findChild<QLineEdit*>(QStringLiteral("subjectInput"))->text(),
                 QStringLiteral("Commande #A1B2C3 - Demande d'information"));
        QCOMPARE(modal->findChild<ui::Badge*>(QStringLiteral("orderBadge"))->text(),
                 QStringLiteral("Commande #A1B2C3"));
        QCOMPARE(modal->draft().type, QStringLiteral("ORDER_INQUIRY"));
        // The reminder below reuses the same modal instance, so it must refill the subject and
        // body rather than keep the inquiry draft.
        modal->close();
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("reminderButton")),
                          Qt::LeftButton);
        QCOMPARE(modal->findChild<QLineEdit*>(QStringLiteral("subjectInput"))->text(),
                 QStringLiteral("Relance Commande #A1B2C3"));
        const QString body =
            modal->findChild<QPlainTextEdit*>(QStringLiteral("bodyInput"))->toPlainText();
        QVERIFY(body.startsWith(QStringLiteral("Bonjour,\n\nJe souhaiterais avoir des nouvelles "
                                               "concernant ma commande #A1B2C3 passée le ")));
        QVERIFY(body.endsWith(QStringLiteral(".\n\nMerci")));
        // The spy starts only now, so only notices caused by sending are counted.
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("sendButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!modal->isOpen());
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("Message envoyé avec succès")});
        // The request body must carry the reminder type, the order id, and the vendor's userId as
        // recipient rather than the vendor's own id.
        const QJsonObject sent =
            m_fx->lastRequestTo("POST", QStringLiteral("/api/messages")).json().toObject();
        QCOMPARE(sent.value(QStringLiteral("type")).toString(),
                 QStringLiteral("DELIVERY_REMINDER"));
        QCOMPARE(sent.value(QStringLiteral("orderId")).toString(), id);
        QCOMPARE(sent.value(QStringLiteral("recipientId")).toString(),
                 m_fx->server->vendors()[0].toObject().value(QStringLiteral("userId")).toString());
    }

    void messageDialogKeepsTheTextOnFailureAndBlanksDisableSending() {
        loadPage();
        MessageModal* modal = m_page->messageModal();
        // A draft with a whitespace-only field and a body of "Bonjour". Send stays disabled until
        // the subject input holds real text.
        modal->openWith({QStringLiteral("usr-x"),
                         QStringLiteral("X"),
                         {},
                         {},
                         QStringLiteral("   "),
                         QStringLiteral("Bonjour"),
                         {}});
        auto* send = modal->findChild<QPushButton*>(QStringLiteral("sendButton"));
        QVERIFY(!send->isEnabled());
        modal->findChild<QLineEdit*>(QStringLiteral("subjectInput"))
            ->setText(QStringLiteral("Objet"));
        QVERIFY(send->isEnabled());
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(send, Qt::LeftButton); // unknown recipient: the server refuses
        // Waits for the send to finish. A failure must leave the dialog open with the typed body
        // intact, so the user can retry.
        QTRY_VERIFY(!modal->isSending());
        QVERIFY(modal->isOpen());
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("Erreur lors de l'envoi du message")});
        QCOMPARE(modal->findChild<QPlainTextEdit*>(QStringLiteral("bodyInput"))->toPlainText(),
                 QStringLiteral("Bonjour"));
    }

    void badAnswersShowTheErrorText_data() {
        QTest::addColumn<Fault>("fault");
        // Five failures: a server error status, an HTML page with status 200, a body that is not
        // valid JSON, a dropped connection, and a 3000 ms delay.
        QTest::newRow("500") << Fault::withStatus(500, R"({"message":"x"})");
        QTest::newRow("html") << Fault::withStatus(200, "<html></html>");
        QTest::newRow("malformed json") << Fault::malformedBody();
        QTest::newRow("dropped") << Fault::droppedConnection();
        QTest::newRow("timeout") << Fault::delay(3000);
    }

    void badAnswersShowTheErrorText() {
        QFETCH(Fault, fault);
        // 800 ms is well under the 3000 ms delay row, so that row ends as a client timeout rather
        // than a late success.
        m_fx->client->setTimeout(800);
        m_fx->server->injectFault("GET", QStringLiteral("/api/orders"), fault);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        loadPage();
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("Erreur lors de la récupération des commandes")});
        // Passes if no placeholder exists or if the first one found is hidden. Only findChild's
        // first match is checked for visibility.
        QVERIFY(m_page->findChildren<QWidget*>(QStringLiteral("orderPlaceholder")).isEmpty() ||
                !m_page->findChild<QWidget*>(QStringLiteral("orderPlaceholder"))->isVisible());
    }

    void unauthorizedIsSilentAndEndsTheSession() {
        // Every token is refused, so the order fetch is answered as unauthorized.
        m_fx->server->revokeAllTokens();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        loadPage();
        // No error notice is posted. Instead, the stored marketplace token is cleared and the
        // expired-session panel is shown.
        QCOMPARE(notices.size(), 0);
        QVERIFY(!m_fx->auth->state().marketplaceToken);
        QVERIFY(m_page->findChild<QWidget*>(QStringLiteral("sessionExpiredPanel"))->isVisible());
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestMarketplaceOrders)
#include "tst_marketplaceorders.moc"
