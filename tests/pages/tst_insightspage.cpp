/*
 * Tests the insights page's figures, margin tag, period controls and vendor data. Screen starts a
 * marketplace test server with demo data, builds a client and API over it, and wires them with a
 * fresh database into Services; sale() and repair() write rows directly at a given day.
 * periodBounds calls the static boundedPeriod with no page at all. The other tests open a page,
 * wait for isLoaded() or a QTRY_ check, and read widgets by object name through child(), which
 * stops the run when a name is missing.
 */
#include "../api/ApiTestSupport.h"
#include "../repositories/RepositoryFixture.h"
#include "MarketplaceTestServer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/charts/RevenueChart.h"
#include "components/ui/Badge.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/insights/InsightsPage.h"
#include "utils/Identifiers.h"

#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// A page over a fresh database, with the remote side of a marketplace test server.
struct Screen {
    RepositoryFixture f;
    AuthFixture remote;
    hooks::QueryCache cache{nullptr};
    MarketplaceTestServer server;
    std::unique_ptr<api::MarketplaceClient> client;
    std::unique_ptr<api::MarketplaceApi> marketplace;
    Services services;

    Screen() {
        // Demo data is seeded before start, so the server holds it from the first request on.
        server.seedDemoData();
        if (!server.start()) {
            qFatal("marketplace test server did not start");
        }
        client = std::make_unique<api::MarketplaceClient>(*remote.auth, server.address());
        marketplace = std::make_unique<api::MarketplaceApi>(*client);
        services.database = &f.database;
        services.queryCache = &cache;
        services.remoteAuth = remote.auth.get();
        services.marketplace = marketplace.get();
    }

    // Each sale gets its own product with price total and cost_price cost, so one sale's margin is
    // (total - cost) / total; 100 with a cost of 80 gives 20.0%.
    void sale(double total, double cost, const QDate& day) {
        const QString product = newId();
        f.db().run(QStringLiteral("INSERT INTO products (id, name, price, cost_price) VALUES "
                                  "(?, 'Part', ?, ?)"),
                   {product, total, cost});
        const QString id = newId();
        // Sales are stamped at 10:00 and repairs at 11:00 local time on the given day.
        const QString at = isoTimestamp(QDateTime(day, QTime(10, 0)));
        f.db().run(QStringLiteral("INSERT INTO sales (id, transaction_id, total, payment_method, "
                                  "created_at) VALUES (?, ?, ?, 'cash', ?)"),
                   {id, id, total, at});
        // Written as the counter writes it: the line at its sale's time.
        f.db().run(QStringLiteral("INSERT INTO sale_items (id, sale_id, product_id, item_type, "
                                  "item_name, unit_price, quantity, total, created_at) VALUES "
                                  "(?, ?, ?, 'product', 'Part', ?, 1, ?, ?)"),
                   {newId(), id, product, total, total, at});
    }

    void repair(double total, const QDate& day) {
        const QString id = newId();
        const QString at = isoTimestamp(QDateTime(day, QTime(11, 0)));
        f.db().run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, status, "
                                  "total_amount, created_at, updated_at) VALUES "
                                  "(?, ?, 'Amel', 'In Progress', ?, ?, ?)"),
                   {id, id, total, at, at});
    }

    std::unique_ptr<pages::InsightsPage> open() {
        auto page = std::make_unique<pages::InsightsPage>(services);
        page->resize(1200, 800);
        page->show();
        return page;
    }
};

// T defaults to QLabel, so text() works on plain labels without naming the type; a missing child
// aborts with its name instead of returning null.
template <typename T = QLabel>
T* child(QWidget* page, const char* name) {
    T* found = page->findChild<T*>(QLatin1String(name));
    if (found == nullptr) {
        qFatal("no child %s", name);
    }
    return found;
}

QString text(QWidget* page, const char* name) {
    return child(page, name)->text();
}

} // namespace

class TestInsightsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void marginTag_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QString>("tag");
        // Exactly 20% is still Low and only above it is Good; a cost over the price gives a
        // negative margin, which is Low too.
        QTest::newRow("exactly 20 is low") << 80.0 << "20.0%"
                                           << "↓ Low";
        QTest::newRow("above 20 is good") << 79.0 << "21.0%"
                                          << "↑ Good";
        QTest::newRow("a loss is low") << 130.0 << "-30.0%"
                                       << "↓ Low";
    }

    void marginTag() {
        QFETCH(double, cost);
        QFETCH(QString, margin);
        QFETCH(QString, tag);
        Screen s;
        s.sale(100, cost, QDate::currentDate());
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(text(page.get(), "marginValue"), margin);
        auto* badge = child<ui::Badge>(page.get(), "marginTag");
        QCOMPARE(badge->text(), tag);
        // Good comes with the success tone, each Low with danger.
        QCOMPARE(badge->tone(),
                 tag.contains(QStringLiteral("Good")) ? ui::Tone::Success : ui::Tone::Danger);
    }

    void emptyPeriodShowsZeros() {
        Screen s;
        // The only sale is three months back, outside the default this-month period, so every
        // figure reads zero and the shares show 0% even with a zero total.
        s.sale(100, 10, QDate::currentDate().addMonths(-3));
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        for (const char* name :
             {"totalRevenueValue", "totalProfitValue", "marketplaceSpendValue"}) {
            QCOMPARE(text(page.get(), name), QStringLiteral("0.00 TND"));
        }
        QCOMPARE(text(page.get(), "marginValue"), QStringLiteral("0.0%"));
        QCOMPARE(text(page.get(), "salesShare"), QStringLiteral("0%"));
        QCOMPARE(text(page.get(), "repairsShare"), QStringLiteral("0%"));
        QCOMPARE(text(page.get(), "transactionsValue"), QStringLiteral("0"));
        QCOMPARE(text(page.get(), "avgTicketValue"), QStringLiteral("0.00"));
    }

    void sharesOfTheRevenue() {
        Screen s;
        // 300 of sales and 100 of repairs: 300 / 400 is 75% and 100 / 400 is 25%, and the two
        // transactions average 400 / 2 = 200.00.
        s.sale(300, 0, QDate::currentDate());
        s.repair(100, QDate::currentDate());
        auto page = s.open();
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(text(page.get(), "salesShare"), QStringLiteral("75%"));
        QCOMPARE(text(page.get(), "repairsShare"), QStringLiteral("25%"));
        QCOMPARE(text(page.get(), "transactionsValue"), QStringLiteral("2"));
        QCOMPARE(text(page.get(), "avgTicketValue"), QStringLiteral("200.00"));
    }

    void periodButtons() {
        Screen s;
        const QDate today = QDate::currentDate();
        s.sale(10, 0, today.addDays(-20));
        s.repair(5, today.addDays(-60)); // the first record: every period below starts after it
        auto page = s.open();
        // Once loaded, the start field's minimum is the first record's date.
        QTRY_COMPARE(child<QDateEdit>(page.get(), "startDate")->minimumDate(), today.addDays(-60));
        auto* week = child<QPushButton>(page.get(), "period7d");
        auto* month30 = child<QPushButton>(page.get(), "period30d");
        auto* thisMonth = child<QPushButton>(page.get(), "periodThisMonth");
        const auto highlighted = [&] {
            return QList<bool>{week->isChecked(), month30->isChecked(), thisMonth->isChecked()};
        };
        // By default the period starts on the first of the current month, with This Month checked.
        QCOMPARE(page->startDate(), QDate(today.year(), today.month(), 1));
        QVERIFY(thisMonth->isChecked());
        for (QPushButton* button : {week, month30, thisMonth}) {
            QCOMPARE(button->accessibleName(), button->text());
        }

        QTest::mouseClick(month30, Qt::LeftButton);
        QCOMPARE(page->startDate(), today.addDays(-30));
        QCOMPARE(page->endDate(), today);
        QCOMPARE(child<QDateEdit>(page.get(), "startDate")->date(), today.addDays(-30));
        // When 30 days back happens to be the first of this month, both presets describe the same
        // period, so the highlight is checked only otherwise.
        if (today.addDays(-30) != QDate(today.year(), today.month(), 1)) {
            QCOMPARE(highlighted(), (QList<bool>{false, true, false}));
        }
        // The sale 20 days back is counted; the repair 60 days back is not.
        QTRY_COMPARE(text(page.get(), "totalRevenueValue"), QStringLiteral("10.00 TND"));

        // A typed date that matches no preset clears all three highlights.
        child<QDateEdit>(page.get(), "startDate")->setDate(today.addDays(-45));
        QCOMPARE(page->startDate(), today.addDays(-45));
        QCOMPARE(highlighted(), (QList<bool>{false, false, false}));

        // A week: eight days, one bar each, summed up in words.
        QTest::mouseClick(week, Qt::LeftButton);
        auto* chart = child<charts::RevenueChart>(page.get(), "revenueChart");
        // Seven days back through today inclusive is eight days, one point each, grouped by day
        // rather than by month.
        QTRY_COMPARE(chart->series().points.size(), 8);
        QVERIFY(!chart->series().byMonth);
        QVERIFY(!chart->view()->accessibleDescription().isEmpty());
        QCOMPARE(chart->view()->accessibleName(), QStringLiteral("Revenue per day"));
    }

    // A period runs from before to, never past today nor before the shop's first record; a
    // mistyped year is held at those bounds instead of reading centuries of days.
    void periodBounds_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("boundedStart");
        QTest::addColumn<QDate>("boundedEnd");
        // A fixed today keeps every row independent of the clock.
        const QDate t(2026, 12, 15);
        const QDate first(2026, 10, 1);
        QTest::newRow("inside") << t.addDays(-7) << t << first << t.addDays(-7) << t;
        QTest::newRow("before the first record") << t.addDays(-365) << t << first << first << t;
        // Year 26 is taken as it stands, about two thousand years back, and raised to the first
        // record.
        QTest::newRow("a mistyped year") << QDate(26, 12, 1) << t << first << first << t;
        // An end past today is held to today.
        QTest::newRow("after today")
            << t.addDays(-3) << t.addYears(100) << first << t.addDays(-3) << t;
        // A start after the end comes down to the end.
        QTest::newRow("from after to")
            << t.addDays(-2) << t.addDays(-5) << first << t.addDays(-5) << t.addDays(-5);
        // With no first record known, the start is held twenty years before today.
        QTest::newRow("first record unknown")
            << QDate(26, 12, 1) << t << QDate() << t.addYears(-20) << t;
        // When the first record is today, both ends collapse onto today.
        QTest::newRow("first record today") << t.addDays(-30) << t << t << t << t;
    }
    void periodBounds() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDate, first);
        QFETCH(QDate, boundedStart);
        QFETCH(QDate, boundedEnd);
        const QDate today(2026, 12, 15);
        const auto bounded = pages::InsightsPage::boundedPeriod(start, end, first, today);
        QCOMPARE(bounded.first, boundedStart);
        QCOMPARE(bounded.second, boundedEnd);
    }

    // On screen: the fields hold each other's dates as bounds, and a preset that reaches past
    // the first record starts there and stays the chosen one.
    void periodFieldsStayInBounds() {
        Screen s;
        const QDate today = QDate::currentDate();
        s.sale(10, 0, today.addDays(-10));
        auto page = s.open();
        auto* start = child<QDateEdit>(page.get(), "startDate");
        auto* end = child<QDateEdit>(page.get(), "endDate");
        // With one sale ten days back, the start may go no earlier than that day and the end no
        // later than today.
        QTRY_COMPARE(start->minimumDate(), today.addDays(-10));
        QCOMPARE(end->maximumDate(), today);

        QTest::mouseClick(child<QPushButton>(page.get(), "period30d"), Qt::LeftButton);
        // The 30-day preset is cut to the first record yet stays the checked one.
        QCOMPARE(page->startDate(), today.addDays(-10));
        QVERIFY(child<QPushButton>(page.get(), "period30d")->isChecked());
        QTRY_COMPARE(text(page.get(), "totalRevenueValue"), QStringLiteral("10.00 TND"));

        // A start far before the first record is held at it.
        start->setDate(QDate(26, 1, 1));
        QCOMPARE(page->startDate(), today.addDays(-10));
        // An end before the start is raised to the start, and the start field can then go no later
        // than that end.
        end->setDate(today.addDays(-12));
        QCOMPARE(page->endDate(), today.addDays(-10));
        QCOMPARE(start->maximumDate(), today.addDays(-10));
        // An end years ahead is held to today.
        end->setDate(today.addYears(3));
        QCOMPARE(page->endDate(), today);
    }

    void vendorFigures() {
        Screen s;
        {
            auto page = s.open();
            QTRY_VERIFY(page->isLoaded());
            QCOMPARE(text(page.get(), "profileViewsValue"), QStringLiteral("0"));
            QCOMPARE(text(page.get(), "vendorSalesValue"), QStringLiteral("0.00 TND"));
            QCOMPARE(s.server.requests().size(), 0); // not signed in: nothing asked
        }
        // Clearing the cache makes the second page fetch again instead of reusing the signed-out
        // zeros.
        s.cache.clear();
        // With a token issued for the demo account, the new page fetches the vendor's figures from
        // the test server.
        s.remote.auth->setMarketplaceToken(s.server.issueToken(MarketplaceTestServer::demoEmail()));
        auto page = s.open();
        QTRY_COMPARE(text(page.get(), "profileViewsValue"), QStringLiteral("1284"));
    }
};

// Creates the application object the widget tests need and runs each private slot in turn.
QTEST_MAIN(TestInsightsPage)
#include "tst_insightspage.moc"
