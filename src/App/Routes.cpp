/*
 * Maps interface addresses to the screens that build them. routeTable holds every route in
 * matching order, each with a pattern, a screen name, layout and admin flags, and a builder that
 * takes the shared Services and the RouteMatch. matchRoute splits a path into segments and returns
 * the first route whose fixed segments agree, with its `:name` segments captured into params.
 * Builders that need more than Services read params or the query from the match. The settings
 * builder finds other routes' builders by screen name, so its tabs are built the same way as
 * routed screens.
 */
#include "App/Routes.h"

#include "api/RemoteServices.h"
#include "db/repositories/DeviceIdentityRepository.h"
#include "hooks/Services.h"
#include "pages/catalog/CatalogPage.h"
#include "pages/customers/CustomersPage.h"
#include "pages/dashboard/DashboardPage.h"
#include "pages/devices/DevicesPage.h"
#include "pages/insights/InsightsPage.h"
#include "pages/intake/NewRepairPage.h"
#include "pages/marketplace/MarketplaceLoginPage.h"
#include "pages/marketplace/MarketplacePage.h"
#include "pages/marketplace/VendorDetailPage.h"
#include "pages/pos/POSPage.h"
#include "pages/repairs/RepairDetailPage.h"
#include "pages/repairs/RepairsPage.h"
#include "pages/sales/SalesHistoryPage.h"
#include "pages/settings/SettingsPage.h"
#include "pages/sourcing/SourcingPage.h"
#include "pages/users/UsersPage.h"
#include "pages/vendorportal/VendorDashboard.h"
#include "pages/vendorportal/VendorProductsPage.h"
#include "pages/vendorportal/VendorSettingsPage.h"
#include "pages/wallet/ReferralPage.h"
#include "pages/wallet/WalletPage.h"
#include "store/Router.h"

#include <QStringList>
#include <QUrl>

