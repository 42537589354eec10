// The settings screen, one shot per tab an administrator sees, on a throw-away shop.
#include "Shots.h"

#include "hooks/AutoBackup.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/settings/SettingsPage.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"

#include <QDateTime>
#include <QLabel>

namespace kelvaro::shots {

namespace {

// A logged-in administrator, the remote credential state in ERPNext mode with a stored key
// pair, and an automatic backup into a USB key.
Services settingsServices(ShotContext& c, QObject* owner) {
    // Every QObject created here is parented to owner or deleted with it, so destroying owner
    // frees the services built for one shot.
    Services services;
    services.settings = &c.settings;
    services.database = &c.database();
    auto* local = new LocalAuthStore(c.settings);
    local->setParent(owner);
    LocalUser admin;
    admin.id = QStringLiteral("admin");
    admin.email = QStringLiteral("amira@atelier.tn");
    admin.fullName = QStringLiteral("Amira Ben Salah");
    admin.role = UserRole::Admin;
    local->setLocalUser(admin, QStringLiteral("session"));
    services.localAuth = local;
    auto* vault = new MemoryCredentialVault;
    auto* remote = new AuthStore(c.settings, *vault, {}, owner);
    // The vault has no parent and the AuthStore is given a reference to it, so it is deleted
    // explicitly when owner is destroyed.
    QObject::connect(owner, &QObject::destroyed, [vault] { delete vault; });
    remote->setSiteUrl(QStringLiteral("https://atelier.erpnext.com"));
    remote->setApiCredentials(QStringLiteral("8f2c41a9d0b3e7c"), QStringLiteral("secret"));
    remote->setBackendMode(QStringLiteral("marketplace"));
    services.remoteAuth = remote;
    services.queryCache = new hooks::QueryCache(nullptr, {}, owner);
    services.router = new Router(QStringLiteral("/settings"), owner);
    auto* backup = new hooks::AutoBackup(c.settings, c.database(), owner);
    backup->setFolder(QStringLiteral("/media/usb/KELVARO"));
    // Records the last backup as three hours ago in UTC.
    backup->recordBackup(QDateTime::currentDateTimeUtc().addSecs(-3 * 3600));
    services.autoBackup = backup;
    return services;
}

QWidget* settingsAt(ShotContext& c, const char* tab) {
    // owner starts without a parent and is only attached to the page once the page exists, so
    // deleting the page deletes owner and, through it, the service objects.
    auto* owner = new QObject;
    auto* page = new pages::SettingsPage(
        settingsServices(c, owner), nullptr,
        [](const QString& screen) -> QWidget* {
            // The embedded screens have shots of their own.
            auto* stand = new QLabel(screen);
            stand->setAlignment(Qt::AlignCenter);
            return stand;
        },
        QStringLiteral("tab=") + QLatin1String(tab));
    owner->setParent(page);
    return page;
}

const Registration backupTab{"settings-backup",
                             [](ShotContext& c) { return settingsAt(c, "backup"); }};
const Registration loyaltyTab{"settings-loyalty",
                              [](ShotContext& c) { return settingsAt(c, "loyalty"); }};
const Registration erpTab{"settings-erpnext",
                          [](ShotContext& c) { return settingsAt(c, "erpnext"); }};
const Registration aboutTab{"settings-about",
                            [](ShotContext& c) { return settingsAt(c, "about"); }};

} // namespace

} // namespace kelvaro::shots
