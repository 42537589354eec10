/*
 * Tests QueryCache, which keeps fetched results per key, serves fresh ones, and refetches stale
 * ones while still showing the old value. It also retries a failed fetch once, holds retries while
 * offline, and persists results that have a codec to a SettingsStore. Fixture wires a cache to a
 * temporary settings file and to a clock read from its now field, so tests move time by adding to
 * now instead of waiting. Source scripts each fetch's outcome and counts the calls, which is how
 * most checks see whether the cache fetched. The retry and persistence checks still wait in real
 * time.
 */
#include "hooks/QueryCache.h"
#include "utils/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace kelvaro;
using namespace kelvaro::hooks;

namespace {

// Durations in milliseconds, the unit of the cache's clock and of its persisted timestamps.
constexpr qint64 Minute = 60 * 1000;
constexpr qint64 Day = 24 * 60 * Minute;

// A fetch the test scripts: each call answers with the next planned outcome (a number, or a
// failure when the plan says "fail"), or stays pending when `hold` is set.
struct Source {
    int calls = 0;
    QStringList plan; // "fail" or a number; the last entry repeats
    bool hold = false;
    // Promises of held calls, kept here so the test decides when and with what each one finishes;
    // entry i is the i-th held call.
    QList<std::shared_ptr<QPromise<int>>> held;

    std::function<QFuture<int>()> fetcher() {
        return [this] {
            // With no plan, calls answer 1, 2, 3 and so on; otherwise entry calls is used, and
            // past the end the last entry repeats, so a plan of just fail fails every time.
            const QString next =
                plan.isEmpty() ? QString::number(calls + 1) : plan.value(calls, plan.last());
            ++calls;
            if (hold) {
                auto promise = std::make_shared<QPromise<int>>();
                promise->start();
                held.append(promise);
                return promise->future();
            }
            return readNow([next]() -> int {
                if (next == QLatin1String("fail")) {
                    // Throwing is how a fetch fails; the message becomes the observer's error
                    // text, as the retry test checks.
                    throw std::runtime_error("Network error");
                }
                return next.toInt();
            });
        };
    }
};

QueryCodec<int> intCodec() {
    return {[](const int& value) { return QJsonValue(value); },
            [](const QJsonValue& json) -> std::optional<int> {
                // Encodes an int as a JSON number and decodes only numbers, giving nullopt for any
                // other JSON value.
                return json.isDouble() ? std::optional(json.toInt()) : std::nullopt;
            }};
}

struct Fixture {
    Fixture()
        : settings(dir.filePath(QStringLiteral("settings.json")))
        , cache(&settings, [this] { return now; }) {}
    QueryObserver* watch(Source& source, const QueryKey& key, bool persisted = true) {
        QueryOptions<int> options{key, source.fetcher()};
        if (persisted) {
            // Only a query given a codec is persisted; persisted=false watches without one.
            options.persistAs = intCodec();
        }
        // The observer belongs to owner, so it lives as long as the Fixture; tests use a
        // short-lived owner to model a screen that closes.
        return cache.watch(options, &owner);
    }
    QJsonObject persisted() const {
        // Reads back the JSON the cache stored under its settings key; a missing key gives an
        // empty object.
        return QJsonDocument::fromJson(settings.value(QLatin1String(QueryCache::SettingsKey))
                                           .value_or(QString())
                                           .toUtf8())
            .object();
    }

    QTemporaryDir dir;
    SettingsStore settings;
    // A fixed start time, so persisted timestamps can be compared exactly.
    qint64 now = 1'800'000'000'000;
    QueryCache cache;
    QObject owner;
};

} // namespace

class TestQueryCache : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void freshResultsAreServedAndStaleOnesRefetchedWhenShown() {
        Fixture f;
        Source source;
        QueryObserver* first = f.watch(source, {QStringLiteral("users")});
        // A new key starts pending and fetching, and the fetch resolves on the event loop, hence
        // QTRY.
        QVERIFY(first->isPending());
        QVERIFY(first->isFetching());
        QTRY_VERIFY(first->isSuccess());
        QCOMPARE(first->data<int>(), 1);

