/*
 * Tests the marketplace messages page and the tab handling of the marketplace page against the
 * fixture's seeded conversations. loadPage() builds and shows the page and waits for its
 * conversation list; open() waits for a chosen thread. The tests cover the expired-session panel,
 * marking only the partner's messages read, reply subjects, blocked replies before a thread loads
 * or when blank, the one-pane layout of narrow windows, the unread badge, tab selection from the
 * route query and error notices for bad answers. Server requests are cleared at chosen points so
 * the counts cover only the step under test.
 */
#include "MarketplaceFixture.h"

#include "components/ui/Badge.h"
#include "components/ui/RecordListModel.h"
#include "pages/marketplace/MarketplaceMessagesPage.h"
#include "pages/marketplace/MarketplacePage.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QListView>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

using namespace kelvaro;
using kelvaro::test::MarketplaceFixture;

class TestMarketplaceMessages : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    std::unique_ptr<pages::MarketplaceMessagesPage> m_page;

    // The spy is made before load() so the conversationsLoaded signal is caught; exactly one is
    // expected.
    void loadPage() {
        m_page = std::make_unique<pages::MarketplaceMessagesPage>(m_fx->context());
        m_page->resize(1100, 700);
        m_page->show();
        QSignalSpy loaded(m_page.get(), &pages::MarketplaceMessagesPage::conversationsLoaded);
        m_page->load();
        QTRY_COMPARE(loaded.size(), 1);
    }

    // Finds the conversation whose partner.id equals the user id; an empty object when there is
    // none.
    QJsonObject conversationWith(const QString& userId) const {
        for (const QJsonObject& c : m_page->conversations()->records()) {
            if (c.value(QStringLiteral("partner"))
                    .toObject()
                    .value(QStringLiteral("id"))
                    .toString() == userId) {
                return c;
            }
        }
        return {};
    }

    // Messages are addressed by the vendor's userId, not by the vendor id used for orders.
    QString vendorUser(int index) const {
        return m_fx->server->vendors()[index].toObject().value(QStringLiteral("userId")).toString();
    }

    void open(const QString& partner) {
        QSignalSpy loaded(m_page.get(), &pages::MarketplaceMessagesPage::threadLoaded);
        m_page->openConversation(conversationWith(partner));
        QTRY_COMPARE(loaded.size(), 1);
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

    void expiredSessionShowsThePanel() {
        // With the local session cleared, loading shows the expired-session panel and sends no
        // request at all.
        m_fx->localAuth->clearMarketplaceSession();
        m_page = std::make_unique<pages::MarketplaceMessagesPage>(m_fx->context());
        m_page->show();
        m_page->load();
        QVERIFY(m_page->findChild<QWidget*>(QStringLiteral("sessionExpiredPanel"))->isVisible());
        QCOMPARE(m_fx->server->requests().size(), 0);
    }

    void openingMarksOnlyThePartnersUnreadMessages() {
        // The second vendor wrote two unread messages; the shop's own question is unread too.
        loadPage();
        // The tester checks the model's invariants while rows change during the test and reports
        // through QtTest.
        QAbstractItemModelTester tester(m_page->conversations(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString partner = vendorUser(1);
        QCOMPARE(conversationWith(partner).value(QStringLiteral("unreadCount")).toInt(), 2);
        m_fx->server->clearRequests();
        open(partner);
        // Two PATCH requests match the read route, one for each unread message written by the
        // partner.
        QTRY_COMPARE(m_fx->server->countRequests("PATCH", QStringLiteral("/api/messages/:id/read")),
                     2);
        for (const test::RecordedRequest& r : m_fx->server->requests()) {
            if (r.method == "PATCH") {
                // In "/api/messages/<id>/read" section 3 is the id, since section 0 is the empty
                // text before the first '/'.
                const QString id = r.path.section(QLatin1Char('/'), 3, 3);
                for (const QJsonValue& v : m_fx->server->messages()) {
                    if (v.toObject().value(QStringLiteral("id")).toString() == id) {
                        // Each message marked read was sent by the partner, so the shop's own
                        // unread question is left alone.
                        QCOMPARE(v.toObject().value(QStringLiteral("senderId")).toString(),
                                 partner);
                    }
                }
            }
        }
        QCOMPARE(conversationWith(partner).value(QStringLiteral("unreadCount")).toInt(), 0);
        // The thread holds three messages: the partner's two and the shop's question.
        QCOMPARE(m_page->thread()->rowCount(), 3);
    }

    void replySubjectLosesExactlyOneRe_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << QStringLiteral("Commande X") << QStringLiteral("Re: Commande X");
        // The rows show that the reply adds "Re: " only to a subject that does not already start
        // with it: "Re: Re: X" is sent unchanged, and an empty subject gives a bare "Re:".
        QTest::newRow("one Re") << QStringLiteral("Re: Commande X")
                                << QStringLiteral("Re: Commande X");
        QTest::newRow("two Re") << QStringLiteral("Re: Re: Commande X")
                                << QStringLiteral("Re: Re: Commande X");
        QTest::newRow("no subject") << QString() << QStringLiteral("Re:");
    }

    void replySubjectLosesExactlyOneRe() {
        QFETCH(QString, last);
        QFETCH(QString, sent);
        const QString partner = vendorUser(2);
        QJsonArray& all = m_fx->server->messages();
        // The subject of the last seeded message is overwritten in the server's array before the
        // page loads, and the reply to vendor 2 reads its subject from it.
        QJsonObject lastMessage = all.last().toObject();
        lastMessage.insert(QStringLiteral("subject"), last);
        all[all.size() - 1] = lastMessage;
        loadPage();
        open(partner);
        m_fx->server->clearRequests();
        auto* input = m_page->findChild<QLineEdit*>(QStringLiteral("replyInput"));
        QTest::keyClicks(input, QStringLiteral("Merci beaucoup"));
        QSignalSpy sentSpy(m_page.get(), &pages::MarketplaceMessagesPage::replySent);
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_COMPARE(sentSpy.size(), 1);
        const test::RecordedRequest post = m_fx->server->requests().first();
        QCOMPARE(post.method, QByteArray("POST"));
        QCOMPARE(post.json().toObject().value(QStringLiteral("subject")).toString(), sent);
        QCOMPARE(post.json().toObject().value(QStringLiteral("recipientId")).toString(), partner);
        // A reply carries no "type" field.
        QVERIFY(!post.json().toObject().contains(QStringLiteral("type")));
        QVERIFY(input->text().isEmpty());
        // The reloaded thread is not marked read again.
        QTRY_COMPARE(m_page->thread()->rowCount(), 3);
        QCOMPARE(m_fx->server->countRequests("PATCH", QStringLiteral("/api/messages/:id/read")), 0);
    }

    // Until the thread has loaded its subject is unknown: a reply waits rather than going out
    // as a bare "Re:".
    void noReplyBeforeTheThreadLoads() {
        loadPage();
        m_fx->server->injectFault("GET", QStringLiteral("/api/messages/conversation/:userId"),
                                  test::Fault::delay(400).times(1));
        QSignalSpy loaded(m_page.get(), &pages::MarketplaceMessagesPage::threadLoaded);
        m_page->openConversation(conversationWith(vendorUser(2)));
        auto* input = m_page->findChild<QLineEdit*>(QStringLiteral("replyInput"));
        auto* send = m_page->findChild<QToolButton*>(QStringLiteral("sendReplyButton"));
        QTest::keyClicks(input, QStringLiteral("Merci"));
        // Sending stays disabled while the thread is loading, and Return sends nothing either;
        // both work once it has loaded.
        QVERIFY(!send->isEnabled());
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(m_fx->server->countRequests("POST", QStringLiteral("/api/messages")), 0);
        QVERIFY(send->isEnabled());
    }

    void aBlankReplyIsNotSent() {
        loadPage();
        open(vendorUser(2));
        m_fx->server->clearRequests();
        auto* input = m_page->findChild<QLineEdit*>(QStringLiteral("replyInput"));
        QTest::keyClicks(input, QStringLiteral("   "));
        // Text of spaces only leaves the send button disabled, and Return sends no request.
        QVERIFY(!m_page->findChild<QToolButton*>(QStringLiteral("sendReplyButton"))->isEnabled());
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(m_fx->server->requests().size(), 0);
    }

    void narrowWindowsShowOnePane() {
        loadPage();
        // At 600 pixels wide only one pane shows: the list first, the thread once a conversation
        // opens, and the back button returns to the list.
        m_page->resize(600, 700);
        QVERIFY(m_page->findChild<QWidget*>(QStringLiteral("conversationPane"))->isVisible());
        QVERIFY(!m_page->findChild<QWidget*>(QStringLiteral("threadPane"))->isVisible());
        open(vendorUser(0));
        QVERIFY(!m_page->findChild<QWidget*>(QStringLiteral("conversationPane"))->isVisible());
        QTest::mouseClick(m_page->findChild<QToolButton*>(QStringLiteral("backToConversations")),
                          Qt::LeftButton);
        QVERIFY(m_page->findChild<QWidget*>(QStringLiteral("conversationPane"))->isVisible());
    }

    void unreadBadgeOfTheMessagesTab_data() {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("badge");
        QTest::newRow("9") << 9 << QStringLiteral("9");
        QTest::newRow("10") << 10 << QStringLiteral("9+");
    }

    void unreadBadgeOfTheMessagesTab() {
        QFETCH(int, unread);
        QFETCH(QString, badge);
        // Every seeded message is marked read through QJsonValueRef, which writes back into the
        // server's array, so only the added conversation counts as unread.
        for (QJsonValueRef v : m_fx->server->messages()) {
            QJsonObject m = v.toObject();
            m.insert(QStringLiteral("isRead"), true);
            v = m;
        }
        // Adds a conversation between the shop and vendor 3 that supplies the unread count this
        // row expects.
        m_fx->server->addConversation(m_fx->shopId(), vendorUser(3), 2 * unread, unread);
        pages::MarketplacePage page(m_fx->context());
        page.show();
        QTRY_COMPARE(page.unreadCount(), unread);
        QCOMPARE(page.findChild<ui::Badge*>(QStringLiteral("unreadBadge"))->text(), badge);
        // Opening the "Messages" tab loads the conversations.
        page.tabs()->setCurrentWidget(page.messages());
        // Switching to the Messages tab loads the conversation list once.
        QTRY_VERIFY(
            m_fx->server->countRequests("GET", QStringLiteral("/api/messages/conversations")) == 1);
    }

    // The address's tab query picks the tab (the dashboard links to the messages), and
    // choosing a tab writes it back.
    void routeQueryPicksTheTab_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("tab");
        QTest::newRow("none") << "" << 0;
        QTest::newRow("wishlist") << "tab=wishlist" << 1;
        QTest::newRow("orders") << "tab=orders" << 2;
        QTest::newRow("messages") << "tab=messages" << 3;
        QTest::newRow("unknown") << "tab=cart" << 0;
    }
    void routeQueryPicksTheTab() {
        QFETCH(QString, query);
        QFETCH(int, tab);
        pages::MarketplacePage page(m_fx->context());
        page.show();
        // Opening on tab=messages selects that tab, loads the list and writes the query back to
        // the router; the row's query is applied afterwards, and an empty or unknown tab falls
        // back to tab 0.
        page.setRouteQuery(QStringLiteral("tab=messages"));
        QCOMPARE(page.tabs()->currentWidget(), page.messages());
        QTRY_COMPARE(
            m_fx->server->countRequests("GET", QStringLiteral("/api/messages/conversations")), 1);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/marketplace?tab=messages"));
        page.setRouteQuery(query);
        QCOMPARE(page.tabs()->currentIndex(), tab);
        // Picking a tab writes its query to the router, and tab 0 leaves the bare address.
        page.tabs()->setCurrentIndex(2);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/marketplace?tab=orders"));
        page.tabs()->setCurrentIndex(0);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/marketplace"));
    }

    void badAnswersShowTheErrorText() {
        m_fx->messagesClient->setTimeout(800);
        // Each fault is tried alone, since the earlier ones are cleared first; the delay exceeds
        // the 800 ms timeout. Every case must give the same notice and an empty list.
        const QList<test::Fault> faults{test::Fault::withStatus(500), test::Fault::malformedBody(),
                                        test::Fault::withStatus(200, "<html></html>"),
                                        test::Fault::droppedConnection(), test::Fault::delay(3000)};
        for (const test::Fault& fault : faults) {
            m_fx->server->clearFaults();
            m_fx->server->injectFault("GET", QStringLiteral("/api/messages/conversations"), fault);
            QSignalSpy notices(&Notices::instance(), &Notices::posted);
            loadPage();
            QCOMPARE(test::noticeTexts(notices),
                     QStringList{QStringLiteral("Erreur lors du chargement des conversations")});
            // No placeholder row is left in the model after the error.
            QCOMPARE(m_page->conversations()->rowCount(), 0); // no placeholder left
        }
    }
};

QTEST_MAIN(TestMarketplaceMessages)
#include "tst_marketplacemessages.moc"
