/*
 * Builds the settings page: a header with a backend-mode badge, a tab bar made from the kTabs
 * table and a stacked widget of tab contents. The route query's "tab" item picks the tab. Picking
 * a tab in the bar navigates the router to "/settings?tab=…", which comes back through
 * setRouteQuery. showTab builds each tab's content once, on first display, and caches it in
 * m_built. Tabs reserved to administrators are left out of the bar for other users, and below
 * NarrowWidth the tab texts are blanked so only icons remain.
 */
#include "pages/settings/SettingsPage.h"

#include "api/MarketplaceClient.h"
#include "api/RemoteServices.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/PageHeader.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/useDatabaseFile.h"
#include "hooks/usePermissions.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "pages/settings/BackupTab.h"
#include "pages/settings/ErpSettingsTab.h"
#include "pages/settings/LoyaltySettingsTab.h"
#include "pages/settings/MarketplaceSettingsTab.h"
#include "pages/settings/NoticeSettingsCard.h"
#include "pages/settings/SettingsSupport.h"
#include "store/AuthStore.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/Router.h"
#include "store/ShopSettings.h"
#include "utils/SettingsStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kelvaro::pages {

using settings::label;

namespace {

// One row per tab: its route name, catalogue key, symbol name and whether only administrators see
// it.
struct TabInfo {
    const char* name;
    const char* label; // catalogue key
    const char* symbol;
    bool adminOnly;
};

// This order sets the tab bar's order and tabNames() order.
const TabInfo kTabs[] = {
    {"profile", "settingsTabs.profile", "user", false},
    {"loyalty", "settingsTabs.loyalty", "gift", true},
    {"users", "settingsTabs.users", "user", true},
    {"catalog", "settingsTabs.catalog", "search", true},
    {"insights", "settingsTabs.insights", "chart", true},
    {"backup", "settingsTabs.backup", "database", true},
    {"erpnext", "settingsTabs.erpnext", "server", false},
    {"about", "settingsTabs.about", "shield", false},
};

// Linear search by route name; an unknown name gives nullptr.
const TabInfo* tabInfo(const QString& name) {
    for (const TabInfo& tab : kTabs) {
        if (name == QLatin1String(tab.name)) {
            return &tab;
        }
    }
    return nullptr;
}

// A tab's content scrolls on its own, inside the tab area.
QWidget* scrolled(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Upper-cases only the first letter; for example, "erpnext" becomes "Erpnext". Empty text is
// returned unchanged.
QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// The shop's details printed on its tickets: the web address under the header. Only an
// administrator changes them.
ui::Card* ticketCard(SettingsStore& settings, QWidget* parent) {
    auto* card = new ui::Card(i18n().t(QStringLiteral("settings.ticketTitle")), parent);
    card->setObjectName(QStringLiteral("ticketCard"));
    auto* line = label(i18n().t(QStringLiteral("settings.ticketLine")), card);
    ui::setTextRole(line, ui::TextRole::Muted);
    card->body()->addWidget(line);
    auto* form = new QFormLayout;
    auto* address = new QLineEdit(shopWebsite(settings), card);
    address->setObjectName(QStringLiteral("shopWebsiteInput"));
    const QString addressLabel = i18n().t(QStringLiteral("settings.ticketWebsite"));
    address->setAccessibleName(addressLabel);
    // An empty field shows the default address as its placeholder.
    address->setPlaceholderText(defaultShopWebsite());
    address->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    form->addRow(label(addressLabel, card), address);
    card->body()->addLayout(form);
    auto* save = new QPushButton(i18n().t(QStringLiteral("common.save")), card);
    save->setObjectName(QStringLiteral("saveShopWebsiteButton"));
    ui::setButtonKind(save, ui::ButtonKind::Primary);
    card->body()->addWidget(save, 0, Qt::AlignTrailing);
    // settings is captured by reference, so the store must outlive the card. The card is the
    // context, so the connection ends with it.
    QObject::connect(save, &QPushButton::clicked, card, [&settings, address] {
        setShopWebsite(settings, address->text());
        notify::success(i18n().t(QStringLiteral("settings.ticketSaved")));
    });
    // Enter in the field acts like pressing Save.
    QObject::connect(address, &QLineEdit::returnPressed, save, &QPushButton::click);
    return card;
}

QWidget* aboutTab(AuthStore* auth, SettingsStore* settings, bool isAdmin) {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("aboutTab"));
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* card = new ui::Card(i18n().t(QStringLiteral("about.title")), tab);
    card->setObjectName(QStringLiteral("aboutCard"));
    auto* form = new QFormLayout;
    // Without an AuthStore, the mode shown is "erpnext".
    const QString mode = auth != nullptr ? auth->state().backendMode : QStringLiteral("erpnext");
    // The version main() gives the application, from the build's project version.
    form->addRow(label(i18n().t(QStringLiteral("about.version")), card),
                 label(QCoreApplication::applicationVersion(), card, "aboutVersion"));
    form->addRow(label(i18n().t(QStringLiteral("about.backendMode")), card),
                 label(capitalised(mode), card, "aboutMode"));
    form->addRow(label(i18n().t(QStringLiteral("about.framework")), card),
                 label(QStringLiteral("Qt %1 (Widgets)").arg(QString::fromLatin1(qVersion())), card,
                       "aboutFramework"));
    form->addRow(label(i18n().t(QStringLiteral("about.localCache")), card),
                 label(i18n().t(QStringLiteral("about.enabled")), card, "aboutCache"));
    card->body()->addLayout(form);
    column->addWidget(card);
    // The ticket and notice cards need both administrator rights and a settings store.
    if (isAdmin && settings != nullptr) {
        column->addWidget(ticketCard(*settings, tab));
        column->addWidget(new NoticeSettingsCard(*settings, tab));
    }
    // The stretch keeps the cards at the top of the tab.
    column->addStretch(1);
    return tab;
}

} // namespace