        // One ms short of StaleTimeMs the result is still fresh, so a second watch is served from
        // the cache with no fetch.
        f.now += QueryCache::StaleTimeMs - 1;
        QueryObserver* second = f.watch(source, {QStringLiteral("users")});
        QVERIFY(second->isSuccess());
        QVERIFY(!second->isFetching());
        QCOMPARE(source.calls, 1);

        // Stale: the old result stays on screen while it is read again.
        f.now += 1;
        QSignalSpy changed(first, &QueryObserver::changed);
        QueryObserver* third = f.watch(source, {QStringLiteral("users")});
        QCOMPARE(third->data<int>(), 1);
        QVERIFY(third->isFetching());
        QTRY_COMPARE(third->data<int>(), 2);
        // Both observers read one entry, so the first also sees the new value.
        QCOMPARE(first->data<int>(), 2);
        QVERIFY(changed.count() >= 2);
        QCOMPARE(source.calls, 2);
    }

    void failedFetchIsRetriedOnceAfterASecond_data() {
        QTest::addColumn<QStringList>("plan");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("second attempt succeeds") << QStringList{"fail", "7"} << true;
        QTest::newRow("both attempts fail") << QStringList{"fail"} << false;
    }

    void failedFetchIsRetriedOnceAfterASecond() {
        QFETCH(QStringList, plan);
        QFETCH(bool, succeeds);
        Fixture f;
        Source source;
        source.plan = plan;
        QElapsedTimer timer;
        timer.start();
        QueryObserver* query = f.watch(source, {QStringLiteral("q")});
        // The first attempt fails at once, yet the query stays pending rather than in error until
        // its retry ends.
        QTRY_COMPARE(source.calls, 1);
        QVERIFY(query->isPending()); // still waiting for its retry
        QTRY_VERIFY_WITH_TIMEOUT(!query->isFetching(), 5000);
        // The retry starts no sooner than RetryDelayMs after the first attempt, and exactly one
        // retry is made either way.
        QVERIFY(timer.elapsed() >= QueryCache::RetryDelayMs);
        QCOMPARE(source.calls, 2);
        if (succeeds) {
            QVERIFY(query->isSuccess());
            QCOMPARE(query->data<int>(), 7);
        } else {
            QVERIFY(query->isError());
            QCOMPARE(query->error(), QStringLiteral("Network error"));
        }
    }

    void retryWaitsForTheNetwork() {
        Fixture f;
        Source source;
        source.plan = {QStringLiteral("fail"), QStringLiteral("3")};
        f.cache.setOnline(false);
        QueryObserver* query = f.watch(source, {QStringLiteral("remote")});
        // Offline, the first attempt still runs; only the retry is held back, which the observer
        // shows as paused.
        QCOMPARE(source.calls, 1); // the first attempt runs offline
        QTRY_VERIFY_WITH_TIMEOUT(query->isPaused(), 5000);
        QCOMPARE(source.calls, 1);
        QVERIFY(query->isPending());
        f.cache.setOnline(true);
        // Going online starts the held retry at once, inside setOnline.
        QCOMPARE(source.calls, 2);
        QTRY_VERIFY(query->isSuccess());
        QCOMPARE(query->data<int>(), 3);
    }

    void markingStaleByPrefixRereadsShownResultsAtOnce() {
        Fixture f;
        Source list, detail, customers;
        QueryObserver* shownDetail =
            f.watch(detail, {QStringLiteral("repairs"), QStringLiteral("r1")});
        QueryObserver* shownCustomers = f.watch(customers, {QStringLiteral("customers")});
        {
            // An owner that goes away at the closing brace: its result stays cached, but nothing
            // shows it anymore.
            QObject closedScreen;
            f.cache.watch(QueryOptions<int>{{QStringLiteral("repairs"), QStringLiteral("list")},
                                            list.fetcher()},
                          &closedScreen);
            QTRY_COMPARE(list.calls, 1);
        }
        QTRY_VERIFY(shownDetail->isSuccess() && shownCustomers->isSuccess());

        // A prefix match marks both repairs entries. The shown detail refetches at once, the
        // unshown list is only marked, and customers is untouched.
        f.cache.invalidateQueries({QStringLiteral("repairs")});
        QCOMPARE(detail.calls, 2); // at once, not at the next showing
        QCOMPARE(list.calls, 1);   // not shown: only marked
        QCOMPARE(customers.calls, 1);
        QTRY_COMPARE(shownDetail->data<int>(), 2);

        // The unshown result is fetched when a screen shows it, although it is only seconds old.
        QObject screen;
        f.cache.watch(
            QueryOptions<int>{{QStringLiteral("repairs"), QStringLiteral("list")}, list.fetcher()},
            &screen);
        // A marked entry refetches on its next watch, although no time has passed since its fetch.
        QCOMPARE(list.calls, 2);
    }

    void aFetchStartedBeforeAWriteNeverOverwritesTheNewerResult() {
        Fixture f;
        Source source;
        source.hold = true;
        QueryObserver* query = f.watch(source, {QStringLiteral("sales")});
        // Invalidating while the first fetch is held starts a second fetch, so two are pending.
        f.cache.invalidateQueries({QStringLiteral("sales")});
        QCOMPARE(source.held.size(), 2);
        source.held[1]->addResult(20);
        source.held[1]->finish();
        QTRY_VERIFY(query->isSuccess());
        // The older fetch finishes last, and its result must be ignored because the newer fetch
        // has already answered.
        source.held[0]->addResult(10);
        source.held[0]->finish();
        // Lets any late delivery happen before the value is checked.
        QCoreApplication::processEvents();
        QCOMPARE(query->data<int>(), 20);
    }

    void mutationMarksStaleBeforeItResolves() {
        Fixture f;
        Source source;
        QueryObserver* query = f.watch(source, {QStringLiteral("users")});
        QTRY_VERIFY(query->isSuccess());
        QPromise<QString> write;
        write.start();
        // mutation takes the write's future and the keys it affects; nothing refetches while the
        // write is pending, and the refetch has started by the time done finishes.
        QFuture<QString> done = f.cache.mutation(write.future(), {{QStringLiteral("users")}});
        QCOMPARE(source.calls, 1);
        write.addResult(QStringLiteral("created"));
        write.finish();
        QTRY_VERIFY(done.isFinished());
        QCOMPARE(done.result(), QStringLiteral("created"));
        QCOMPARE(source.calls, 2);

        // A failed write marks nothing stale and passes its failure on.
        QPromise<void> failing;
        failing.start();
        QFuture<void> failed = f.cache.mutation(failing.future(), {{QStringLiteral("users")}});
        // A failing write passes its exception through the returned future and triggers no
        // refetch.
        failing.setException(std::make_exception_ptr(std::runtime_error("UNIQUE")));
        failing.finish();
        QTRY_VERIFY(failed.isFinished());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failed.waitForFinished());
        QCOMPARE(source.calls, 2);
    }

    // A reload replaces the cache while a write is still pending: nothing crashes, and the
    // caller still learns the write's result, with its continuation bound to a screen.
    void aMutationPendingWhenTheCacheGoesStillResolves() {
        auto cache = std::make_unique<QueryCache>();
        QPromise<QString> write;
        write.start();
        QObject screen;
        QString shown;
        QFuture<QString> done = cache->mutation(write.future(), {{QStringLiteral("users")}});
        // The continuation runs in screen's context, and screen outlives the cache.
        auto followed = done.then(&screen, [&shown](const QString& value) { shown = value; });
        // The cache is destroyed while the write is still pending.
        cache.reset();
        write.addResult(QStringLiteral("created"));
        write.finish();
        QTRY_VERIFY(followed.isFinished());
        QCOMPARE(shown, QStringLiteral("created"));
    }

    void persistsOnlySuccessfulPersistableResultsAtMostOncePerSecond() {
        Fixture f;
        // Settings writes are counted from this point, after restore.
        f.cache.restore();
        QSignalSpy writes(&f.settings, &SettingsStore::changed);
        Source ok, secret, failing;
        failing.plan = {QStringLiteral("fail")};
        QueryObserver* kept = f.watch(ok, {QStringLiteral("users")});
        // Watched without a codec, so it is never persisted.
        f.watch(secret, {QStringLiteral("repairs"), QStringLiteral("r1")}, false);
        QueryObserver* broken = f.watch(failing, {QStringLiteral("broken")});
        QTRY_VERIFY(kept->isSuccess());
        kept->refetch();
        QTRY_COMPARE(kept->data<int>(), 2);
        // Two successful results have arrived within the throttle window, yet nothing has been
        // written.
        QCOMPARE(writes.count(), 0); // throttled
        // Waiting out the failing query and its retry gives the throttled write time to happen,
        // one or two writes in all.
        QTRY_VERIFY_WITH_TIMEOUT(broken->isError(), 5000);
        QTRY_VERIFY(writes.count() >= 1);
        QVERIFY(writes.count() <= 2);

        const QJsonArray queries = f.persisted().value(QStringLiteral("queries")).toArray();
        // Only the successful entry with a codec is stored, with its latest value 2 and the
        // current time.
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first()[QStringLiteral("key")].toArray(),
                 QJsonArray{QStringLiteral("users")});
        QCOMPARE(queries.first()[QStringLiteral("data")].toInt(), 2);
        QCOMPARE(f.persisted().value(QStringLiteral("timestamp")).toInteger(), f.now);
    }

    void persistedCacheIsRestoredUnlessOlderThanAWeek_data() {
        QTest::addColumn<qint64>("writtenAgo");
        QTest::addColumn<qint64>("resultAge");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("refetched");
        // Eight days is past the one-week limit, so the store is dropped and users is fetched. A
        // day-old result is restored but stale, so 41 shows and a fetch starts. A minute-old
        // result is restored and fresh, so no fetch happens.
        QTest::newRow("eight days") << 8 * Day << 8 * Day << false << true;
        QTest::newRow("yesterday, stale") << Day << Day << true << true;
        QTest::newRow("just now, fresh") << qint64(0) << Minute << true << false;
    }

    void persistedCacheIsRestoredUnlessOlderThanAWeek() {
        QFETCH(qint64, writtenAgo);
        QFETCH(qint64, resultAge);
        QFETCH(bool, restored);
        QFETCH(bool, refetched);
        Fixture f;
        const QJsonObject stored{
            {QStringLiteral("timestamp"), f.now - writtenAgo},
            {QStringLiteral("queries"),
             QJsonArray{QJsonObject{{QStringLiteral("key"), QJsonArray{QStringLiteral("users")}},
                                    {QStringLiteral("data"), 41},
                                    {QStringLiteral("dataUpdatedAt"), f.now - resultAge}}}}};
        f.settings.setValue(QLatin1String(QueryCache::SettingsKey),
                            QString::fromUtf8(QJsonDocument(stored).toJson()));
        f.cache.restore();
        // The settings key remains only when the stored cache was accepted.
        QCOMPARE(f.settings.contains(QLatin1String(QueryCache::SettingsKey)), restored);

        Source source;
        source.plan = {QStringLiteral("42")};
        QueryObserver* query = f.watch(source, {QStringLiteral("users")});
        QCOMPARE(query->hasData(), restored);
        if (restored) {
            QCOMPARE(query->data<int>(), 41);
        }
        QCOMPARE(source.calls, refetched ? 1 : 0);
    }

    void unusedResultsAreDroppedAfterADay() {
        Fixture f;
        Source source;
        {
            QObject screen;
            f.cache.watch(QueryOptions<int>{{QStringLiteral("q")}, source.fetcher()}, &screen);
            QTRY_COMPARE(source.calls, 1);
            // Lets the fetched result land before the screen closes, so q holds data with no
            // observer.
            QCoreApplication::processEvents();
        }
        // A second key stays watched by owner, to show that collection spares shown results.
        QueryObserver* shown = f.watch(source, {QStringLiteral("shown")});
        QTRY_VERIFY(shown->isSuccess());
        // One ms short of GcTimeMs the unwatched entry is kept; at exactly GcTimeMs it is removed
        // while the watched one stays.
        f.now += QueryCache::GcTimeMs - 1;
        f.cache.collectGarbage();
        QVERIFY(f.cache.contains({QStringLiteral("q")}));
        f.now += 1;
        f.cache.collectGarbage();
        QVERIFY(!f.cache.contains({QStringLiteral("q")}));
        QVERIFY(f.cache.contains({QStringLiteral("shown")}));
    }
};

// Runs with a core application only, since no widgets are involved.
QTEST_GUILESS_MAIN(TestQueryCache)
#include "tst_querycache.moc"
