#pragma once

#include "api/NetworkStatus.h"

#include <QWidget>

class QLabel;
class QToolButton;

namespace kelvaro {

class AuthStore;
class OfflineStore;
namespace ui {
class Badge;
}

// The bar at the top of the main layout: a warning while the machine is offline (with the
// number of records waiting and a retry button), an information line while queued records
// wait in ERPNext mode, nothing otherwise. Outside ERPNext mode queued records are discarded;
// in ERPNext mode without a site address nothing can sync, so no queue is shown.
class OfflineBanner : public QWidget {
    Q_OBJECT
public:
    OfflineBanner(OfflineStore& offline, AuthStore& auth, api::NetworkStatusTracker& network,
                  QWidget* parent = nullptr);
    ~OfflineBanner() override;

signals:
    // The retry button: the window reloads its content and runs the start-up checks again.
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    OfflineStore& m_offline;
    AuthStore& m_auth;
    api::NetworkStatusTracker& m_network;
    api::NetworkStatusTracker::Unsubscribe m_unsubscribe;
    bool m_online = true;
    QLabel* m_symbol;
    QLabel* m_text;
    ui::Badge* m_badge;
    QToolButton* m_retry;
};

} // namespace kelvaro
