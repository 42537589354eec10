/*
 * Serves the insights screen's figures through the query cache: the shop's own figures for a
 * period, the first day they can start from, and the marketplace vendor statistics. A
 * SteppedInsights object reads a period's figures. It advances an InsightsReader one queued event
 * at a time and resolves a QPromise when the reader reaches its end, so the cache receives an
 * ordinary future. withFigures lets writes elsewhere mark the dashboard's and the insights' keys
 * stale together with their own keys.
 */
#include "hooks/useAnalytics.h"

#include "api/MarketplaceApi.h"
#include "db/repositories/AnalyticsRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "store/AuthStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace kelvaro::hooks {

namespace {

// Interval of the vendor statistics' refetch timer: 60 000 ms, one minute.
constexpr int VendorRefreshMs = 60 * 1000;

// Drives an InsightsReader one step per pass of the event loop, sizing each step (in days)
// so that it stays near the budget, and deletes itself once done.
class SteppedInsights : public QObject {
public:
    // The budget is kept in nanoseconds so it compares directly with QElapsedTimer::nsecsElapsed;
    // 8 ms becomes 8 000 000.
    SteppedInsights(std::unique_ptr<InsightsReader> reader, int budgetMs, QObject* parent)
        : QObject(parent)
        , m_reader(std::move(reader))
        , m_budgetNs(qint64(budgetMs) * 1000000) {
        // Started at once so the future reports running from the start. A QPromise destroyed
        // before finish(), for example with its parent context, leaves the future canceled.
        m_promise.start();
    }

    QFuture<InsightsData> future() { return m_promise.future(); }

    void next() {
        try {
            QElapsedTimer timer;
            timer.start();
            m_reader->step(m_days);
            const qint64 spent = timer.nsecsElapsed();
            // Adapts the step size to the budget. With 8 ms, a step that took 3 ms doubles the
            // days (6 < 8), capped at MaxStepDays. One that took 10 ms halves them, down to at
            // least one day. One that took between 4 and 8 ms keeps them.
            if (spent * 2 < m_budgetNs) {
                m_days = std::min(m_days * 2, InsightsReader::MaxStepDays);
            } else if (spent > m_budgetNs) {
                m_days = std::max(m_days / 2, 1);
            }
            if (m_reader->atEnd()) {
                m_promise.addResult(m_reader->result());
                finish();
                return;
            }
        } catch (...) {
            // Any exception, from a step or from building the result, fails the future instead of
            // escaping into the event loop.
            m_promise.setException(std::current_exception());
            finish();
            return;
        }
        // Posting the next step instead of looping hands control back to the event loop between
        // steps, so input and painting run while a long period is read.
        QMetaObject::invokeMethod(this, &SteppedInsights::next, Qt::QueuedConnection);
    }

private:
    // The promise is finished before deletion is scheduled, because destroying it unfinished would
    // cancel the future.
    void finish() {
        m_promise.finish();
        deleteLater();
    }

    std::unique_ptr<InsightsReader> m_reader;
    qint64 m_budgetNs;
    int m_days = InsightsReader::DefaultStepDays;
    QPromise<InsightsData> m_promise;
};

QueryCodec<InsightsData> insightsCodec() {
    return {[](const InsightsData& data) { return QJsonValue(data.toJson()); },
            [](const QJsonValue& json) { return InsightsData::fromJson(json.toObject()); }};
}

} // namespace

QueryKey insightsKey() {
    return {QStringLiteral("insights")};
}

QueryKey vendorInsightsKey() {
    return {QStringLiteral("vendorInsights")};
}

// Example: withFigures({customersKey()}) gives the customers key, the dashboard stats key and
// {"insights"}, the keys a customer creation marks stale.
QList<QueryKey> withFigures(QList<QueryKey> keys) {
    keys << dashboardStatsKey() << insightsKey();
    return keys;
}

