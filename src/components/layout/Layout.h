#pragma once

#include <QFuture>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelvaro {

class AuthStore;

class LocalAuthStore;
class Router;

namespace ui {
class Avatar;
class LanguageSwitcher;
} // namespace ui

namespace api {
class MessagesApi;
}

namespace layout {

class NavButton;

// What the main layout reads and calls. The remote parts may be missing (tests, no marketplace).
struct LayoutContext {
    LocalAuthStore* localAuth = nullptr;
    Router* router = nullptr;
    AuthStore* remoteAuth = nullptr;
    api::MessagesApi* messages = nullptr;
    // Ends the login ("Sign Out": hooks::useLogout on the program's services).
    std::function<void()> logout;
    // The offline banner shown above the screen, or null.
    QWidget* banner = nullptr;
};

// The frame around every screen: the sidebar at the side where the text starts (with the
// product name, "New Repair", the language switcher, the navigation and the user section), the
// offline banner, and the screen. Below 1024 pixels the sidebar folds away behind a header and a
// bottom bar.
class Layout : public QWidget {
    Q_OBJECT
public:
    Layout(LayoutContext context, QWidget* content, QWidget* parent = nullptr);
    ~Layout() override;

    bool isWide() const;
    bool isSidebarOpen() const { return m_sidebarOpen; }
    void setSidebarOpen(bool open);
    int unreadCount() const { return m_unread; }

    // Ends the remote and the local login; the gate then shows the login screen.
    void logout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSidebar();
    QWidget* buildHeader();
    void rebuildNavigation();
    void retranslateUi();
    void refreshUser();
    void refreshCurrent();
    void arrange();
    void go(const QString& address);
    void restartUnreadPolling();
    void pollUnread();
    void setUnread(int count);

    LayoutContext m_context;
    QWidget* m_content;
    QWidget* m_main = nullptr;
    QWidget* m_sidebar = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_bottomBar = nullptr;
    QWidget* m_backdrop = nullptr;
    QVBoxLayout* m_navLayout = nullptr;
    QLabel* m_productName = nullptr;
    QPushButton* m_newRepair = nullptr;
    ui::LanguageSwitcher* m_sidebarLanguage = nullptr;
    QToolButton* m_closeSidebar = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_plusButton = nullptr;
    QLabel* m_headerName = nullptr;
    ui::Avatar* m_avatar = nullptr;
    QLabel* m_userName = nullptr;
    QLabel* m_adminShield = nullptr;
    QLabel* m_roleLabel = nullptr;
    QWidget* m_remoteBox = nullptr;
    QLabel* m_remoteName = nullptr;
    QLabel* m_remoteWord = nullptr;
    QPushButton* m_logout = nullptr;
    QList<NavButton*> m_navButtons;
    QList<NavButton*> m_bottomButtons;
    bool m_sidebarOpen = false;
    bool m_admin = false;
    int m_unread = 0;
    QString m_pollToken;
    QTimer m_unreadTimer;
};

} // namespace layout
} // namespace kelvaro
