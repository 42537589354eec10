/*
 * Replays the repairs waiting in the offline queue, one at a time. A run starts when the network
 * is reported online, either through the subscription made in start() or through checkNow(). A
 * global pointer marks the single live instance. Each entry's "data" goes to
 * RemoteRepairs::createRepairOrder, and the next entry is sent only after the previous answer
 * settles. An entry is taken out of the queue by its "id" on success and stays queued on failure.
 */
#include "api/SyncManager.h"

#include "api/HttpError.h"
#include "api/RemoteRepairs.h"
#include "store/OfflineStore.h"

#include <QJsonObject>

namespace kelvaro::api {

namespace {
SyncManager* g_instance = nullptr;
}

SyncManager::SyncManager(RemoteRepairs& repairs, OfflineStore& offline,
                         NetworkStatusTracker& network, QObject* parent)
    : QObject(parent)
    , m_repairs(repairs)
    , m_offline(offline)
    , m_network(network) {
    // Two replays would send the same queued repair twice.
    Q_ASSERT_X(!g_instance, "SyncManager", "one SyncManager per process");
    if (g_instance) {
        qCritical("[SyncManager] A second replay was made; only one may run per process");
    }
    g_instance = this;
}

SyncManager::~SyncManager() {
    if (m_unsubscribe) {
        m_unsubscribe();
    }
    // Only the instance that owns the global pointer clears it, so destroying a second instance
    // does not clear the first one's registration.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

void SyncManager::start() {
    // The stored unsubscribe handle doubles as the started flag, so a second start() does not
    // subscribe twice.
    if (m_unsubscribe) {
        return;
    }
    m_unsubscribe = m_network.subscribe([this](bool online) {
        if (online) {
            sync();
        }
    });
    checkNow();
}

void SyncManager::checkNow() {
    if (m_network.isOnline()) {
        sync();
    }
}

void SyncManager::sync() {
    if (m_running) {
        return;
    }
    // A copy of the queue is taken when the run begins; repairs queued during the run are not part
    // of it and wait for the next sync().
    const QJsonArray entries = m_offline.state().pendingRepairs;
    if (entries.isEmpty()) {
        return;
    }
    m_running = true;
    qInfo("[SyncManager] Syncing %d pending repairs...", int(entries.size()));
    replayNext(entries, 0, 0, 0);
}

void SyncManager::replayNext(QJsonArray entries, int index, int synced, int failed) {
    // runFinished is emitted only when a run actually started; an empty queue returns earlier and
    // emits nothing.
    if (index >= entries.size()) {
        m_running = false;
        emit runFinished(synced, failed);
        return;
    }
    const QJsonObject entry = entries.at(index).toObject();
    const QString id = entry.value(QStringLiteral("id")).toString();
    const auto next = [this, entries, index](int s, int f) {
        replayNext(entries, index + 1, s, f);
    };
    QFuture<QJsonObject> sent;
    try {
        sent = m_repairs.createRepairOrder(entry.value(QStringLiteral("data")).toObject());
    } catch (const std::exception& e) {
        qWarning("[SyncManager] Failed to sync repair: %s %s", qPrintable(id), e.what());
        // A synchronous throw from createRepairOrder counts as one failure, and the run goes on to
        // the next entry.
        next(synced, failed + 1);
        return;
    }
    sent.then(this,
              [this, id, next, synced, failed](const QJsonObject&) {
                  m_offline.removePendingRepair(id);
                  qInfo("[SyncManager] Successfully synced repair: %s", qPrintable(id));
                  next(synced + 1, failed);
              })
        .onFailed(this, [id, next, synced, failed](const std::exception& e) {
            qWarning("[SyncManager] Failed to sync repair: %s %s", qPrintable(id), e.what());
            next(synced, failed + 1);
        });
}

} // namespace kelvaro::api
