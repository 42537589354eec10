/*
 * Tests MarketplaceSearch placed in a plain window, together with the fixture's API client and
 * test server. The tests cover the sign-in prompt, how filters become query parameters,
 * locale-aware price input, debouncing and paging, dropping stale answers, the result model,
 * comparison, cart and wishlist buttons on the cards, selection mode, the detail dialog, and
 * failed searches. Searches are counted as GET /api/search requests recorded by the server. Tests
 * usually wait for the first search to finish, clear the recorded requests, then act and count
 * again. Card parts are clicked at coordinates computed by the widget's own delegate, so clicks
 * hit the same regions the delegate draws.
 */
#include "MarketplaceFixture.h"

#include "../api/ApiTestSupport.h"
#include "components/marketplace/CartDrawer.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/marketplace/ProductDetailModal.h"
#include "components/ui/Badge.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

// Both types travel through QTest data columns, so they must be registered metatypes.
Q_DECLARE_METATYPE(kelvaro::marketplace::SearchFilters)
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using namespace kelvaro::marketplace;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;
using QueryPairs = QList<std::pair<QString, QString>>;

class TestMarketplaceSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    // Owns the search widget through Qt parenting. m_search is a non-owning pointer that dies with
    // the window when cleanup resets it.
    std::unique_ptr<QWidget> m_window;
    MarketplaceSearch* m_search = nullptr;

    // Every call replaces the previous window. The search is added to a layout in a shown 1200×800
    // window, so its result view gets real geometry for visualRect and click positions.
    MarketplaceSearch* makeSearch(MarketplaceSearch::Options options = {}) {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 800);
        auto* layout = new QVBoxLayout(m_window.get());
        m_search = new MarketplaceSearch(m_fx->context(), options, m_window.get());
        layout->addWidget(m_search);
        m_window->show();
        return m_search;
    }

    // Counts GET /api/search requests since the server's last clearRequests.
    int searches() const {
        return m_fx->server->countRequests("GET", QStringLiteral("/api/search"));
    }

    // Waits first for loading to end, then for a non-empty result list, so tests can index
    // results()[0] and later rows.
    void waitForResults() {
        QTRY_VERIFY(!m_search->isLoading());
        QTRY_VERIFY(!m_search->results().isEmpty());
    }

    // Clicks a part of the card in `row` of the result grid.
    void clickCard(int row, OfferCardDelegate::Part part) {
        QListView* view = m_search->resultView();
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        const QRect target = m_search->delegate()->partRect(cell, part, view->layoutDirection());
        QVERIFY(target.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, target.center());
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        m_window.reset();
        m_fx.reset();
    }

    void withoutTokenShowsThePromptAndFetchesNothing() {
        // With the token removed before construction, the widget must show the sign-in prompt in
        // its stack instead of results.
        m_fx->auth->setMarketplaceToken(std::nullopt);
        makeSearch();
        auto* stack = m_search->findChild<QStackedWidget*>();
        QVERIFY(stack->currentWidget()->findChild<QWidget*>(QStringLiteral("signInPrompt")));
        QTest::mouseClick(
            m_search->findChild<QPushButton*>(QStringLiteral("configureAccessButton")),
            Qt::LeftButton);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/settings?tab=profile"));
        QTest::qWait(MarketplaceSearch::DebounceMs + 100); // a debounced search would be sent now
        QCOMPARE(searches(), 0);
        // Signing in brings the panel and its first search.
        m_fx->signIn();
        // Signing in replaces the prompt and sends exactly one search, without any other user
        // action.
        QTRY_COMPARE(searches(), 1);
    }

    void queryCarriesEveryFilter_data() {
        QTest::addColumn<SearchFilters>("filters");
        QTest::addColumn<QueryPairs>("expected");
        QTest::addColumn<QStringList>("absent");
        using Q = QList<std::pair<QString, QString>>;
        // With default filters, the query holds an empty q, page 1, page size 12 and a
        // price-ascending sort. Optional filters that are unset are left out entirely, not sent
        // empty.
        QTest::newRow("defaults") << SearchFilters{}
                                  << Q{{"q", ""},
                                       {"page", "1"},
                                       {"pageSize", "12"},
                                       {"sortBy", "price"},
                                       {"sortOrder", "asc"}}
                                  << QStringList{"category", "quality", "minPrice",
                                                 "maxPrice", "inStock", "brandId"};
        // The sort value "createdAt-desc" is expected split at the dash into sortBy=createdAt and
        // sortOrder=desc. inStock true goes as the text "true". brandId is never set, so it stays
        // absent.
        SearchFilters all;
        all.text = QStringLiteral("écran 13");
        all.category = QStringLiteral("SCREEN");
        all.quality = QStringLiteral("OEM");
        all.minPrice = QStringLiteral("10");
        all.maxPrice = QStringLiteral("500");
        all.inStock = true;
        all.sort = QStringLiteral("createdAt-desc");
        QTest::newRow("every filter")
            << all << Q{{"q", "écran 13"},       {"category", "SCREEN"}, {"quality", "OEM"},
                        {"minPrice", "10"},      {"maxPrice", "500"},    {"inStock", "true"},
                        {"sortBy", "createdAt"}, {"sortOrder", "desc"}}
            << QStringList{"brandId"};
    }

    void queryCarriesEveryFilter() {
        QFETCH(SearchFilters, filters);
        QFETCH(QueryPairs, expected);
        QFETCH(QStringList, absent);
        makeSearch();
        // The first search is awaited and its request cleared, so the single search counted next
        // comes from setFilters alone.
        QTRY_COMPARE(searches(), 1);
        QTRY_VERIFY(!m_search->isLoading());
        m_fx->server->clearRequests();
        m_search->setFilters(filters);
        QTRY_COMPARE(searches(), 1);
        const test::RecordedRequest request =
            m_fx->lastRequestTo("GET", QStringLiteral("/api/search"));
        // q must be present even when the text is empty.
        QVERIFY(request.hasQueryKey(QStringLiteral("q")));
        for (const auto& [key, value] : expected) {
            QCOMPARE(request.queryValue(key), value);
        }
        for (const QString& key : absent) {
            QVERIFY2(!request.hasQueryKey(key), qPrintable(key));
        }
    }

    // Typed prices go as plain decimals whatever the language, and the server takes them; one
    // that cannot be read is shown as refused and searched for neither as typed nor as 0.
    void typedPricesTravelAsPlainDecimals() {
        // With French selected, "12,5" uses a decimal comma, and the query must still carry
        // "12.5".
        m_fx->i18n->setLanguage(QStringLiteral("fr"));
        makeSearch();
        QTRY_COMPARE(searches(), 1);
        QTRY_VERIFY(!m_search->isLoading());
        m_fx->server->clearRequests();
        auto* minPrice = m_search->findChild<QLineEdit*>(QStringLiteral("minPrice"));
        auto* maxPrice = m_search->findChild<QLineEdit*>(QStringLiteral("maxPrice"));
        auto* error = m_search->findChild<QLabel*>(QStringLiteral("priceFilterError"));
        QSignalSpy shown(m_search, &MarketplaceSearch::resultsShown);
        QTest::keyClicks(minPrice, QStringLiteral("12,5"));
        // Typed as a keyboard would: keyClicks sends Latin-1 only.
        for (const QChar c : QStringLiteral("١ ٠٠٠")) {
            // Keys are sent one character at a time with the character as event text. The expected
            // maxPrice of "1000" shows that the non-Latin digits are read and the space between
            // them ignored.
            QTest::sendKeyEvent(QTest::Click, maxPrice, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
        QTRY_COMPARE(searches(), 1);
        const test::RecordedRequest request =
            m_fx->lastRequestTo("GET", QStringLiteral("/api/search"));
        QCOMPARE(request.queryValue(QStringLiteral("minPrice")), QStringLiteral("12.5"));
        QCOMPARE(request.queryValue(QStringLiteral("maxPrice")), QStringLiteral("1000"));
        QTRY_COMPARE(shown.size(), 1); // the server took them
        QVERIFY(error->isHidden());

        m_fx->server->clearRequests();
        minPrice->clear();
        // An exponent form is not accepted as a plain number. The error label shows instead, and
        // the debounce window passes with no search sent.
        QTest::keyClicks(minPrice, QStringLiteral("12e3"));
        QTRY_VERIFY(!error->isHidden());
        QCOMPARE(error->text(), QStringLiteral("Prix Min : saisissez un nombre"));
        QTest::qWait(MarketplaceSearch::DebounceMs + 100); // a search would be sent now
        QCOMPARE(searches(), 0);
    }

    // The test server refuses a price that is not a plain decimal, as the real one does.
    void serverRefusesALocalisedPrice() {
        // Calls the API client directly, bypassing the widget's price parsing, to show that the
        // test server answers 400 to a comma decimal.
        const auto out =
            test::await(m_fx->api->search({{QStringLiteral("q"), QString()},
                                           {QStringLiteral("minPrice"), QStringLiteral("12,5")}}));
        QVERIFY(!out.ok());
        QCOMPARE(out.error->status(), 400);
    }

    void aListValueRepeatsItsKey() {
        // A QStringList value must become one quality parameter per element, in list order.
        const auto out = test::await(
            m_fx->api->search({{QStringLiteral("q"), QString()},
                               {QStringLiteral("quality"),
                                QStringList{QStringLiteral("OEM"), QStringLiteral("PREMIUM")}}}));
        QVERIFY(out.ok());
        QCOMPARE(m_fx->lastRequestTo("GET", QStringLiteral("/api/search"))
                     .queryValues(QStringLiteral("quality")),
                 (QStringList{QStringLiteral("OEM"), QStringLiteral("PREMIUM")}));
    }

    void typingQuicklySendsOneSearchAndAFilterGoesBackToPageOne() {
        makeSearch();
        waitForResults();
        // Moves to page 4 first, so the test can show that a text change resets paging. The
        // assertion requires more than four pages.
        QVERIFY(m_search->pageCount() > 4);
        m_search->fetchPage(4);
        QTRY_COMPARE(m_search->currentPage(), 4);
        m_fx->server->clearRequests();
        auto* text = m_search->findChild<ui::SearchInput*>(QStringLiteral("searchText"));
        // Five quick keystrokes within the debounce window must produce exactly one search,
        // carrying the full text and page 1.
        QTest::keyClicks(text, QStringLiteral("ecran"));
        QTRY_COMPARE(searches(), 1);
        const test::RecordedRequest request =
            m_fx->lastRequestTo("GET", QStringLiteral("/api/search"));
        QCOMPARE(request.queryValue(QStringLiteral("q")), QStringLiteral("ecran"));
        QCOMPARE(request.queryValue(QStringLiteral("page")), QStringLiteral("1"));
    }

    void aLateAnswerToAnOlderSearchIsDropped() {
        makeSearch();
        waitForResults();
        // The next search answers slowly; the one after it answers at once.
        m_fx->server->injectFault("GET", QStringLiteral("/api/search"), Fault::delay(600).times(1));
        SearchFilters slow;
        slow.text = QStringLiteral("Batterie");
        m_search->setFilters(slow);
        m_search->fetchPage(1);
        SearchFilters fast;
        fast.text = QStringLiteral("iPhone 11");
        m_search->setFilters(fast);
        m_search->fetchPage(1);
        // The spy starts after both requests are sent but before either is answered, so it sees
        // every resultsShown from here on.
        QSignalSpy shown(m_search, &MarketplaceSearch::resultsShown);
        QTRY_COMPARE(shown.size(), 1);
        // Three searches in total: the initial one, the slow "Batterie" one and the fast "iPhone
        // 11" one.
        QTRY_COMPARE(searches(), 3);
        // 800 ms is more than the 600 ms delay, so the slow answer has arrived by now. It must not
        // emit resultsShown or replace the results.
        QTest::qWait(800); // the slow answer arrives and must change nothing
        QCOMPARE(shown.size(), 1);
        for (const QJsonObject& offer : m_search->results()) {
            QVERIFY2(partName(offer).contains(QStringLiteral("iPhone 11")),
                     qPrintable(partName(offer)));
        }
    }

    void resultsModelIsSound() {
        makeSearch();
        waitForResults();
        // QAbstractItemModelTester checks the model's consistency and reports through QtTest for
        // as long as it exists.
        QAbstractItemModelTester tester(m_search->resultView()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 12 rows matches the default page size of 12.
        QCOMPARE(m_search->resultView()->model()->rowCount(), 12);
        auto* count = m_search->findChild<QLabel*>(QStringLiteral("resultCount"));
        QVERIFY(count->text().startsWith(QStringLiteral("Affichage de 12 offres sur ")));
    }

    void comparisonKeepsTheLastThree() {
        makeSearch();
        waitForResults();
        // Four compare clicks with room for three: row 0, added first, is dropped.
        for (int row = 0; row < 4; ++row) {
            clickCard(row, OfferCardDelegate::Part::Compare);
        }
        const auto id = [&](int row) {
            return m_search->results()[row].value(QStringLiteral("id")).toString();
        };
        QCOMPARE(m_search->compared(), (QStringList{id(1), id(2), id(3)}));
        auto* button = m_search->findChild<QPushButton*>(QStringLiteral("compareButton"));
        QCOMPARE(button->text(), QStringLiteral("Comparer 3 articles"));
        // Row 2 is already compared, so this click toggles it off. The other entries keep their
        // order.
        clickCard(2, OfferCardDelegate::Part::Compare); // pressing again removes it
        QCOMPARE(m_search->compared(), (QStringList{id(1), id(3)}));
    }

    void cardButtonsFillTheCartAndTheWishlist() {
        makeSearch();
        waitForResults();
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // Adding the same offer twice must raise that line's quantity to 2 rather than add a
        // second line.
        clickCard(0, OfferCardDelegate::Part::Cart);
        clickCard(0, OfferCardDelegate::Part::Cart);
        QCOMPARE(m_fx->cart->lineCount(), 1);
        QCOMPARE(m_fx->cart->items()[0].toObject().value(QStringLiteral("quantity")).toInt(), 2);
        // The badge counts lines, not pieces.
        QCOMPARE(m_search->findChild<ui::Badge*>(QStringLiteral("cartBadge"))->text(),
                 QStringLiteral("1"));
        // The first wishlist click adds the offer and the second removes it, which leaves the
        // wishlist empty and posts the add and remove notices in that order.
        clickCard(1, OfferCardDelegate::Part::Wishlist);
        clickCard(1, OfferCardDelegate::Part::Wishlist);
        QCOMPARE(
            test::noticeTexts(notices),
            (QStringList{QStringLiteral("Ajouté au panier"), QStringLiteral("Ajouté au panier"),
                         QStringLiteral("Ajouté à votre liste"),
                         QStringLiteral("Retiré de votre liste")}));
        QVERIFY(m_fx->wishlist->items().isEmpty());
        // The vendor block opens the vendor page.
        clickCard(0, OfferCardDelegate::Part::Vendor);
        QVERIFY(m_fx->router.address().startsWith(QStringLiteral("/marketplace/vendor/")));
    }

    void selectingHandsTheOfferToTheCaller() {
        // In selectable mode, without a title, cards show no cart button. The Select part emits
        // offerSelected with the exact offer JSON from results().
        makeSearch({.showTitle = false, .selectable = true});
        waitForResults();
        QVERIFY(!m_search->findChild<QWidget*>(QStringLiteral("cartButton")));
        QSignalSpy picked(m_search, &MarketplaceSearch::offerSelected);
        clickCard(2, OfferCardDelegate::Part::Select);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toJsonObject(), m_search->results()[2]);
        QVERIFY(!m_window->findChild<ProductDetailModal*>()); // the button opens no dialog
        // A click on the card body, unlike Select, opens the product detail dialog.
        clickCard(2, OfferCardDelegate::Part::Card);
        QVERIFY(m_window->findChild<ProductDetailModal*>());
    }

    void detailDialogAtStockZeroCannotAdd() {
        makeSearch();
        waitForResults();
        // A copy of the first offer is edited. The widget's results are not touched.
        QJsonObject offer = m_search->results()[0];
        // A stock of 0 must show the out-of-stock label and disable adding.
        offer.insert(QStringLiteral("stock"), 0);
        m_search->openDetail(offer);
        auto* modal = m_window->findChild<ProductDetailModal*>();
        QVERIFY(modal);
        QCOMPARE(modal->findChild<QLabel*>(QStringLiteral("stockLabel"))->text(),
                 QStringLiteral("Rupture de stock"));
        QVERIFY(!modal->findChild<QPushButton*>(QStringLiteral("addToCartButton"))->isEnabled());
        modal->close();
        offer.remove(QStringLiteral("stock"));
        m_search->openDetail(offer);
        // Waits until only one dialog remains, so the closed one is gone before the new one is
        // looked up.
        QTRY_COMPARE(m_window->findChildren<ProductDetailModal*>().size(), 1);
        modal = m_window->findChild<ProductDetailModal*>();
        // With no stock key, no stock label is shown and adding is allowed. The dialog stays open
        // after adding.
        QVERIFY(!modal->findChild<QLabel*>(QStringLiteral("stockLabel")));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("addToCartButton")),
                          Qt::LeftButton);
        QCOMPARE(m_fx->cart->lineCount(), 1);
        QVERIFY(modal->isOpen());
    }

    void badAnswersKeepTheResultsAndStopLoading_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("500") << Fault::withStatus(500, R"({"message":"Boom"})");
        QTest::newRow("html") << Fault::withStatus(200, "<html><body>Proxy</body></html>");
        QTest::newRow("malformed json") << Fault::malformedBody();
        QTest::newRow("dropped connection") << Fault::droppedConnection();
        QTest::newRow("timeout") << Fault::delay(3000);
    }

    void badAnswersKeepTheResultsAndStopLoading() {
        QFETCH(Fault, fault);
        // The 800 ms client timeout makes the 3000 ms delay row fail as a timeout.
        m_fx->client->setTimeout(800);
        makeSearch();
        waitForResults();
        const QList<QJsonObject> before = m_search->results();
        // The cart gets a line before the failure, to show that a failed search leaves the cart as
        // it was.
        m_fx->cart->addItem(lineFromOffer(before[0]));
        m_fx->server->injectFault("GET", QStringLiteral("/api/search"), fault);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        m_search->fetchPage(2);
        // Waits up to 5000 ms, which covers the 800 ms client timeout with room to spare.
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->isLoading(), 5000);
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("Erreur lors de la recherche")});
        // After any failure, the previous page's results stay exactly as they were, with one error
        // notice and loading stopped.
        QCOMPARE(m_search->results(), before);
        QCOMPARE(m_search->resultView()->model()->rowCount(), before.size()); // no placeholders
        QCOMPARE(m_fx->cart->lineCount(), 1);
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestMarketplaceSearch)
#include "tst_marketplacesearch.moc"
