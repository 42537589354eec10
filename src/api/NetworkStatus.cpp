#include "api/NetworkStatus.h"

#include <QNetworkInformation>
#include <QPointer>

namespace kelvaro::api {

NetworkStatusTracker::NetworkStatusTracker(QObject* parent)
    : QObject(parent) {}

NetworkStatusTracker::Unsubscribe NetworkStatusTracker::subscribe(Listener listener) {
    const int id = ++m_nextId;
    m_listeners.emplace_back(id, std::move(listener));
    QPointer<NetworkStatusTracker> self(this);
    return [self, id] {
        if (!self) {
            return;
        }
        auto& list = self->m_listeners;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->first == id) {
                list.erase(it);
                return;
            }
        }
    };
}

void NetworkStatusTracker::setOnline(bool online) {
    if (online == m_online) {
        return;
    }
    m_online = online;
    // A listener may unsubscribe while being called: walk a copy.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        listener(online);
    }
}

void NetworkStatusTracker::followPlatform() {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qInfo("No network indicator on this platform; assuming online");
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    const auto apply = [this](QNetworkInformation::Reachability r) {
        // Unknown counts as online: better to try and fail than to hold work back.
        setOnline(r != QNetworkInformation::Reachability::Disconnected);
    };
    apply(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this, apply);
}

NetworkStatusTracker& networkStatus() {
    // Never destroyed: it may be connected to the platform's indicator, which Qt tears down
    // on its own schedule at exit.
    static auto* tracker = new NetworkStatusTracker;
    return *tracker;
}

bool getNetworkStatus() {
    return networkStatus().isOnline();
}

NetworkStatusTracker::Unsubscribe
subscribeToNetworkStatus(NetworkStatusTracker::Listener listener) {
    return networkStatus().subscribe(std::move(listener));
}

} // namespace kelvaro::api
