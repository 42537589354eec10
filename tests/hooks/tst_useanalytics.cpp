#include "../repositories/RepositoryFixture.h"

#include "db/repositories/AnalyticsRepository.h"
#include "hooks/useAnalytics.h"
#include "utils/Identifiers.h"

#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

class TestUseAnalytics : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // However small the steps, the figures are those of one whole read.
    void steppedReadMatchesTheWholeRead() {
        RepositoryFixture f;
        const QDate first(2026, 1, 1);
        for (int day = 0; day < 40; day += 3) {
            const QString id = newId();
            f.db().run(
                QStringLiteral("INSERT INTO sales (id, transaction_id, total, "
                               "payment_method, created_at) VALUES (?, ?, ?, 'cash', ?)"),
                {id, id, 10.0 + day, isoTimestamp(QDateTime(first.addDays(day), QTime(12, 0)))});
        }
        const QString start = first.toString(Qt::ISODate);
        const QString end = first.addDays(39).toString(Qt::ISODate);
        QObject context;
        // A budget of 0 ms shrinks the steps to a single day.
        QFuture<InsightsData> stepped =
            hooks::readInsightsInSteps(f.database, start, end, &context, 0);
        QVERIFY(!stepped.isFinished()); // the first step waits for the event loop
        KVERIFY_OK(stepped);
        const InsightsData whole = AnalyticsRepository(f.database).getInsights(start, end);
        QCOMPARE(stepped.result(), whole);
        QCOMPARE(whole.sales.count, 14);
    }

    void goneContextStopsTheSteps() {
        RepositoryFixture f;
        auto* context = new QObject;
        QFuture<InsightsData> read = hooks::readInsightsInSteps(
            f.database, QStringLiteral("2020-01-01"), QStringLiteral("2026-01-01"), context, 0);
        delete context;
        QTRY_VERIFY(read.isFinished());
        QVERIFY(read.isCanceled());
    }

    void unreadableDateFails() {
        RepositoryFixture f;
        QObject context;
        const auto failure = settle(hooks::readInsightsInSteps(
            f.database, QStringLiteral("2026-02-30"), QStringLiteral("2026-03-01"), &context));
        QVERIFY(failure);
        QVERIFY(failure->startsWith(QStringLiteral("Invalid date")));
    }
};

QTEST_GUILESS_MAIN(TestUseAnalytics)
#include "tst_useanalytics.moc"
