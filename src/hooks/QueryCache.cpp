/*
 * Caches query results by key: watchUntyped creates or reuses an entry stored under the compact
 * JSON of the key, attaches a QueryObserver, and fetches when there is no data or the data is
 * stale. Each fetch takes a new fetchId; attempt and finishAttempt find the entry again by hash
 * and drop results whose id is no longer current, retry failures after a delay, and park a retry
 * while offline until setOnline(true). Observers hold only the hash and read the entry through
 * find on each call. Successful results with a codec are persisted through SettingsStore,
 * throttled and serialized on a worker; restore() brings them back undecoded until a screen
 * watches the key, and a timer removes entries left unwatched for GcTimeMs.
 */
#include "hooks/QueryCache.h"

#include "utils/Futures.h"
#include "utils/SettingsStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvaro::hooks {

// One cached query, owned by m_entries under its hash; callbacks look it up again by hash, so a
// removed entry is seen as null rather than dangling.
struct QueryCache::Entry {
    QueryKey key;
    QString hash;
    Fetcher fetcher;
    std::optional<Codec> codec;

    QueryStatus status = QueryStatus::Pending;
    QVariant data;
    // Separate from status: a failed refetch sets Error but keeps the earlier data, and a reset
    // entry is Pending with no data.
    bool hasData = false;
    // A persisted result not yet read back (it needs the codec of a screen's query).
    std::optional<QJsonValue> restored;
    QString error;
    qint64 dataUpdatedAt = 0;
    // Makes isStale true whatever the age until the next successful fetch.
    bool invalidated = false;

    bool fetching = false;
    // Raised by each fetch; callbacks carry the value they started with and stop when it no longer
    // matches.
    quint64 fetchId = 0;
    // A retry waiting for the network to return: the attempt number it will run as.
    std::optional<int> pendingRetry;

    QList<QueryObserver*> observers;
    // The GC measures from this: set when the last observer leaves and when an entry is restored.
    qint64 unusedSince = 0;
};

QueryCache::QueryCache(SettingsStore* settings, Clock clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentMSecsSinceEpoch)) {
    // Single-shot and only started when idle, so any number of changes within PersistThrottleMs
    // lead to one write.
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(PersistThrottleMs);
    connect(&m_persistTimer, &QTimer::timeout, this, &QueryCache::persistInBackground);
    m_gcTimer.setInterval(60 * 1000);
    connect(&m_gcTimer, &QTimer::timeout, this, &QueryCache::collectGarbage);
    m_gcTimer.start();
}

// Observers may outlive the cache through their owners: clearing their pointer stops their
// destructors calling back and makes their getters return defaults.
QueryCache::~QueryCache() {
    for (auto& [hash, entry] : m_entries) {
        for (QueryObserver* observer : std::as_const(entry->observers)) {
            observer->m_cache = nullptr;
        }
    }
}

// Example: the key {"items","42"} becomes ["items","42"], distinct from the one-element key
// {"items,42"}.
QString QueryCache::hashKey(const QueryKey& key) {
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(key)).toJson(QJsonDocument::Compact));
}

// Compares whole elements: {"items"} matches {"items","42"} but not {"itemsX"}, and an empty
// prefix matches every key.
bool QueryCache::startsWith(const QueryKey& key, const QueryKey& prefix) {
    if (prefix.size() > key.size()) {
        return false;
    }
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (key.at(i) != prefix.at(i)) {
            return false;
        }
    }
    return true;
}

QueryCache::Entry* QueryCache::find(const QString& hash) const {
    const auto it = m_entries.find(hash);
    return it == m_entries.end() ? nullptr : it->second.get();
}

bool QueryCache::contains(const QueryKey& key) const {
    return find(hashKey(key)) != nullptr;
}

bool QueryCache::isStale(const Entry& entry) const {
    return entry.invalidated || now() - entry.dataUpdatedAt >= StaleTimeMs;
}

QueryObserver* QueryCache::watchUntyped(const QueryKey& key, Fetcher fetcher,
                                        std::optional<Codec> codec, QObject* owner) {
    const QString hash = hashKey(key);
    std::unique_ptr<Entry>& slot = m_entries[hash];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->key = key;
        slot->hash = hash;
    }
    Entry& entry = *slot;
    // The latest screen's definition wins (same key, same query).
    entry.fetcher = std::move(fetcher);
    entry.codec = std::move(codec);
    // A persisted value is decoded on its first watch; with no codec or a failed decode it is
    // dropped, the entry goes Pending and the next persist leaves it out.
    if (entry.restored) {
        const std::optional<QVariant> value =
            entry.codec ? entry.codec->decode(*entry.restored) : std::nullopt;
        entry.restored.reset();
        if (value) {
            entry.data = *value;
            entry.hasData = true;
            entry.status = QueryStatus::Success;
        } else {
            entry.status = QueryStatus::Pending;
            schedulePersist();
        }
    }
    auto* observer = new QueryObserver(this, hash, key, owner);
    entry.observers.append(observer);
    // A restored entry keeps showing its data while a stale one is fetched again.
    if (!entry.hasData || isStale(entry)) {
        fetch(entry);
    }
    return observer;
}

