/*
 * Tests the analytics hooks. readInsightsInSteps reads the insights over a date range in
 * event-loop steps sized by a time budget. It must give the same InsightsData as one whole
 * AnalyticsRepository read, stop when its context object is destroyed, and fail on an invalid
 * date. The other test checks that each kind of write marks the cached dashboard and insights
 * results stale even while no observer exists, so the next observer shows the old result and
 * refetches it.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/AnalyticsRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useAnalytics.h"
#include "hooks/useCustomers.h"
#include "hooks/useRepairs.h"
#include "hooks/useSales.h"
#include "utils/Identifiers.h"

#include <QStandardPaths>

#include <functional>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {
// A write through the hooks, on a shop holding the repair `repairId`.
using Write = std::function<void(const Services& services, const QString& repairId)>;
} // namespace

// Registering the alias is what lets Write be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Write)

class TestUseAnalytics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // However small the steps, the figures are those of one whole read.
    void steppedReadMatchesTheWholeRead() {
        RepositoryFixture f;
        const QDate first(2026, 1, 1);
        // Days 0, 3, …, 39 give 14 sales, each with a total of 10 plus its day offset.
        for (int day = 0; day < 40; day += 3) {
            const QString id = newId();
            f.db().run(
                QStringLiteral("INSERT INTO sales (id, transaction_id, total, "
                               "payment_method, created_at) VALUES (?, ?, ?, 'cash', ?)"),
                {id, id, 10.0 + day, isoTimestamp(QDateTime(first.addDays(day), QTime(12, 0)))});
        }
        const QString start = first.toString(Qt::ISODate);
        // The end date is the 40th day, so every inserted sale falls inside the range.
        const QString end = first.addDays(39).toString(Qt::ISODate);
        QObject context;
        // A budget of 0 ms shrinks the steps to a single day.
        QFuture<InsightsData> stepped =
            hooks::readInsightsInSteps(f.database, start, end, &context, 0);
        QVERIFY(!stepped.isFinished()); // the first step waits for the event loop
        KVERIFY_OK(stepped);
        const InsightsData whole = AnalyticsRepository(f.database).getInsights(start, end);
        // Stepping must neither lose nor double any figure compared with the single whole read.
        QCOMPARE(stepped.result(), whole);
        QCOMPARE(whole.sales.count, 14);
    }

    // A write that changes a figure marks the dashboard's and the insights' results stale, even
    // while no screen shows them: shown again, they are read again at once.
    void figureWritesMarkTheFiguresStale_data() {
        QTest::addColumn<Write>("write");
        QTest::newRow("a sale") << Write([](const Services& s, const QString&) {
            CreateSaleItem item;
            item.itemType = QStringLiteral("service");
            item.itemName = QStringLiteral("Protection");
            item.unitPrice = 25;
            CreateSaleData sale;
            sale.items = {item};
            sale.paymentMethod = QStringLiteral("cash");
            sale.paidAmount = 50;
            KVERIFY_OK(hooks::useCreateSale(s, sale));
        });
        QTest::newRow("a status change") << Write([](const Services& s, const QString& repair) {
            KVERIFY_OK(hooks::useUpdateRepairStatus(s, repair, QStringLiteral("In Progress")));
        });
        QTest::newRow("a payment") << Write([](const Services& s, const QString& repair) {
            KVERIFY_OK(hooks::useProcessRepairPayment(
                s, repair,
                {{QStringLiteral("payment_method"), QStringLiteral("cash")},
                 {QStringLiteral("amount"), 10}}));
        });
        QTest::newRow("a customer") << Write([](const Services& s, const QString&) {
            KVERIFY_OK(hooks::useQuickCreateCustomer(s, QStringLiteral("Amel"),
                                                     QStringLiteral("+216 20 000 000"), {}));
        });
    }

    void figureWritesMarkTheFiguresStale() {
        QFETCH(Write, write);
        RepositoryFixture f;
        hooks::QueryCache cache;
        Services services;
        services.database = &f.database;
        services.queryCache = &cache;
        LoyaltyRepository loyalty(f.database);
        CreateRepairData data;
        data.customer_name = QStringLiteral("Amel");
        // One repair is created up front so the status change and payment rows have a repair to
        // act on.
        data.defects = {CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, 90.0, 20.0}};
        QFuture<Repair> repair = RepairRepository(f.database, loyalty).create(data);
        KVERIFY_OK(repair);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        {
            QObject screen;
            hooks::QueryObserver* stats = hooks::useDashboardStats(services, &screen);
            hooks::QueryObserver* insights = hooks::useInsights(services, today, today, &screen);
            QTRY_VERIFY(stats->isSuccess() && !stats->isFetching());
            QTRY_VERIFY(insights->isSuccess() && !insights->isFetching());
        }

        write(services, repair.result().id);
        QObject screen;
        // New observers on the same queries get the earlier cached result at once, and because it
        // is stale they start reading it again.
        for (hooks::QueryObserver* shown : {hooks::useDashboardStats(services, &screen),
                                            hooks::useInsights(services, today, today, &screen)}) {
            QVERIFY(shown->isSuccess());  // the earlier result, shown while...
            QVERIFY(shown->isFetching()); // ...it is read again
        }
    }

    void goneContextStopsTheSteps() {
        RepositoryFixture f;
        // Allocated on the heap so it can be destroyed while the read is still waiting for its
        // first step.
        auto* context = new QObject;
        QFuture<InsightsData> read = hooks::readInsightsInSteps(
            f.database, QStringLiteral("2020-01-01"), QStringLiteral("2026-01-01"), context, 0);
        // Destroyed before the event loop runs, so no step has run yet and the read must end as
        // canceled.
        delete context;
        QTRY_VERIFY(read.isFinished());
        QVERIFY(read.isCanceled());
    }

    void unreadableDateFails() {
        RepositoryFixture f;
        QObject context;
        // February 30 is not a valid date, so the read fails with a message that starts with
        // "Invalid date". No budget is passed here, so the default is used.
        const auto failure = settle(hooks::readInsightsInSteps(
            f.database, QStringLiteral("2026-02-30"), QStringLiteral("2026-03-01"), &context));
        QVERIFY(failure);
        QVERIFY(failure->startsWith(QStringLiteral("Invalid date")));
    }
};

QTEST_GUILESS_MAIN(TestUseAnalytics)
#include "tst_useanalytics.moc"
