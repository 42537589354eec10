// First-run setup, login, the start-up error, the access-denied panel and user administration.
#include "Shots.h"

#include "components/auth/AccessDeniedPanel.h"
#include "components/auth/StartupErrorScreen.h"
#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useDatabaseFile.h"
#include "pages/auth/LocalLoginPage.h"
#include "pages/auth/SetupPage.h"
#include "pages/users/UserFormModal.h"
#include "pages/users/UsersPage.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"
#include "utils/Crypto.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kelvaro::shots {

namespace {

// Pumps events in 20 ms rounds until the future finishes; the void branch lets the same helper
// wait on futures without a result.
template <typename T>
T await(QFuture<T> future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if constexpr (!std::is_void_v<T>) {
        return future.result();
    }
}

// The shared objects a screen takes, owned by `owner`.
Services servicesFor(ShotContext& context, QObject* owner) {
    // Settings and database come from the context; the local auth store, query cache and router
    // are parented to `owner` and die with the shot's holder.
    Services services;
    services.settings = &context.settings;
    services.database = &context.database();
    auto* auth = new LocalAuthStore(context.settings);
    auth->setParent(owner);
    // Each screen starts with no local user logged in.
    auth->logoutLocal();
    services.localAuth = auth;
    services.queryCache = new hooks::QueryCache(nullptr, {}, owner);
    services.router = new Router(QStringLiteral("/admin/users"), owner);
    return services;
}

// A shop with an administrator (logged in), two technicians (one disabled) and a second
// administrator.
void seedUsers(const Services& services) {
    UserRepository users(*services.database);
    // All four accounts share one hash of the same password, computed once.
    const QString hash = hashPasswordNow(QStringLiteral("secret1"));
    const LocalUser self =
        await(users.create({QStringLiteral("amira@atelier.tn"), hash,
                            QStringLiteral("Amira Ben Salah"), UserRole::Admin}));
    await(users.create({QStringLiteral("karim@atelier.tn"), hash, QStringLiteral("Karim Trabelsi"),
                        UserRole::Technicien}));
    const LocalUser sami =
        await(users.create({QStringLiteral("sami@atelier.tn"), hash, QStringLiteral("Sami Haddad"),
                            UserRole::Technicien}));
    // Sami is disabled after creation through an update that changes only isActive.
    await(users.update(sami.id, {.isActive = false}));
    await(users.create({QStringLiteral("leila@atelier.tn"), hash, QStringLiteral("Leila Gharbi"),
                        UserRole::Admin}));
    // The first administrator is made the logged-in user once all accounts exist.
    services.localAuth->setLocalUser(self, QStringLiteral("session"));
}

// Step 0 shows the welcome page; step 1 and above click start and fill name, email and password,
// leaving confirmation empty.
QWidget* setupAt(ShotContext& context, int step) {
    auto* holder = new QWidget;
    auto* setup = new pages::SetupPage(servicesFor(context, holder), holder);
    holder->setLayout(new QVBoxLayout);
    holder->layout()->addWidget(setup);
    if (step >= 1) {
        setup->findChild<QPushButton*>(QStringLiteral("startSetupButton"))->click();
        setup->findChild<QLineEdit*>(QStringLiteral("fullNameInput"))
            ->setText(QStringLiteral("Amira Ben Salah"));
        setup->findChild<QLineEdit*>(QStringLiteral("emailInput"))
            ->setText(QStringLiteral("amira@atelier.tn"));
        setup->findChild<QLineEdit*>(QStringLiteral("passwordInput"))
            ->setText(QStringLiteral("secret1"));
    }
    return holder;
}

// The last step, after the administrator was created: the starter catalogue offered.
const Registration setupComplete{
    "accounts-setup-complete", [](ShotContext& c) {
        QWidget* holder = setupAt(c, 1);
        auto* setup = holder->findChild<pages::SetupPage*>();
        setup->findChild<QLineEdit*>(QStringLiteral("confirmPasswordInput"))
            ->setText(QStringLiteral("secret1"));
        setup->findChild<QPushButton*>(QStringLiteral("createButton"))->click();
        // No timeout: the loop ends only when the page reaches Complete after the create click.
        while (setup->step() != pages::SetupPage::Step::Complete) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return holder;
    }};

const Registration setupWelcome{"accounts-setup-welcome",
                                [](ShotContext& c) { return setupAt(c, 0); }};
const Registration setupAdmin{"accounts-setup-admin", [](ShotContext& c) { return setupAt(c, 1); }};

const Registration login{"accounts-login", [](ShotContext& c) {
                             auto* holder = new QWidget;
                             auto* page = new pages::LocalLoginPage(servicesFor(c, holder), holder);
                             holder->setLayout(new QVBoxLayout);
                             holder->layout()->addWidget(page);
                             return holder;
                         }};

// The login right after a backup was restored.
const Registration loginRestored{"accounts-login-restored", [](ShotContext& c) {
                                     // Marked before the page is built, so the login page is made
                                     // in the restored state.
                                     hooks::markRestored();
                                     auto* holder = new QWidget;
                                     auto* page =
                                         new pages::LocalLoginPage(servicesFor(c, holder), holder);
                                     holder->setLayout(new QVBoxLayout);
                                     holder->layout()->addWidget(page);
                                     return holder;
                                 }};

// The trailing true marks this shot leftToRightOnly.
const Registration startupError{"accounts-startup-error",
                                [](ShotContext&) -> QWidget* {
                                    return new auth::StartupErrorScreen(
                                        QStringLiteral("file is not a database"));
                                },
                                true};

const Registration accessDenied{
    "accounts-access-denied", [](ShotContext&) -> QWidget* { return new auth::AccessDeniedPanel; }};

const Registration users{"accounts-users", [](ShotContext& c) -> QWidget* {
                             auto* holder = new QWidget;
                             const Services services = servicesFor(c, holder);
                             seedUsers(services);
                             auto* page = new pages::UsersPage(services, holder);
                             holder->setLayout(new QVBoxLayout);
                             holder->layout()->setContentsMargins(0, 0, 0, 0);
                             holder->layout()->addWidget(page);
                             await(QtFuture::makeReadyFuture()); // let the list load
                             return holder;
                         }};

const Registration userForm{"accounts-user-form", [](ShotContext& c) -> QWidget* {
                                auto* holder = new QWidget;
                                const Services services = servicesFor(c, holder);
                                seedUsers(services);
                                auto* page = new pages::UsersPage(services, holder);
                                holder->setLayout(new QVBoxLayout);
                                holder->layout()->setContentsMargins(0, 0, 0, 0);
                                holder->layout()->addWidget(page);
                                // Deferred to the event loop, which main runs after show, so the
                                // form opens over the shown page; value(1) gives a default user if
                                // fewer than two are listed.
                                QTimer::singleShot(0, page, [page] {
                                    page->form()->openFor(page->shownUsers().value(1));
                                    page->form()
                                        ->findChild<QLineEdit*>(QStringLiteral("passwordInput"))
                                        ->setText(QStringLiteral("new-secret"));
                                });
                                return holder;
                            }};

} // namespace

} // namespace kelvaro::shots
