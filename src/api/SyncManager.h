#pragma once

#include "api/NetworkStatus.h"

#include <QJsonArray>
#include <QObject>

namespace kelvaro {
class OfflineStore;
}

namespace kelvaro::api {

class RemoteRepairs;

// The replay of the offline queue: queued repairs are sent, one after another, each time the
// network comes back. One per process, made at start-up; a reload of the interface only calls
// checkNow(), which never starts a second run while one is under way.
class SyncManager : public QObject {
    Q_OBJECT
public:
    SyncManager(RemoteRepairs& repairs, OfflineStore& offline, NetworkStatusTracker& network,
                QObject* parent = nullptr);
    ~SyncManager() override;

    // Subscribes to the network status and runs the creation-time check. The program calls it
    // once the stored credentials have been read, so a replay never goes out without them.
    void start();
    // The online check of start-up, repeated by a reload.
    void checkNow();
    // Replays the queued repairs; dropped (not deferred) while a run is under way.
    void sync();
    bool isRunning() const { return m_running; }

signals:
    void runFinished(int synced, int failed);

private:
    void replayNext(QJsonArray entries, int index, int synced, int failed);

    RemoteRepairs& m_repairs;
    OfflineStore& m_offline;
    NetworkStatusTracker& m_network;
    NetworkStatusTracker::Unsubscribe m_unsubscribe;
    bool m_running = false;
};

} // namespace kelvaro::api
