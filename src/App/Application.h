#pragma once

#include "hooks/Services.h"
#include "shell/MainWindow.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kelvaro {

class CartStore;
class I18n;
class LocalAuthStore;
class RepairStore;
class Router;
class SettingsStore;
class WishlistStore;

namespace hooks {
class AutoBackup;
class QueryCache;
class SaveStatus;
} // namespace hooks

namespace db {
class LocalDatabase;
}

namespace api {
class RemoteServices;
}

// Makes the shared services in one place, runs the start-up sequence and hands the main
// window its content.
class Application : public QObject {
    Q_OBJECT
public:
    explicit Application(QObject* parent = nullptr);
    ~Application() override;

    // The start-up sequence. Runs again on every reload: whatever it makes is made afresh.
    void start();
    // Rebuilds the whole interface: the window's content and every dialog over it go, then the
    // start-up sequence runs again (the database reopens from its stored image when it was
    // reset). Also reached through kelvaro::requestReload().
    void reload();

    MainWindow* window() const { return m_window; }
    SettingsStore& settings() const { return *m_settings; }
    I18n& i18n() const { return *m_i18n; }
    db::LocalDatabase& database() const { return *m_database; }
    api::RemoteServices& remote() const { return *m_remote; }
    LocalAuthStore& localAuth() const { return *m_localAuth; }
    hooks::QueryCache& queryCache() const { return *m_queryCache; }
    hooks::SaveStatus& saveStatus() const { return *m_saveStatus; }
    Router& router() const { return *m_router; }
    // The shared objects as the screens of the current start get them.
    const Services& services() const { return m_services; }

signals:
    // Before a reload tears the interface down: objects holding copies of data drop them.
    void reloading();

private:
    // Whether the window may close now. Runs the last save first; while changes are still not
    // on disk it asks, offers a copy of the database elsewhere, and answers later by closing
    // the window again.
    bool mayClose();
    void askBeforeQuitting();
    void shutDown();

    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<I18n> m_i18n;
    std::unique_ptr<db::LocalDatabase> m_database;
    std::unique_ptr<api::RemoteServices> m_remote;
    std::function<void()> m_stopFollowingNetwork;
    // The current address outlives logins and reloads.
    std::unique_ptr<Router> m_router;
    // The intake's entries survive leaving the screen and reloads alike.
    std::unique_ptr<RepairStore> m_repairStore;
    // Made afresh by every start.
    std::unique_ptr<LocalAuthStore> m_localAuth;
    std::unique_ptr<hooks::QueryCache> m_queryCache;
    std::unique_ptr<CartStore> m_cart;
    std::unique_ptr<WishlistStore> m_wishlist;
    QPointer<MainWindow> m_window;
    Services m_services;
    // Made once: its daily timer and a backup in flight outlive reloads.
    std::unique_ptr<hooks::AutoBackup> m_autoBackup;
    std::unique_ptr<hooks::SaveStatus> m_saveStatus;
    // The user chose to quit with changes not on disk (or saved a copy first).
    bool m_quitConfirmed = false;
    bool m_asking = false;
};

} // namespace kelvaro
