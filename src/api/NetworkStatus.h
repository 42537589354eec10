#pragma once

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

namespace kelvaro::api {

// Whether the machine is online, and who wants to know when that changes. The program feeds it
// from the platform (QNetworkInformation) at start-up; tests set it themselves.
class NetworkStatusTracker : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(bool online)>;
    using Unsubscribe = std::function<void()>;

    explicit NetworkStatusTracker(QObject* parent = nullptr);

    bool isOnline() const { return m_online; }
    // Listeners are called after each change, in the order they subscribed. The returned
    // operation removes this subscription (doing nothing when it is already gone).
    Unsubscribe subscribe(Listener listener);
    void setOnline(bool online);

    // Follows the platform's reachability from now on; online when the platform offers no
    // indicator.
    void followPlatform();

private:
    bool m_online = true;
    int m_nextId = 0;
    std::vector<std::pair<int, Listener>> m_listeners;
};

// The process-wide tracker.
NetworkStatusTracker& networkStatus();
bool getNetworkStatus();
NetworkStatusTracker::Unsubscribe subscribeToNetworkStatus(NetworkStatusTracker::Listener listener);

} // namespace kelvaro::api