const QStringList& SettingsPage::tabNames() {
    // Built once, on first call, in kTabs order; it includes the administrator-only tabs.
    static const QStringList names = [] {
        QStringList list;
        for (const TabInfo& tab : kTabs) {
            list.append(QLatin1String(tab.name));
        }
        return list;
    }();
    return names;
}

// An unknown tab name is not administrator-only.
bool SettingsPage::adminOnly(const QString& tab) {
    const TabInfo* info = tabInfo(tab);
    return info != nullptr && info->adminOnly;
}

// A missing or unknown tab falls back to "profile". For example, "tab=backup&x=1" gives "backup"
// and "tab=foo" gives "profile".
QString SettingsPage::tabFromQuery(const QString& query) {
    const QString tab = QUrlQuery(query).queryItemValue(QStringLiteral("tab"));
    return tabNames().contains(tab) ? tab : QStringLiteral("profile");
}

SettingsPage::SettingsPage(const Services& services, api::RemoteServices* remote,
                           ScreenFactory screens, const QString& query, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_remote(remote)
    , m_screens(std::move(screens)) {
    setObjectName(QStringLiteral("settingsPage"));
    if (services.localAuth != nullptr) {
        // m_isAdmin is set here only when a local AuthStore is given.
        m_isAdmin = hooks::usePermissions(*services.localAuth).isAdmin;
    }
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(16);
    m_header = new ui::PageHeader(this);
    m_header->setTitle(i18n().t(QStringLiteral("about.settings")));
    m_modeBadge = new ui::Badge(this);
    m_modeBadge->setObjectName(QStringLiteral("modeBadge"));
    m_header->addAction(m_modeBadge);
    root->addWidget(m_header);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    m_tabs->setUsesScrollButtons(true);
    for (const TabInfo& tab : kTabs) {
        // A technician sees the tabs that are not reserved to administrators.
        if (tab.adminOnly && !m_isAdmin) {
            continue;
        }
        // Bar indexes skip the hidden tabs, so each tab's name is stored as its data, and every
        // lookup goes through that data.
        const int index =
            m_tabs->addTab(ui::symbols::icon(QLatin1String(tab.symbol), ui::theme::Muted, 16),
                           i18n().t(QLatin1String(tab.label)));
        m_tabs->setTabData(index, QLatin1String(tab.name));
        m_tabs->setTabToolTip(index, i18n().t(QLatin1String(tab.label)));
    }
    m_tabs->setAccessibleName(i18n().t(QStringLiteral("about.settings")));
    root->addWidget(m_tabs);

    m_stack = new QStackedWidget(this);
    // m_emptyTab is shown in place of an administrator-only tab asked for by someone without
    // rights.
    m_emptyTab = new QWidget(m_stack);
    m_emptyTab->setObjectName(QStringLiteral("emptyTab"));
    m_stack->addWidget(m_emptyTab);
    root->addWidget(m_stack, 1);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        const QString tab = m_tabs->tabData(index).toString();
        // Ignores the current tab and an index with no data, such as -1 when the bar empties.
        // Together with the signal blocker in showTab, this stops navigation from looping.
        if (tab.isEmpty() || tab == m_current) {
            return;
        }
        // Choosing a tab rewrites the query; the router hands it back through setRouteQuery.
        if (m_services.router != nullptr) {
            m_services.router->navigate(QStringLiteral("/settings?tab=") + tab);
        }
        // Shows the tab directly too, not only through the router's call back.
        showTab(tab);
    });
    // The badge follows changes to the remote AuthStore's backend mode.
    if (m_services.remoteAuth != nullptr) {
        connect(m_services.remoteAuth, &AuthStore::changed, this, &SettingsPage::updateModeBadge);
    }
    updateModeBadge();
    showTab(tabFromQuery(query));
}

void SettingsPage::setRouteQuery(const QString& query) {
    showTab(tabFromQuery(query));
}