namespace kelvaro {

namespace {

// A screen of this or a later one; each screen's issue fills in its builder here.
template <typename Page>
std::function<QWidget*(const Services&, const RouteMatch&)> page() {
    // The match is ignored because these screens take only Services, so one template serves every
    // route that has no parameters.
    return
        [](const Services& services, const RouteMatch&) -> QWidget* { return new Page(services); };
}

// The marketplace sign-in: the credential state and client of the remote side, the installation
// identifier from the database, and its "go elsewhere" requests sent to the router.
QWidget* marketplaceLogin(const Services& services, const RouteMatch&) {
    // Without the remote services singleton or the remote credential state no sign-in page can be
    // built, so the builder answers nullptr in either case.
    api::RemoteServices* remote = api::RemoteServices::instance();
    if (remote == nullptr || services.remoteAuth == nullptr) {
        return nullptr;
    }
    // Only the database pointer is captured, and the identifier is read when the page calls the
    // lambda. A null database answers nullopt, which means no identifier.
    db::LocalDatabase* database = services.database;
    auto* login = new MarketplaceLoginPage(
        *services.remoteAuth, remote->marketplaceClient(), [database]() -> std::optional<QString> {
            return database != nullptr ? DeviceIdentityRepository(*database).getDeviceId()
                                       : std::nullopt;
        });
    // Without a router the page is still returned, but its navigate signal is connected to
    // nothing.
    if (Router* router = services.router) {
        QObject::connect(login, &MarketplaceLoginPage::navigate, router, &Router::navigate);
    }
    return login;
}

// The settings screen, which embeds the screens of other routes as its tabs.
QWidget* settingsPage(const Services& services, const RouteMatch& match) {
    // The lambda copies Services so that it stays usable after this builder returns. It is how the
    // settings page builds another screen from that screen's name.
    return new pages::SettingsPage(
        services, api::RemoteServices::instance(),
        [services](const QString& screen) -> QWidget* {
            // The first route with that screen name and a builder wins. The tab gets a match with
            // only the pattern, with no params and no query, so a parameterised route such as
            // "/repairs/:id" would get an empty id.
            for (const Route& route : routeTable()) {
                if (route.screen == screen && route.build) {
                    return route.build(services, RouteMatch{route.pattern, {}, {}});
                }
            }
            // An unknown screen name, or a screen whose route has no builder, answers nullptr.
            return nullptr;
        },
        match.query);
}

// The marketplace on the tab its query names ("/marketplace?tab=messages").
QWidget* marketplacePage(const Services& services, const RouteMatch& match) {
    auto* page = new pages::MarketplacePage(services);
    // The query is handed over after construction, unlike the repair list, which takes it in its
    // constructor.
    page->setRouteQuery(match.query);
    return page;
}

// The repair list, which follows its query (the dashboard's "filter=overdue").
QWidget* repairsPage(const Services& services, const RouteMatch& match) {
    return new pages::RepairsPage(services, match.query);
}

// The vendor page of the address's slug.
QWidget* vendorPage(const Services& services, const RouteMatch& match) {
    // QHash::value gives an empty string for a missing key. A match made by matchRoute on the
    // ":slug" pattern always has that key.
    return new pages::VendorDetailPage(services, match.params.value(QStringLiteral("slug")));
}

// One repair, by the id (or tracking id) of the address.
QWidget* repairDetailPage(const Services& services, const RouteMatch& match) {
    return new pages::RepairDetailPage(services, match.params.value(QStringLiteral("id")));
}

} // namespace

const QList<Route>& routeTable() {
    // Built once on first use and returned by reference, so the Route pointers that matchRoute
    // hands out stay valid. Order matters because matchRoute takes the first match: "/repairs/new"
    // comes before "/repairs/:id", so that address opens the intake screen rather than a repair
    // with id "new". The two flags are inLayout and adminOnly: only the marketplace sign-in is
    // outside the layout, and only the two /admin routes are admin-only.
    static const QList<Route> routes{
        {QStringLiteral("/marketplace-login"), QStringLiteral("MarketplaceLoginPage"), false, false,
         marketplaceLogin},
        {QStringLiteral("/"), QStringLiteral("DashboardPage"), true, false,
         page<pages::DashboardPage>()},
        {QStringLiteral("/repairs"), QStringLiteral("RepairsPage"), true, false, repairsPage},
        {QStringLiteral("/repairs/new"), QStringLiteral("NewRepairPage"), true, false,
         page<pages::NewRepairPage>()},
        {QStringLiteral("/repairs/:id"), QStringLiteral("RepairDetailPage"), true, false,
         repairDetailPage},
        {QStringLiteral("/customers"), QStringLiteral("CustomersPage"), true, false,
         page<pages::CustomersPage>()},
        {QStringLiteral("/devices"), QStringLiteral("DevicesPage"), true, false,
         page<pages::DevicesPage>()},
        {QStringLiteral("/pos"), QStringLiteral("POSPage"), true, false, page<pages::POSPage>()},
        {QStringLiteral("/sales"), QStringLiteral("SalesHistoryPage"), true, false,
         page<pages::SalesHistoryPage>()},
        {QStringLiteral("/marketplace"), QStringLiteral("MarketplacePage"), true, false,
         marketplacePage},
        {QStringLiteral("/sourcing"), QStringLiteral("SourcingPage"), true, false,
         page<pages::SourcingPage>()},
        {QStringLiteral("/insights"), QStringLiteral("InsightsPage"), true, false,
         page<pages::InsightsPage>()},
        {QStringLiteral("/marketplace/vendor/:slug"), QStringLiteral("VendorDetailPage"), true,
         false, vendorPage},
        {QStringLiteral("/settings"), QStringLiteral("SettingsPage"), true, false, settingsPage},
        {QStringLiteral("/referral"), QStringLiteral("ReferralPage"), true, false,
         page<pages::ReferralPage>()},
        {QStringLiteral("/wallet"), QStringLiteral("WalletPage"), true, false,
         page<pages::WalletPage>()},
        {QStringLiteral("/vendor"), QStringLiteral("VendorDashboard"), true, false,
         page<pages::VendorDashboard>()},
        {QStringLiteral("/vendor/products"), QStringLiteral("VendorProductsPage"), true, false,
         page<pages::VendorProductsPage>()},
        {QStringLiteral("/vendor/settings"), QStringLiteral("VendorSettingsPage"), true, false,
         page<pages::VendorSettingsPage>()},
        {QStringLiteral("/admin/users"), QStringLiteral("UsersPage"), true, true,
         page<pages::UsersPage>()},
        {QStringLiteral("/admin/catalog"), QStringLiteral("CatalogPage"), true, true,
         page<pages::CatalogPage>()},
    };
    return routes;
}

std::optional<std::pair<const Route*, RouteMatch>> matchRoute(const QString& path,
                                                              const QString& query) {
    // Trailing slashes are chopped except for a lone "/", so "/repairs/" becomes "/repairs".
    QString normalised = path;
    while (normalised.size() > 1 && normalised.endsWith(QLatin1Char('/'))) {
        normalised.chop(1);
    }
    // SkipEmptyParts also drops doubled slashes, so "//repairs" gives the same parts as
    // "/repairs". "/" gives no parts and can only match the "/" pattern.
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const Route& route : routeTable()) {
        // The segment counts must be equal, so "/repairs/12/x" matches no route, and "/repairs/12"
        // is never compared with "/repairs".
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != parts.size()) {
            continue;
        }
        // The match carries the route's pattern and the caller's query unchanged.
        RouteMatch match{route.pattern, {}, query};
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            // A parameter segment accepts any non-empty segment and is percent-decoded after the
            // split. So "/repairs/R%2F1" stays one segment and gives id "R/1".
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                match.params.insert(pattern[i].mid(1),
                                    QUrl::fromPercentEncoding(parts[i].toUtf8()));
            } else {
                // Fixed segments compare case-sensitively, and the first mismatch stops the loop
                // for this route.
                matches = pattern[i] == parts[i];
            }
        }
        if (matches) {
            // The pointer points into the static table.
            return std::pair{&route, match};
        }
    }
    // An address that matches no route answers nullopt.
    return std::nullopt;
}

} // namespace kelvaro