QFuture<InsightsData> readInsightsInSteps(db::LocalDatabase& database, const QString& start,
                                          const QString& end, QObject* context, int budgetMs) {
    std::unique_ptr<InsightsReader> reader;
    try {
        reader = std::make_unique<InsightsReader>(database, start, end);
    } catch (...) {
        // A reader that cannot be built still yields a future. The read handed to readNow only
        // rethrows the captured exception, so the caller sees the failure on the future and not as
        // a throw.
        return readNow([error = std::current_exception()]() -> InsightsData {
            std::rethrow_exception(error);
        });
    }
    auto* steps = new SteppedInsights(std::move(reader), budgetMs, context);
    QFuture<InsightsData> future = steps->future();
    // The first step too runs from the event loop: the caller is usually building a screen.
    QMetaObject::invokeMethod(steps, &SteppedInsights::next, Qt::QueuedConnection);
    return future;
}

QueryObserver* useInsights(const Services& services, const QString& start, const QString& end,
                           QObject* owner) {
    // No query (null) until both ends of the period are known.
    if (start.isEmpty() || end.isEmpty()) {
        return nullptr;
    }
    db::LocalDatabase* database = services.database;
    // The steps belong to the cache, which keeps the result when the screen has gone.
    QPointer<QueryCache> cache = services.queryCache;
    // Each period gets its own key, insights then start then end, so each period is cached apart
    // from the others.
    return services.queryCache->watch(QueryOptions<InsightsData>{insightsKey() << start << end,
                                                                 [database, cache, start, end] {
                                                                     return readInsightsInSteps(
                                                                         *database, start, end,
                                                                         cache.data());
                                                                 },
                                                                 insightsCodec()},
                                      owner);
}

QueryObserver* useFirstRecordDay(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    // Under the figures' key: an import or a reset (which clear the cache) is all that can move
    // it earlier, and every figure-changing write marks it stale with the rest.
    return services.queryCache->watch(
        QueryOptions<QString>{
            insightsKey() << QStringLiteral("firstRecordDay"),
            [database] {
                return readNow([database] {
                    // A null QDate, when there is no sale or repair, gives an empty ISO string.
                    return AnalyticsRepository(*database).firstRecordDay().toString(Qt::ISODate);
                });
            },
            QueryCodec<QString>{[](const QString& day) { return QJsonValue(day); },
                                [](const QJsonValue& json) -> std::optional<QString> {
                                    // A stored value that is not a string is refused (nullopt)
                                    // rather than read as an empty day.
                                    if (!json.isString()) {
                                        return std::nullopt;
                                    }
                                    return json.toString();
                                }}},
        owner);
}

QueryObserver* useVendorInsights(const Services& services, QObject* owner) {
    AuthStore* auth = services.remoteAuth;
    api::MarketplaceApi* marketplace = services.marketplace;
    // Figures of whichever account is signed in: never persisted.
    QueryObserver* observer = services.queryCache->watch(
        QueryOptions<QJsonObject>{
            vendorInsightsKey(),
            [auth, marketplace]() -> QFuture<QJsonObject> {
                // Signed in means both objects exist and the marketplace token is present and not
                // empty. Otherwise the answer is an empty object and no request is sent.
                const bool signedIn = auth != nullptr && marketplace != nullptr &&
                                      !auth->state().marketplaceToken.value_or(QString()).isEmpty();
                if (!signedIn) {
                    return readNow([] { return QJsonObject(); });
                }
                return marketplace->getVendorStats().then(
                    [](const QJsonValue& answer) { return answer.toObject(); });
            }},
        owner);
    // Parented to the observer, so it is deleted with it. It fires whether or not a session
    // exists; each refetch rechecks the session.
    auto* refresh = new QTimer(observer);
    refresh->setInterval(VendorRefreshMs);
    QObject::connect(refresh, &QTimer::timeout, observer, &QueryObserver::refetch);
    refresh->start();
    return observer;
}

} // namespace kelvaro::hooks