void SettingsPage::showTab(const QString& tab) {
    // m_current is recorded before the rights check, so a refused tab still counts as current.
    m_current = tab;
    int index = -1;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabData(i).toString() == tab) {
            index = i;
        }
    }
    {
        // Blocks currentChanged so that syncing the bar does not navigate again. A tab missing
        // from the bar leaves the previous selection in place.
        const QSignalBlocker block(m_tabs);
        if (index >= 0) {
            m_tabs->setCurrentIndex(index);
        }
    }
    // An administrator-only tab asked for by anyone else shows no content.
    if (adminOnly(tab) && !m_isAdmin) {
        m_stack->setCurrentWidget(m_emptyTab);
        return;
    }
    QWidget* content = m_built.value(tab);
    // A tab whose content cannot be built gets an empty widget, and that widget is cached, so the
    // tab stays empty for the rest of the page's life.
    if (content == nullptr) {
        content = tabContent(tab);
        if (content == nullptr) {
            content = new QWidget;
            content->setObjectName(QStringLiteral("emptyTab"));
        }
        m_built.insert(tab, content);
        // The stack becomes the content's parent.
        m_stack->addWidget(content);
        // Its cards' labels start on the reading side, Latin values in Arabic too.
        alignLabelsToStart(content);
    }
    m_stack->setCurrentWidget(content);
}

// Returns nullptr when a tab's service is absent or the name is unknown; showTab then uses an
// empty widget.
QWidget* SettingsPage::tabContent(const QString& tab) {
    if (tab == QLatin1String("profile")) {
        if (m_remote == nullptr) {
            return nullptr;
        }
        // The lambda holds its own copy of the services, and the router pointer is checked on each
        // call.
        const Services services = m_services;
        Router* router = m_services.router;
        return scrolled(new MarketplaceSettingsTab(
            m_remote->auth(), m_remote->marketplaceClient(), m_remote->marketplaceApi(),
            [services] { return hooks::readDeviceId(services); },
            [router](const QString& address) {
                if (router != nullptr) {
                    router->navigate(address);
                }
            }));
    }
    if (tab == QLatin1String("loyalty")) {
        return scrolled(new LoyaltySettingsTab(m_services));
    }
    if (tab == QLatin1String("users") || tab == QLatin1String("catalog") ||
        tab == QLatin1String("insights")) {
        // Maps a tab name to the screen name passed to the factory. These screens are not wrapped
        // in a scroll area here.
        static const QHash<QString, QString> screens{
            {QStringLiteral("users"), QStringLiteral("UsersPage")},
            {QStringLiteral("catalog"), QStringLiteral("CatalogPage")},
            {QStringLiteral("insights"), QStringLiteral("InsightsPage")}};
        return m_screens ? m_screens(screens.value(tab)) : nullptr;
    }
    if (tab == QLatin1String("backup")) {
        return scrolled(new BackupTab(m_services));
    }
    if (tab == QLatin1String("erpnext")) {
        if (m_services.remoteAuth == nullptr) {
            return nullptr;
        }
        // The ERPNext tab needs the remote AuthStore.
        return scrolled(new ErpSettingsTab(*m_services.remoteAuth, m_services.backends));
    }
    if (tab == QLatin1String("about")) {
        return scrolled(aboutTab(m_services.remoteAuth, m_services.settings, m_isAdmin));
    }
    return nullptr;
}

void SettingsPage::updateModeBadge() {
    const QString mode = m_services.remoteAuth != nullptr
                             ? m_services.remoteAuth->state().backendMode
                             : QStringLiteral("erpnext");
    m_modeBadge->setText(mode + i18n().t(QStringLiteral("about.modeSuffix")));
    // "erpnext" gets the Info tone; any other mode gets Accent.
    m_modeBadge->setTone(mode == QLatin1String("erpnext") ? ui::Tone::Info : ui::Tone::Accent);
}

void SettingsPage::updateTabLabels() {
    // When narrow, tab texts are blanked and only icons show; the tooltips set in the constructor
    // still give the names.
    const bool narrow = width() < NarrowWidth;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const TabInfo* info = tabInfo(m_tabs->tabData(i).toString());
        if (info != nullptr) {
            m_tabs->setTabText(i, narrow ? QString() : i18n().t(QLatin1String(info->label)));
        }
    }
}

void SettingsPage::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so width() below is the new width.
    QWidget::resizeEvent(event);
    updateTabLabels();
}

void SettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        // Only tabs already built are realigned; tabs built later are aligned in showTab.
        for (QWidget* content : std::as_const(m_built)) {
            alignLabelsToStart(content);
        }
    }
    QWidget::changeEvent(event);
}

void SettingsPage::retranslateUi() {
    // Retranslates only the tab texts, through updateTabLabels, which also applies the narrow
    // rule.
    updateTabLabels();
}

} // namespace kelvaro::pages