void QueryCache::unobserve(const QString& hash, QueryObserver* observer) {
    if (Entry* entry = find(hash)) {
        entry->observers.removeOne(observer);
        if (entry->observers.isEmpty()) {
            entry->unusedSince = now();
        }
    }
}

void QueryCache::notify(const Entry& entry) {
    // A copy: a screen reacting to the change may close and take its observer with it.
    const QList<QueryObserver*> observers = entry.observers;
    const QString hash = entry.hash;
    for (QueryObserver* observer : observers) {
        // Checked again per observer: an earlier observer's reaction may have removed this one or
        // the entry.
        const Entry* current = find(hash);
        if (current != nullptr && current->observers.contains(observer)) {
            emit observer->changed();
        }
    }
}

void QueryCache::fetch(Entry& entry) {
    // A new fetch supersedes a running one: its result may predate the change that made the
    // entry stale.
    entry.fetching = true;
    entry.pendingRetry.reset();
    const quint64 fetchId = ++entry.fetchId;
    // Observers learn at once that a fetch is running.
    notify(entry);
    attempt(entry.hash, fetchId, 0);
}

void QueryCache::attempt(const QString& hash, quint64 fetchId, int attemptNo) {
    Entry* entry = find(hash);
    if (entry == nullptr || entry->fetchId != fetchId) {
        return;
    }
    QFuture<QVariant> running;
    try {
        // A fetcher that throws at once becomes a failed future, so it takes the same retry path
        // as a future that fails.
        running = entry->fetcher();
    } catch (...) {
        running = readNow(
            [error = std::current_exception()]() -> QVariant { std::rethrow_exception(error); });
    }
    auto* watcher = new QFutureWatcher<QVariant>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, hash, fetchId, attemptNo] {
                watcher->deleteLater();
                finishAttempt(hash, fetchId, attemptNo, watcher->future());
            });
    watcher->setFuture(running);
}

void QueryCache::finishAttempt(const QString& hash, quint64 fetchId, int attemptNo,
                               QFuture<QVariant> done) {
    Entry* entry = find(hash);
    if (entry == nullptr || entry->fetchId != fetchId) {
        return; // removed, or superseded by a newer fetch
    }
    QString failure;
    try {
        // waitForFinished rethrows a stored exception; a cancelled future or one without a result
        // also counts as a failure.
        done.waitForFinished();
        if (done.isCanceled() || done.resultCount() == 0) {
            failure = QStringLiteral("Cancelled");
        }
    } catch (...) {
        failure = kelvaro::failureMessage(std::current_exception());
    }
    if (failure.isEmpty()) {
        // The result replaced may be a list of tens of thousands of records: freeing it takes
        // milliseconds, so it is let go on a worker thread (results are plain values).
        if (entry->hasData) {
            (void)QtConcurrent::run([previous = std::exchange(entry->data, QVariant())] {});
        }
        entry->data = done.result();
        entry->hasData = true;
        entry->restored.reset();
        entry->status = QueryStatus::Success;
        entry->error.clear();
        entry->dataUpdatedAt = now();
        entry->invalidated = false;
        entry->fetching = false;
        notify(*entry);
        schedulePersist();
        return;
    }
    // Attempt 0 is the first try, so there are RetryCount + 1 attempts in all, RetryDelayMs apart.
    if (attemptNo < RetryCount) {
        QTimer::singleShot(RetryDelayMs, this, [this, hash, fetchId, attemptNo] {
            Entry* waiting = find(hash);
            if (waiting == nullptr || waiting->fetchId != fetchId) {
                return;
            }
            if (!m_online) {
                // Parked until setOnline(true); fetching stays true, which isPaused and the GC
                // both take into account.
                waiting->pendingRetry = attemptNo + 1;
                notify(*waiting);
                return;
            }
            attempt(hash, fetchId, attemptNo + 1);
        });
        return;
    }
    qWarning("Query %s failed: %s", qPrintable(hash), qPrintable(failure));
    // The earlier data, if any, is kept beside the error.
    entry->status = QueryStatus::Error;
    entry->error = failure;
    entry->fetching = false;
    notify(*entry);
    schedulePersist(); // an errored query leaves the persisted cache
}

