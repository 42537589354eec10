#include "App/Application.h"

#include "api/MarketplaceClient.h"
#include "api/NetworkStatus.h"
#include "api/RemoteServices.h"
#include "App/GateScreens.h"
#include "App/MarketplacePanel.h"
#include "App/RouteView.h"
#include "components/auth/RequireLocalAuth.h"
#include "components/layout/Layout.h"
#include "components/OfflineBanner.h"
#include "components/SaveBanner.h"
#include "components/ui/Accessibility.h"
#include "components/ui/Dialogs.h"
#include "components/ui/Fonts.h"
#include "components/ui/NoticeArea.h"
#include "components/ui/Style.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "hooks/AutoBackup.h"
#include "hooks/QueryCache.h"
#include "hooks/SaveStatus.h"
#include "hooks/Services.h"
#include "hooks/useDevices.h"
#include "hooks/useLogout.h"
#include "i18n/I18n.h"
#include "shell/MainWindow.h"
#include "store/CartStore.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/Reload.h"
#include "store/RepairStore.h"
#include "store/Router.h"
#include "store/WishlistStore.h"
#include "utils/Futures.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QVBoxLayout>

namespace kelvaro {

Application::Application(QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<SettingsStore>(SettingsStore::defaultPath()))
    , m_i18n(std::make_unique<I18n>(m_settings.get()))
    , m_database(std::make_unique<db::LocalDatabase>(m_settings.get(),
                                                     db::LocalDatabase::defaultStoreRoot()))
    , m_remote(std::make_unique<api::RemoteServices>(*m_settings))
    , m_router(std::make_unique<Router>())
    , m_repairStore(std::make_unique<RepairStore>())
    , m_window(new MainWindow)
    , m_autoBackup(std::make_unique<hooks::AutoBackup>(*m_settings, *m_database))
    , m_saveStatus(std::make_unique<hooks::SaveStatus>(*m_database)) {
    ui::applyApplicationFont();
    ui::applyApplicationStyle(*qApp);
    ui::installAccessibility();
    // The intake wizard's "Marketplace Gsm" dialog shows the marketplace search panel.
    registerMarketplacePanel();
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setCloseGuard([this] { return mayClose(); });
    connect(m_window, &MainWindow::closing, this, &Application::shutDown);
    new ui::NoticeArea(m_window);
    // The whole window reads the way its language does, setup and login included.
    connect(m_i18n.get(), &I18n::languageChanged, m_window,
            [this] { m_window->setLayoutDirection(m_i18n->layoutDirection()); });
    connect(&ReloadRequests::instance(), &ReloadRequests::requested, this, &Application::reload,
            Qt::QueuedConnection);
}

Application::~Application() {
    if (m_stopFollowingNetwork) {
        m_stopFollowingNetwork();
    }
    delete m_window;
}

void Application::start() {
    // 1. The persisted application states, each from its own key.
    m_localAuth = std::make_unique<LocalAuthStore>(*m_settings);
    m_cart = std::make_unique<CartStore>(*m_settings);
    m_wishlist = std::make_unique<WishlistStore>(*m_settings);
    // 2. Localisation.
    m_i18n->init();
    m_window->setLayoutDirection(m_i18n->layoutDirection());
    // 3. The remote side: stored credentials and the offline replay (a reload only repeats the
    // replay's online check).
    m_remote->start();
    // 5. The query-result cache.
    m_queryCache = std::make_unique<hooks::QueryCache>(m_settings.get());
    // A failed query's retry waits for the network to come back.
    if (!m_stopFollowingNetwork) {
        m_stopFollowingNetwork = api::subscribeToNetworkStatus([this](bool online) {
            if (m_queryCache) {
                m_queryCache->setOnline(online);
            }
        });
    }
    // 6. The database; a failure is only logged here: the gate retries and reports it.
    whenFinished(
        this, m_database->initDatabase(),
        [this] {
            qInfo("Local database initialized");
            m_autoBackup->start();
            // Devices an earlier version queued for a site this shop does not have join its
            // own catalogue.
            Services queue;
            queue.database = m_database.get();
            queue.queryCache = m_queryCache.get();
            queue.remoteAuth = &m_remote->auth();
            queue.offline = &m_remote->offline();
            hooks::useAdoptQueuedDevices(queue);
        },
        [](const QString& message) {
            qCritical("Failed to initialize database: %s", qPrintable(message));
        });
    // 7. The persisted query results (discarded when older than a week), saved from now on.
    m_queryCache->restore();
    // Results read from a database that an import or a reset replaced are not true any more:
    // none may be served, nor written back to the settings by the reload that follows.
    connect(m_database.get(), &db::LocalDatabase::replaced, m_queryCache.get(),
            [cache = m_queryCache.get()] {
                cache->clear();
                cache->persistNow();
            });
    // 8. The interface: the gate with the route table inside it (the notice area is the
    // window's own).
    Services services;
    services.settings = m_settings.get();
    services.database = m_database.get();
    services.queryCache = m_queryCache.get();
    services.localAuth = m_localAuth.get();
    services.router = m_router.get();
    services.repairStore = m_repairStore.get();
    services.remoteAuth = &m_remote->auth();
    services.backends = &m_remote->backends();
    services.network = &api::networkStatus();
    services.offline = &m_remote->offline();
    services.autoBackup = m_autoBackup.get();
    services.marketplace = &m_remote->marketplaceApi();
    services.cart = m_cart.get();
    services.wishlist = m_wishlist.get();
    m_services = services;
    // The marketplace session's last activity lives in the local auth state, which a reload
    // replaces: look it up at each call.
    m_remote->marketplaceClient().setActivityHooks(
        {[this] {
             if (m_localAuth) {
                 m_localAuth->updateMarketplaceActivity();
             }
         },
         [this] {
             if (m_localAuth) {
                 m_localAuth->clearMarketplaceSession();
             }
         }});
    const auto frame = [services, remote = m_remote.get()](QWidget* screens) -> QWidget* {
        layout::LayoutContext context;
        context.localAuth = services.localAuth;
        context.router = services.router;
        context.remoteAuth = services.remoteAuth;
        context.messages = &remote->messagesApi();
        context.logout = [services] { hooks::useLogout(services); };
        context.banner =
            new OfflineBanner(*services.offline, *services.remoteAuth, *services.network);
        return new layout::Layout(context, screens);
    };
    auto* gate = new auth::RequireLocalAuth(services, gateScreens(services), [services, frame] {
        return new RouteView(services, frame);
    });
    // The save banner stands above everything, setup and login included: a failed save is a
    // state of the whole window.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("windowContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SaveBanner(*m_saveStatus, content));
    column->addWidget(gate, 1);
    m_window->setCentralWidget(content);
    m_window->show();
}

void Application::reload() {
    qInfo("Reloading the interface");
    emit reloading();
    // Screens own their dialogs, so replacing the content closes those too.
    delete m_window->takeCentralWidget();
    if (m_queryCache) {
        m_queryCache->persistNow();
    }
    start();
}

bool Application::mayClose() {
    // The last save: start it, then give it (and every earlier one) up to ten seconds.
    m_database->saveBeforeClose();
    if (!m_database->waitForPendingSaves(10000)) {
        qWarning("Closing before every save finished");
    }
    // The save's own outcome arrives as a queued continuation.
    QCoreApplication::sendPostedEvents(m_database.get(), QEvent::MetaCall);
    if (m_quitConfirmed || !m_saveStatus->failing()) {
        return true;
    }
    askBeforeQuitting();
    return false;
}

void Application::askBeforeQuitting() {
    if (m_asking) {
        return;
    }
    m_asking = true;
    const QStringList choices{m_i18n->t(QStringLiteral("save.saveCopy")),
                              m_i18n->t(QStringLiteral("save.quitAnyway")),
                              m_i18n->t(QStringLiteral("save.keepWorking"))};
    const auto quit = [this] {
        m_quitConfirmed = true;
        m_window->close();
    };
    ui::dialogs::choose(
        m_window,
        m_i18n->t(QStringLiteral("save.quitQuestion"),
                  {{QStringLiteral("reason"), m_saveStatus->reason()}}),
        choices, this, [this, quit](int choice) {
            m_asking = false;
            if (choice == 1) {
                quit();
                return;
            }
            if (choice != 0) {
                return;
            }
            ui::dialogs::chooseSaveFile(
                m_window, m_i18n->t(QStringLiteral("save.copyTitle")),
                db::LocalDatabase::backupFileName(QStringLiteral("db")),
                QStringLiteral("SQLite (*.db)"), this, [this, quit](const QString& path) {
                    if (path.isEmpty()) {
                        return;
                    }
                    m_saveStatus->saveCopy(path, this, [this, quit](const QString& error) {
                        if (!error.isEmpty()) {
                            notify::error(m_i18n->t(QStringLiteral("save.copyFailed"),
                                                    {{QStringLiteral("error"), error}}));
                            return;
                        }
                        notify::success(m_i18n->t(QStringLiteral("save.copySaved")));
                        quit();
                    });
                });
        });
}

void Application::shutDown() {
    if (m_queryCache) {
        m_queryCache->persistNow();
    }
    m_settings->flush();
}

} // namespace kelvaro
