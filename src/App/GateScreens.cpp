/*
 * Builds the two screen factories the access gate calls. One makes the first-run setup page and
 * wires its completion and accounts-exist signals to the gate's callbacks. The other makes the
 * login page.
 */
#include "App/GateScreens.h"

#include "hooks/Services.h"
#include "pages/auth/LocalLoginPage.h"
#include "pages/auth/SetupPage.h"

namespace kelvaro {

auth::RequireLocalAuth::Screens gateScreens(const Services& services) {
    auth::RequireLocalAuth::Screens screens;
    screens.setup = [services](std::function<void()> completed,
                               std::function<void()> accountsExist) -> QWidget* {
        auto* setup = new pages::SetupPage(services);
        // The page is the context object, so these connections end when it is deleted.
        QObject::connect(setup, &pages::SetupPage::setupComplete, setup, std::move(completed));
        QObject::connect(setup, &pages::SetupPage::accountsExist, setup, std::move(accountsExist));
        return setup;
    };
    screens.login = [services]() -> QWidget* { return new pages::LocalLoginPage(services); };
    return screens;
}

} // namespace kelvaro