void QueryCache::invalidateQueries(const QueryKey& prefix) {
    QList<QString> shown;
    for (auto& [hash, entry] : m_entries) {
        if (startsWith(entry->key, prefix)) {
            // Unwatched entries are only marked; their next watch finds them stale and fetches.
            entry->invalidated = true;
            if (!entry->observers.isEmpty()) {
                shown.append(hash);
            }
        }
    }
    // Fetching notifies observers, whose reactions may watch or drop queries, so the map is not
    // walked while fetching.
    for (const QString& hash : shown) {
        if (Entry* entry = find(hash)) {
            fetch(*entry);
        }
    }
}

void QueryCache::removeQueries(const QueryKey& prefix) {
    QList<QString> shown;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = *it->second;
        if (!startsWith(entry.key, prefix)) {
            ++it;
        } else if (entry.observers.isEmpty()) {
            // Unwatched matches are dropped outright; their running fetches find no entry and
            // stop.
            it = m_entries.erase(it);
        } else {
            // Shown: start over in place so its observers stay attached.
            entry.status = QueryStatus::Pending;
            entry.data = QVariant();
            entry.hasData = false;
            entry.restored.reset();
            entry.error.clear();
            entry.invalidated = false;
            shown.append(it->first);
            ++it;
        }
    }
    for (const QString& hash : shown) {
        if (Entry* entry = find(hash)) {
            fetch(*entry);
        }
    }
    schedulePersist();
}

void QueryCache::setOnline(bool online) {
    if (m_online == online) {
        return;
    }
    m_online = online;
    // Going offline only records the state; retries that come due then park themselves.
    if (!online) {
        return;
    }
    QList<QString> refetch;
    QList<std::pair<QString, int>> retries;
    for (auto& [hash, entry] : m_entries) {
        // Parked retries resume at their attempt number under the current fetchId; watched, idle,
        // stale entries with data fetch afresh.
        if (entry->pendingRetry) {
            retries.append({hash, *entry->pendingRetry});
        } else if (!entry->observers.isEmpty() && !entry->fetching && entry->hasData &&
                   isStale(*entry)) {
            refetch.append(hash);
        }
    }
    for (const auto& [hash, attemptNo] : retries) {
        if (Entry* entry = find(hash)) {
            entry->pendingRetry.reset();
            attempt(hash, entry->fetchId, attemptNo);
        }
    }
    for (const QString& hash : refetch) {
        if (Entry* entry = find(hash)) {
            fetch(*entry);
        }
    }
}

void QueryCache::collectGarbage() {
    const qint64 current = now();
    bool removed = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry& entry = *it->second;
        // Only an entry with no observer, no running fetch and no parked retry, unwatched for
        // GcTimeMs, is removed.
        if (entry.observers.isEmpty() && !entry.fetching && !entry.pendingRetry &&
            current - entry.unusedSince >= GcTimeMs) {
            it = m_entries.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) {
        schedulePersist();
    }
}

void QueryCache::schedulePersist() {
    // Nothing is written before restore() has enabled persisting.
    if (m_persisting && m_settings != nullptr && !m_persistTimer.isActive()) {
        m_persistTimer.start();
    }
}

QJsonObject QueryCache::persistedState() const {
    QJsonArray queries;
    for (const auto& [hash, entry] : m_entries) {
        // Errored or pending entries drop out of the persisted cache.
        if (entry->status != QueryStatus::Success) {
            continue;
        }
        QJsonValue data;
        // A restored value not yet decoded is written back as it was, so persisting before a
        // screen watches it keeps it.
        if (entry->restored) {
            data = *entry->restored;
        } else if (entry->codec && entry->hasData) {
            data = entry->codec->encode(entry->data);
        } else {
            continue; // never persisted
        }
        queries.append(QJsonObject{{QStringLiteral("key"), QJsonArray::fromStringList(entry->key)},
                                   {QStringLiteral("data"), data},
                                   {QStringLiteral("dataUpdatedAt"), entry->dataUpdatedAt}});
    }
    // restore() checks the age of the whole cache against this timestamp.
    return {{QStringLiteral("timestamp"), now()}, {QStringLiteral("queries"), queries}};
}

