#pragma once

#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"

#include <QFutureWatcher>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kelvaro {
class SettingsStore;
}

namespace kelvaro::hooks {

// The shared cache of query results through which screens read data. A result is fresh for
// five minutes (served without fetching), kept for a day after the last screen showing it
// closes, and fetched again when a screen shows it stale. A failed fetch is retried once after
// a second. Data-access modules mark keys stale after their writes; results on screen are then
// read again at once. Successful results with a codec are persisted to the settings store (at
// most once a second) and restored at start unless the persisted cache is older than a week.
class QueryCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 StaleTimeMs = 5LL * 60 * 1000;
    static constexpr qint64 GcTimeMs = 24LL * 60 * 60 * 1000;
    static constexpr int RetryCount = 1;
    static constexpr int RetryDelayMs = 1000;
    static constexpr int PersistThrottleMs = 1000;
    static constexpr qint64 MaxPersistedAgeMs = 7LL * 24 * 60 * 60 * 1000;
    static constexpr auto SettingsKey = "kelvaro-query-cache";

    // Milliseconds since 1970-01-01 UTC; tests pass their own.
    using Clock = std::function<qint64()>;
    using Fetcher = std::function<QFuture<QVariant>()>;
    struct Codec {
        std::function<QJsonValue(const QVariant&)> encode;
        std::function<std::optional<QVariant>(const QJsonValue&)> decode;
    };

    // Without `settings` nothing is persisted.
    explicit QueryCache(SettingsStore* settings = nullptr, Clock clock = {},
                        QObject* parent = nullptr);
    ~QueryCache() override;

    // Starts showing `options`'s result in `owner` (the observer is its child): fetches when
    // there is no result or it is stale, else serves the cached one.
    template <typename T>
    QueryObserver* watch(const QueryOptions<T>& options, QObject* owner) {
        auto fetch = options.fetch;
        Fetcher fetcher = [fetch] {
            return fetch().then([](T value) { return QVariant::fromValue(std::move(value)); });
        };
        std::optional<Codec> codec;
        if (options.persistAs) {
            const QueryCodec<T> typed = *options.persistAs;
            codec =
                Codec{[typed](const QVariant& value) { return typed.toJson(value.value<T>()); },
                      [typed](const QJsonValue& json) -> std::optional<QVariant> {
                          const std::optional<T> value = typed.fromJson(json);
                          return value ? std::optional(QVariant::fromValue(*value)) : std::nullopt;
                      }};
        }
        return watchUntyped(options.key, std::move(fetcher), std::move(codec), owner);
    }

    // A write through the cache: once `write` succeeds, every key under each prefix of
    // `stale` is marked stale (results on screen are read again at once); then the returned
    // future resolves with the write's result. A failure passes through unchanged. The result
    // arrives even if the cache is gone by then (a reload): the write happened all the same.
    template <typename T>
    QFuture<T> mutation(QFuture<T> write, QList<QueryKey> stale) {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        // Not a child of the cache: destroying the cache must neither drop the result nor
        // cancel the caller's continuations half-way through its own destruction.
        auto* watcher = new QFutureWatcher<T>();
        connect(watcher, &QFutureWatcherBase::finished, watcher,
                [cache = QPointer<QueryCache>(this), watcher, promise, stale = std::move(stale)] {
                    watcher->deleteLater();
                    QFuture<T> done = watcher->future();
                    try {
                        done.waitForFinished();
                    } catch (...) {
                        promise->setException(std::current_exception());
                        promise->finish();
                        return;
                    }
                    if (cache) {
                        for (const QueryKey& prefix : stale) {
                            cache->invalidateQueries(prefix);
                        }
                    }
                    if constexpr (!std::is_void_v<T>) {
                        if (done.resultCount() > 0) {
                            promise->addResult(done.result());
                        }
                    }
                    promise->finish();
                });
        watcher->setFuture(write);
        return promise->future();
    }

    QueryObserver* watchUntyped(const QueryKey& key, Fetcher fetcher, std::optional<Codec> codec,
                                QObject* owner);

    // Marks every result whose key starts with `prefix` stale; shown ones are fetched again
    // now (a fetch already running for them is superseded).
    void invalidateQueries(const QueryKey& prefix);
    // Forgets every result under `prefix` (shown ones start over as pending).
    void removeQueries(const QueryKey& prefix);
    void clear() { removeQueries({}); }

    // Offline first: a first attempt always runs, but a retry waits for the network, and
    // stale results on screen are fetched again when it returns.
    void setOnline(bool online);
    bool isOnline() const { return m_online; }

    // Reads the persisted cache (discarded when older than a week) and from then on saves
    // after changes.
    void restore();
    // Writes the persisted cache now (at close). After changes it is written on its own, at
    // most once a second, turned into text on a worker thread: long lists would otherwise
    // hold the interface thread for tens of milliseconds.
    void persistNow();
    // Drops results no screen has shown for a day.
    void collectGarbage();

    bool contains(const QueryKey& key) const;
    int size() const { return static_cast<int>(m_entries.size()); }
    qint64 now() const { return m_clock(); }

private:
    friend class QueryObserver;
    struct Entry;

    static QString hashKey(const QueryKey& key);
    static bool startsWith(const QueryKey& key, const QueryKey& prefix);
    Entry* find(const QString& hash) const;
    bool isStale(const Entry& entry) const;
    void fetch(Entry& entry);
    void attempt(const QString& hash, quint64 fetchId, int attemptNo);
    void finishAttempt(const QString& hash, quint64 fetchId, int attemptNo, QFuture<QVariant> done);
    void notify(const Entry& entry);
    void unobserve(const QString& hash, QueryObserver* observer);
    void schedulePersist();
    void persistInBackground();
    QJsonObject persistedState() const;

    SettingsStore* m_settings;
    Clock m_clock;
    std::unordered_map<QString, std::unique_ptr<Entry>> m_entries;
    QTimer m_persistTimer;
    QTimer m_gcTimer;
    bool m_persisting = false;
    quint64 m_persistGeneration = 0; // the newest write wins, whichever text is ready first
    bool m_online = true;
};

} // namespace kelvaro::hooks