void QueryCache::persistNow() {
    m_persistTimer.stop();
    if (!m_persisting || m_settings == nullptr) {
        return;
    }
    // The background write checks this number and discards its text if it has changed.
    ++m_persistGeneration; // a background write still running is now outdated
    m_settings->setValue(
        QLatin1String(SettingsKey),
        QString::fromUtf8(QJsonDocument(persistedState()).toJson(QJsonDocument::Compact)));
}

void QueryCache::persistInBackground() {
    m_persistTimer.stop();
    if (!m_persisting || m_settings == nullptr) {
        return;
    }
    // Gathering the results shares their data; only the text is made on the worker.
    const quint64 generation = ++m_persistGeneration;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Example: a background write started as 5 finds 6 after a persistNow and discards its
        // older text.
        if (generation == m_persistGeneration && m_settings != nullptr) {
            m_settings->setValue(QLatin1String(SettingsKey), watcher->result());
        }
    });
    // persistedState() runs here on the calling thread; only the JSON text is built on the worker.
    watcher->setFuture(QtConcurrent::run([state = persistedState()] {
        return QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact));
    }));
}

void QueryCache::restore() {
    if (m_settings == nullptr) {
        return;
    }
    // Enabled even when nothing was stored, so later results are persisted.
    m_persisting = true;
    const std::optional<QString> text = m_settings->value(QLatin1String(SettingsKey));
    if (!text) {
        return;
    }
    const QJsonObject persisted = QJsonDocument::fromJson(text->toUtf8()).object();
    const QJsonValue timestamp = persisted.value(QStringLiteral("timestamp"));
    const qint64 current = now();
    // A missing timestamp, or one older than MaxPersistedAgeMs, discards every stored query.
    if (!timestamp.isDouble() || current - timestamp.toInteger() > MaxPersistedAgeMs) {
        qInfo("Discarding the persisted query cache (too old or unreadable)");
        m_settings->remove(QLatin1String(SettingsKey));
        return;
    }
    const QJsonArray queries = persisted.value(QStringLiteral("queries")).toArray();
    for (const QJsonValue& item : queries) {
        const QJsonObject query = item.toObject();
        QueryKey key;
        for (const QJsonValue& part : query.value(QStringLiteral("key")).toArray()) {
            key.append(part.toString());
        }
        // Entries with an empty key or no data are skipped.
        if (key.isEmpty() || !query.contains(QStringLiteral("data"))) {
            continue;
        }
        const QString hash = hashKey(key);
        if (find(hash) != nullptr) {
            continue; // already fetched in this run: newer
        }
        auto entry = std::make_unique<Entry>();
        entry->key = key;
        entry->hash = hash;
        entry->restored = query.value(QStringLiteral("data"));
        entry->status = QueryStatus::Success;
        // The original fetch time is kept, so staleness counts from then.
        entry->dataUpdatedAt = query.value(QStringLiteral("dataUpdatedAt")).toInteger();
        // Restored entries get the full GcTimeMs before the GC may remove them.
        entry->unusedSince = current;
        m_entries.emplace(hash, std::move(entry));
    }
}

// ---- QueryObserver ----

QueryObserver::QueryObserver(QueryCache* cache, QString hash, QueryKey key, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_hash(std::move(hash))
    , m_key(std::move(key)) {}

QueryObserver::~QueryObserver() {
    if (m_cache) {
        m_cache->unobserve(m_hash, this);
    }
}

QueryStatus QueryObserver::status() const {
    const auto* entry = m_cache ? m_cache->find(m_hash) : nullptr;
    // Each getter returns a default when the cache is gone or the entry was removed.
    return entry ? entry->status : QueryStatus::Pending;
}

bool QueryObserver::isFetching() const {
    const auto* entry = m_cache ? m_cache->find(m_hash) : nullptr;
    return entry && entry->fetching;
}

bool QueryObserver::isPaused() const {
    const auto* entry = m_cache ? m_cache->find(m_hash) : nullptr;
    return entry && entry->pendingRetry.has_value();
}

QString QueryObserver::error() const {
    const auto* entry = m_cache ? m_cache->find(m_hash) : nullptr;
    return entry ? entry->error : QString();
}

bool QueryObserver::hasData() const {
    const auto* entry = m_cache ? m_cache->find(m_hash) : nullptr;
    return entry && entry->hasData;
}

QVariant QueryObserver::rawData() const {
    const auto* entry = m_cache ? m_cache->find(m_hash) : nullptr;
    return entry ? entry->data : QVariant();
}

void QueryObserver::refetch() {
    if (m_cache) {
        if (auto* entry = m_cache->find(m_hash)) {
            // Supersedes any fetch that is running, like any other fetch.
            m_cache->fetch(*entry);
        }
    }
}

} // namespace kelvaro::hooks
