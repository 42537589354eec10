/*
 * Builds the home screen as one scrolling column: a banner, four feature tiles, then a stacked
 * widget whose first page is a loader and whose second holds figure cards, state counters, quick
 * actions, recent repairs and two alerts. The constructor creates every widget once and keeps
 * pointers to those it later fills; all visible text comes from retranslateUi, which runs at
 * construction, on a language change and whenever the local auth, remote auth or auto-backup state
 * reports a change. Three query observers feed showState, which copies each settled answer into
 * m_statsData, m_recent or m_overdueCount and then redraws from those copies through showStats,
 * showRecent and showOverdue. Every navigation goes through go, which does nothing without a
 * router.
 */
#include "pages/dashboard/DashboardPage.h"

#include "components/charts/ChartStyle.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/AutoBackup.h"
#include "hooks/QueryObserver.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"
#include "pages/common/TextAlignment.h"
#include "store/AuthStore.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Plain text format keeps customer names, device names and dates that come from stored data from
// being read as rich text markup.
QLabel* label(QWidget* parent, const char* objectName, ui::TextRole role) {
    auto* text = new QLabel(parent);
    text->setObjectName(QLatin1String(objectName));
    text->setTextFormat(Qt::PlainText);
    ui::setTextRole(text, role);
    return text;
}

// Starts from the font the label has once its Amount role is applied and enlarges it by half, so a
// 10 pt font becomes 15 pt.
QLabel* bigNumber(QWidget* parent, const char* objectName) {
    QLabel* value = label(parent, objectName, ui::TextRole::Amount);
    QFont big = value->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    value->setFont(big);
    return value;
}

// The status badge's tone: as in the repair list, but a repair waiting for parts stands out.
ui::Tone statusTone(const QString& status) {
    // Statuses are matched exactly and case-sensitively; an empty or unlisted status falls through
    // to Neutral.
    if (status == QLatin1String("Pending Review") || status == QLatin1String("Waiting for Parts")) {
        return ui::Tone::Warning;
    }
    if (status == QLatin1String("In Progress")) {
        return ui::Tone::Info;
    }
    if (status == QLatin1String("Completed") || status == QLatin1String("Ready for Pickup")) {
        return ui::Tone::Success;
    }
    if (status == QLatin1String("Cancelled")) {
        return ui::Tone::Danger;
    }
    return ui::Tone::Neutral;
}

// "5 Mar, 14:30" in local time, month in the interface language; "---" without a date.
QString bookingDate(const QString& iso) {
    // An empty or malformed string gives an invalid QDateTime, so a repair without a booking date
    // shows the dash rather than a bogus date.
    const QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid()) {
        return QStringLiteral("---");
    }
    return labels::dateTime(when, QStringLiteral("d MMM, HH:mm"));
}

// One recent repair: a link to its detail screen showing who, what, its state and when.
class RecentRepairRow : public QPushButton {
public:
    // The whole row is one flat button, so one click target leads to the repair; the labels inside
    // only show text.
    RecentRepairRow(const QJsonObject& repair, QWidget* parent)
        : QPushButton(parent) {
        setObjectName(QStringLiteral("recentRepair"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString customer = repair.value(QStringLiteral("customer_name")).toString();
        const QString device = repair.value(QStringLiteral("device")).toString();
        const QString status = repair.value(QStringLiteral("status")).toString();
        const QString when = bookingDate(repair.value(QStringLiteral("booking_date")).toString());
        QLabel* name = label(this, "recentCustomer", ui::TextRole::Strong);
        name->setText(customer);
        QLabel* model = label(this, "recentDevice", ui::TextRole::Muted);
        model->setText(device);
        texts->addWidget(name);
        texts->addWidget(model);
        row->addLayout(texts, 1);
        // The badge shows the translated status, while the tone is chosen from the stored status
        // string.
        auto* badge = new ui::Badge(labels::status(status), statusTone(status), this);
        badge->setObjectName(QStringLiteral("recentStatus"));
        row->addWidget(badge, 0, Qt::AlignVCenter);
        QLabel* date = label(this, "recentDate", ui::TextRole::Muted);
        date->setText(when);
        row->addWidget(date, 0, Qt::AlignVCenter);
        // Makes every child ignore the mouse so a click on a label or the badge reaches the button
        // underneath and emits clicked().
        for (QWidget* child : {static_cast<QWidget*>(name), static_cast<QWidget*>(model),
                               static_cast<QWidget*>(badge), static_cast<QWidget*>(date)}) {
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // The spoken name uses the status as stored, not the badge's translated text; a missing
        // field leaves an empty slot, as in "Shop, , In Progress, ---".
        setAccessibleName(QStringList{customer, device, status, when}.join(QStringLiteral(", ")));
    }

    // QPushButton's own hint comes from its text and icon, both empty here, so the hint is taken
    // from the layout to size the row by its labels.
    QSize sizeHint() const override { return layout()->sizeHint(); }
};

} // namespace

// Built once on first call and kept for the program's life; the list order is the order of the
// buttons, and only the insights entry sets adminOnly.
const QList<DashboardPage::QuickAction>& DashboardPage::quickActions() {
    // The messages live on the marketplace screen's Messages tab.
    static const QList<QuickAction> actions{
        {"dashboard.actions.newRepair", "New Repair", "/repairs/new"},
        {"dashboard.actions.posSale", "POS Sale", "/pos"},
        {"dashboard.actions.customers", "Customers", "/customers"},
        {"dashboard.actions.marketplace", "Marketplace", "/marketplace"},
        {"dashboard.actions.insights", "Analyses", "/insights", true},
        {"dashboard.actions.sourcing", "Sourcing", "/sourcing"},
        {"dashboard.actions.messages", "Messages", "/marketplace?tab=messages"},
        {"dashboardHero.referral", "Parrainage", "/referral"},
    };
    // Returns a reference to the static list, so callers share one copy and must not expect it to
    // change.
    return actions;
}

// A remote name of only spaces counts as missing, so the local name is used; if both are empty the
// result is an empty string.
QString DashboardPage::greetingName(const QString& remoteFullName, const QString& localFullName) {
    const QString full = remoteFullName.trimmed().isEmpty() ? localFullName : remoteFullName;
    // Skipping empty sections ignores repeated spaces: "  Front   Desk " trims to "Front   Desk"
    // and gives "Front".
    return full.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// Creates every widget of the page, wires the buttons and state signals, starts the queries when
// their services exist, then fills texts and shows the current state.
DashboardPage::DashboardPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("dashboardPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the content widget follow the viewport's width so the cards stretch and only vertical
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    // Welcome banner.
    auto* banner = new ui::Card(content);
    banner->setObjectName(QStringLiteral("welcomeBanner"));
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setSpacing(16);
    auto* bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(6);
    m_greeting = label(banner, "greeting", ui::TextRole::PageTitle);
    m_subtitle = label(banner, "bannerSubtitle", ui::TextRole::Muted);
    m_subtitle->setWordWrap(true);
    bannerTexts->addWidget(m_greeting);
    bannerTexts->addWidget(m_subtitle);
    auto* bannerButtons = new QHBoxLayout;
    bannerButtons->setSpacing(8);
    m_bannerNewRepair = new QPushButton(banner);
    m_bannerNewRepair->setObjectName(QStringLiteral("bannerNewRepair"));
    ui::setButtonKind(m_bannerNewRepair, ui::ButtonKind::Primary);
    m_bannerMarketplace = new QPushButton(banner);
    m_bannerMarketplace->setObjectName(QStringLiteral("bannerMarketplace"));
    ui::setButtonKind(m_bannerMarketplace, ui::ButtonKind::Secondary);
    bannerButtons->addWidget(m_bannerNewRepair);
    bannerButtons->addWidget(m_bannerMarketplace);
    bannerButtons->addStretch(1);
    bannerTexts->addSpacing(6);
    bannerTexts->addLayout(bannerButtons);
    bannerRow->addLayout(bannerTexts, 1);
    // Its visibility is decided in resizeEvent from the page's width.
    m_downloads = new QWidget(banner);
    m_downloads->setObjectName(QStringLiteral("desktopDownloads"));
    auto* downloads = new QVBoxLayout(m_downloads);
    downloads->setContentsMargins(0, 0, 0, 0);
    downloads->setSpacing(4);
    m_downloadsCaption = label(m_downloads, "downloadsCaption", ui::TextRole::Muted);
    downloads->addWidget(m_downloadsCaption);
    auto* systems = new QHBoxLayout;
    systems->setSpacing(6);
    for (const char* system : {"Windows", "macOS", "Linux"}) {
        // Plain labels, not links.
        systems->addWidget(
            new ui::Badge(QString::fromLatin1(system), ui::Tone::Neutral, m_downloads));
    }
    downloads->addLayout(systems);
    downloads->addStretch(1);
    bannerRow->addWidget(m_downloads, 0, Qt::AlignTop);
    banner->body()->addLayout(bannerRow);
    layout->addWidget(banner);

    // The strip of four tiles under the banner.
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    // Four symbols make four tiles; their caption and title labels are stored in this order and
    // retranslateUi fills them by index from four-entry lists.
    const QList<ui::symbols::Symbol> tileSymbols{
        ui::symbols::Symbol::Wrench, ui::symbols::Symbol::Inbox, ui::symbols::Symbol::User,
        ui::symbols::Symbol::Search};
    for (ui::symbols::Symbol symbol : tileSymbols) {
        auto* tile = new ui::Card(content);
        tile->setObjectName(QStringLiteral("featureTile"));
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* icon = new QLabel(tile);
        icon->setPixmap(ui::symbols::icon(symbol, ui::theme::Primary, 24).pixmap(24, 24));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* caption = label(tile, "tileCaption", ui::TextRole::Muted);
        QLabel* title = label(tile, "tileTitle", ui::TextRole::Strong);
        texts->addWidget(caption);
        texts->addWidget(title);
        row->addLayout(texts, 1);
        tile->body()->addLayout(row);
        m_tileCaptions.append(caption);
        m_tileTitles.append(title);
        tiles->addWidget(tile, 1);
    }
    layout->addLayout(tiles);

    // Page 0 is the loader and page 1 the figures; isLoaded and showState rely on these two
    // indexes.
    m_stack = new QStackedWidget(content);
    m_stack->setObjectName(QStringLiteral("dashboardStack"));
    m_stack->addWidget(new ui::PageLoader(m_stack));
    auto* main = new QWidget(m_stack);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(16);
    m_stack->addWidget(main);
    layout->addWidget(m_stack);
    layout->addStretch(1);

    // Figure cards.
    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    // The lambda only creates the card and its big label and hands the label back through the
    // pointer; each caller adds it to the card itself so the orders card can place it in a row
    // beside its badge.
    const auto figureCard = [main, figures](const char* valueName, QLabel** value) {
        auto* card = new ui::Card(main);
        *value = bigNumber(card, valueName);
        figures->addWidget(card, 1);
        return card;
    };
    m_dailyCard = figureCard("dailyRevenueValue", &m_daily);
    m_dailyCard->body()->addWidget(m_daily);
    m_monthlyCard = figureCard("monthlyRevenueValue", &m_monthly);
    m_monthlyCard->body()->addWidget(m_monthly);
    m_customersCard = figureCard("customerCountValue", &m_customers);
    m_customersCard->body()->addWidget(m_customers);
    m_ordersCard = figureCard("marketplaceOrdersValue", &m_orders);
    auto* ordersRow = new QHBoxLayout;
    ordersRow->setSpacing(8);
    ordersRow->addWidget(m_orders);
    m_ordersPending = new ui::Badge(m_ordersCard);
    m_ordersPending->setObjectName(QStringLiteral("marketplacePendingBadge"));
    m_ordersPending->setTone(ui::Tone::Warning);
    ordersRow->addWidget(m_ordersPending, 0, Qt::AlignVCenter);
    ordersRow->addStretch(1);
    m_ordersCard->body()->addLayout(ordersRow);
    m_refreshing = new ui::LoadingSpinner(ui::LoadingSpinner::Size::Sm, main);
    m_refreshing->setObjectName(QStringLiteral("figuresRefreshing"));
    QSizePolicy keepPlace = m_refreshing->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true); // the cards do not move as it comes and goes
    m_refreshing->setSizePolicy(keepPlace);
    // Hidden until showState finds a query that is fetching again over data it already has.
    m_refreshing->hide();
    figures->addWidget(m_refreshing, 0, Qt::AlignTop);
    mainLayout->addLayout(figures);

    // Counters of repairs by state.
    auto* counters = new QHBoxLayout;
    counters->setSpacing(16);
    // Each call appends its name label to m_counterNames, so the call order below must match
    // counterKeys in retranslateUi: pending, in progress, completed, overdue.
    const auto counter = [this, main, counters](const char* valueName) {
        auto* card = new ui::Card(main);
        card->setObjectName(QStringLiteral("counterCard"));
        QLabel* name = label(card, "counterName", ui::TextRole::Muted);
        QLabel* value = label(card, valueName, ui::TextRole::Amount);
        card->body()->addWidget(name);
        card->body()->addWidget(value);
        m_counterNames.append(name);
        counters->addWidget(card, 1);
        return value;
    };
    m_pending = counter("pendingCount");
    m_inProgress = counter("inProgressCount");
    m_completed = counter("completedCount");
    // Filled by showOverdue from the overdue query, not by showStats, whose statistics carry no
    // overdue count.
    m_overdueCounter = counter("overdueCount");
    mainLayout->addLayout(counters);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(16);
    mainLayout->addLayout(lower);

    m_quickCard = new ui::Card(main);
    m_quickCard->setObjectName(QStringLiteral("quickActions"));
    m_quickList = new QVBoxLayout;
    m_quickList->setSpacing(6);
    m_quickCard->body()->addLayout(m_quickList);
    m_quickCard->body()->addStretch(1);
    lower->addWidget(m_quickCard, 1);

    m_recentCard = new ui::Card(main);
    m_recentCard->setObjectName(QStringLiteral("recentRepairs"));
    m_viewAll = new QPushButton(m_recentCard);
    m_viewAll->setObjectName(QStringLiteral("viewAllRepairs"));
    ui::setButtonKind(m_viewAll, ui::ButtonKind::Ghost);
    m_viewAll->setCursor(Qt::PointingHandCursor);
    m_recentCard->body()->addWidget(m_viewAll, 0, Qt::AlignTrailing);
    m_recentRows = new QVBoxLayout;
    m_recentRows->setSpacing(2);
    m_recentCard->body()->addLayout(m_recentRows);
    m_noRepairs = label(m_recentCard, "noRepairs", ui::TextRole::Muted);
    m_noRepairs->setAlignment(Qt::AlignCenter);
    m_recentCard->body()->addWidget(m_noRepairs);
    m_recentCard->body()->addStretch(1);
    // Stretch 2 against the quick actions' 1 gives the recent repairs two thirds of the row.
    lower->addWidget(m_recentCard, 2);

    // Shops forget to export: say so when no backup is recent.
    m_backupAlert = new ui::Card(main);
    m_backupAlert->setObjectName(QStringLiteral("backupAlert"));
    m_backupText = label(m_backupAlert, "backupText", ui::TextRole::Body);
    m_backupText->setWordWrap(true);
    m_backupLink = new QPushButton(m_backupAlert);
    m_backupLink->setObjectName(QStringLiteral("openBackupSettings"));
    ui::setButtonKind(m_backupLink, ui::ButtonKind::Secondary);
    m_backupAlert->body()->addWidget(m_backupText);
    m_backupAlert->body()->addWidget(m_backupLink, 0, Qt::AlignLeading);
    // Stays hidden until retranslateUi has checked the user's role and the last backup.
    m_backupAlert->hide();
    mainLayout->addWidget(m_backupAlert);
    connect(m_backupLink, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/settings?tab=backup")); });
    // A new backup or a changed backup setting re-runs retranslateUi, which re-decides whether the
    // alert shows.
    if (m_services.autoBackup != nullptr) {
        connect(m_services.autoBackup, &PersistedState::changed, this,
                &DashboardPage::retranslateUi);
    }

    m_overdueAlert = new ui::Card(main);
    m_overdueAlert->setObjectName(QStringLiteral("overdueAlert"));
    m_overdueTitle = label(m_overdueAlert, "overdueTitle", ui::TextRole::Error);
    m_overdueText = label(m_overdueAlert, "overdueText", ui::TextRole::Body);
    m_overdueText->setWordWrap(true);
    m_overdueLink = new QPushButton(m_overdueAlert);
    m_overdueLink->setObjectName(QStringLiteral("viewOverdueRepairs"));
    ui::setButtonKind(m_overdueLink, ui::ButtonKind::Danger);
    m_overdueAlert->body()->addWidget(m_overdueTitle);
    m_overdueAlert->body()->addWidget(m_overdueText);
    m_overdueAlert->body()->addWidget(m_overdueLink, 0, Qt::AlignLeading);
    // Shown by showOverdue only when the overdue count is above zero.
    m_overdueAlert->hide();
    mainLayout->addWidget(m_overdueAlert);

    connect(m_bannerNewRepair, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/repairs/new")); });
    connect(m_bannerMarketplace, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/marketplace")); });
    connect(m_viewAll, &QPushButton::clicked, this, [this] { go(QStringLiteral("/repairs")); });
    connect(m_overdueLink, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/repairs?filter=overdue")); });
    // A sign-in or sign-out changes the greeting name, the admin-only quick action and the backup
    // alert, all set in retranslateUi.
    if (m_services.localAuth != nullptr) {
        connect(m_services.localAuth, &PersistedState::changed, this,
                &DashboardPage::retranslateUi);
    }
    if (m_services.remoteAuth != nullptr) {
        connect(m_services.remoteAuth, &PersistedState::changed, this,
                &DashboardPage::retranslateUi);
    }

    // Without both the query cache and the database no observer is created; showState then finds
    // all three null and the stack stays on the loader.
    if (m_services.queryCache != nullptr && m_services.database != nullptr) {
        m_stats = hooks::useDashboardStats(m_services, this);
        // Lean reads: five rows and a count need neither every child row nor 50 repairs.
        m_repairs = hooks::useRepairSummaries(m_services, this, RecentRows);
        m_overdue = hooks::useOverdueRepairs(m_services, this);
        // Any of the three observers changing re-runs showState, which redraws only the parts
        // whose query has settled.
        for (hooks::QueryObserver* query : {m_stats.data(), m_repairs.data(), m_overdue.data()}) {
            connect(query, &hooks::QueryObserver::changed, this, &DashboardPage::showState);
        }
    }
    // Texts are set first, then showState may move straight to the figures when an answer is
    // already settled; labels are aligned last, once their texts exist.
    retranslateUi();
    showState();
    alignLabelsToStart(this);
}

// True once showState has switched to the figures page; nothing switches it back to the loader.
bool DashboardPage::isLoaded() const {
    return m_stack->currentIndex() == 1;
}

void DashboardPage::go(const QString& address) {
    if (m_services.router != nullptr) {
        m_services.router->navigate(address);
    }
}

// A language change refills all texts; a layout direction change realigns the labels' text to the
// new reading start.
void DashboardPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

// The threshold uses the page's own width: at 1023 pixels the downloads are hidden, at 1024 they
// show.
void DashboardPage::resizeEvent(QResizeEvent* event) {
    m_downloads->setVisible(event->size().width() >= WideWidth);
    QWidget::resizeEvent(event);
}

// Reads the current names and role from both auth services, sets every text on the page, rebuilds
// the quick actions and re-decides the backup alert, then redraws the stored figures.
void DashboardPage::retranslateUi() {
    const I18n& tr = i18n();
    QString remoteName;
    // The remote user is preferred; greetingName falls back to the local name when the remote one
    // is empty or blank.
    if (m_services.remoteAuth != nullptr && m_services.remoteAuth->state().user) {
        remoteName = m_services.remoteAuth->state().user->full_name;
    }
    QString localName;
    if (m_services.localAuth != nullptr && m_services.localAuth->localUser()) {
        localName = m_services.localAuth->localUser()->fullName;
    }
    m_greeting->setText(tr.t(QStringLiteral("dashboard.welcome"),
                             {{QStringLiteral("name"), greetingName(remoteName, localName)}},
                             QStringLiteral("Bienvenue, {{name}} !")));
    m_subtitle->setText(tr.t(QStringLiteral("dashboard.subtitle")));
    m_bannerNewRepair->setText(
        tr.t(QStringLiteral("repairs.newRepair"), QStringLiteral("Nouvelle réparation")));
    m_bannerMarketplace->setText(
        tr.t(QStringLiteral("dashboard.actions.marketplace"), QStringLiteral("Marketplace")));
    m_downloadsCaption->setText(i18n().t(QStringLiteral("dashboardHero.downloads")));
    const QStringList captions{i18n().t(QStringLiteral("dashboardHero.smartphone")),
                               i18n().t(QStringLiteral("dashboardHero.parts")),
                               i18n().t(QStringLiteral("dashboardHero.customers")),
                               i18n().t(QStringLiteral("dashboardHero.insights"))};
    const QStringList titles{i18n().t(QStringLiteral("dashboardHero.fastRepair")),
                             i18n().t(QStringLiteral("dashboardHero.certified")),
                             i18n().t(QStringLiteral("dashboardHero.tracking")),
                             i18n().t(QStringLiteral("dashboardHero.performance"))};
    // The loop is bounded by the stored tiles, four, matching the four captions and titles above.
    for (qsizetype i = 0; i < m_tileCaptions.size(); ++i) {
        m_tileCaptions.at(i)->setText(captions.at(i));
        m_tileTitles.at(i)->setText(titles.at(i));
    }

    m_dailyCard->setTitle(tr.t(QStringLiteral("dashboard.dailyRevenue")));
    m_monthlyCard->setTitle(tr.t(QStringLiteral("dashboard.monthlyRevenue")));
    m_customersCard->setTitle(tr.t(QStringLiteral("dashboard.totalCustomers")));
    m_ordersCard->setTitle(tr.t(QStringLiteral("dashboard.marketplaceOrders")));
    m_ordersPending->setText(tr.t(QStringLiteral("common.pending")));
    const QStringList counterKeys{
        QStringLiteral("repairs.status.pendingReview"), QStringLiteral("repairs.status.inProgress"),
        QStringLiteral("repairs.status.completed"), QStringLiteral("repairs.status.overdue")};
    for (qsizetype i = 0; i < m_counterNames.size(); ++i) {
        m_counterNames.at(i)->setText(tr.t(counterKeys.at(i)));
    }

    m_quickCard->setTitle(tr.t(QStringLiteral("dashboard.quickActions")));
    // Rebuilt on each call so the admin-only action appears or disappears as the signed-in local
    // user changes.
    rebuildQuickActions();
    m_recentCard->setTitle(i18n().t(QStringLiteral("dashboardHero.recentRepairs")));
    m_viewAll->setText(i18n().t(QStringLiteral("dashboardHero.viewAll")));
    m_noRepairs->setText(i18n().t(QStringLiteral("dashboardHero.noRepairs")));
    m_overdueText->setText(i18n().t(QStringLiteral("dashboardHero.overdueLine")));
    m_overdueLink->setText(i18n().t(QStringLiteral("dashboardHero.viewOverdue")));
    // Only administrators can back up, so only they are told.
    const bool admin = m_services.localAuth != nullptr && m_services.localAuth->localUser() &&
                       m_services.localAuth->localUser()->isAdmin();
    // With no auto-backup service the time stays invalid, and the alert is hidden anyway by the
    // check below.
    const QDateTime lastBackup =
        m_services.autoBackup != nullptr ? m_services.autoBackup->lastBackupAt() : QDateTime();
    m_backupAlert->setVisible(
        admin && m_services.autoBackup != nullptr &&
        hooks::AutoBackup::isStale(lastBackup, QDateTime::currentDateTimeUtc()));
    // An invalid time means no backup has been recorded, so the text tells the user that none
    // exists rather than that the last one is old.
    m_backupText->setText(tr.t(lastBackup.isValid() ? QStringLiteral("settings.backupStale")
                                                    : QStringLiteral("settings.backupNone")));
    m_backupLink->setText(tr.t(QStringLiteral("settings.autoBackupTitle")));
    // Accessible names are copied after the texts change so a screen reader announces the current
    // language.
    for (QPushButton* button :
         {m_bannerNewRepair, m_bannerMarketplace, m_viewAll, m_overdueLink, m_backupLink}) {
        button->setAccessibleName(button->text());
    }
    // Redraws from the stored copies so the figures and the overdue title, which holds translated
    // text, follow at once without waiting for a new query answer.
    showStats();
    showOverdue();
}

// Deletes the previous quick action buttons and creates one per action the current user may see,
// each navigating to its address.
void DashboardPage::rebuildQuickActions() {
    // Rebuilt from inside a button's own clicked() (a sign-in changes the actions): the old
    // buttons go once that signal has returned.
    for (QPushButton* button : std::as_const(m_quickButtons)) {
        // Taken out of the layout and hidden at once so they vanish now, while the deletion waits
        // until control returns to the event loop.
        m_quickList->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_quickButtons.clear();
    const bool admin = m_services.localAuth != nullptr && m_services.localAuth->localUser() &&
                       m_services.localAuth->localUser()->isAdmin();
    const I18n& tr = i18n();
    for (const QuickAction& action : quickActions()) {
        if (action.adminOnly && !admin) {
            continue;
        }
        auto* button = new QPushButton(m_quickCard);
        button->setObjectName(QStringLiteral("quickAction"));
        button->setProperty("address", QString::fromLatin1(action.address));
        const QString fallback = QString::fromUtf8(action.fallback);
        // An empty key means a fixed text, so the fallback is used without a catalogue lookup.
        button->setText(*action.key != '\0' ? tr.t(QString::fromLatin1(action.key), fallback)
                                            : fallback);
        button->setAccessibleName(button->text());
        ui::setButtonKind(button, ui::ButtonKind::Secondary);
        button->setCursor(Qt::PointingHandCursor);
        const QString address = QString::fromLatin1(action.address);
        // The address is captured by value, so each button keeps its own target even after the
        // action list is walked past.
        connect(button, &QPushButton::clicked, this, [this, address] { go(address); });
        m_quickList->addWidget(button);
        m_quickButtons.append(button);
    }
}

// Copies each settled answer (success or failure) into its stored field and redraws that part; a
// pending query leaves its previous copy on screen.
void DashboardPage::showState() {
    if (m_stats && !m_stats->isPending()) {
        // A failed statistics query resets the stored object to empty, so every figure and counter
        // then shows zero.
        m_statsData = m_stats->isSuccess() ? m_stats->data<QJsonObject>() : QJsonObject();
        showStats();
    }
    if (m_repairs && !m_repairs->isPending()) {
        m_recent = m_repairs->isSuccess() ? m_repairs->data<QJsonArray>() : QJsonArray();
        showRecent();
    }
    if (m_overdue && !m_overdue->isPending()) {
        m_overdueCount = m_overdue->isSuccess() ? m_overdue->data<QJsonArray>().size() : 0;
        showOverdue();
    }
    // The loader gives way once statistics and repair summaries have both settled, either way; the
    // overdue query is not awaited.
    const bool answered = m_stats && !m_stats->isPending() && m_repairs && !m_repairs->isPending();
    if (answered) {
        m_stack->setCurrentIndex(1);
    }
    // A result is shown while it is read again (after a write elsewhere marked it stale): the
    // sign says so until the new one replaces it.
    bool refreshing = false;
    // Counts only queries that already have data and are fetching again, so the first load shows
    // the loader, not the spinner; any of the three queries can show it.
    for (const hooks::QueryObserver* query : {m_stats.data(), m_repairs.data(), m_overdue.data()}) {
        refreshing = refreshing || (query != nullptr && query->hasData() && query->isFetching());
    }
    m_refreshing->setVisible(refreshing);
}

// Writes the figure cards and the first three counters from m_statsData; a missing key reads as
// zero.
void DashboardPage::showStats() {
    const QJsonObject& s = m_statsData;
    m_daily->setText(money::format(s.value(QStringLiteral("dailyRevenue")).toDouble(),
                                   money::Currency::Interface));
    m_monthly->setText(money::format(s.value(QStringLiteral("monthlyRevenue")).toDouble(),
                                     money::Currency::Interface));
    m_customers->setText(QString::number(s.value(QStringLiteral("customerCount")).toInteger()));
    // The orders card shows the marketplace's pending count, and its badge is shown only when that
    // count is above zero.
    const qint64 ordered = s.value(QStringLiteral("marketplace"))
                               .toObject()
                               .value(QStringLiteral("pending"))
                               .toInteger();
    m_orders->setText(QString::number(ordered));
    m_ordersPending->setVisible(ordered > 0);
    const QJsonObject repairs = s.value(QStringLiteral("repairs")).toObject();
    const auto count = [&repairs](const char* status) {
        return repairs.value(QLatin1String(status)).toInteger();
    };
    m_pending->setText(QString::number(count("Pending Review")));
    // Repairs waiting for parts count as in progress: {"In Progress": 3, "Waiting for Parts": 2}
    // shows 5; Completed and Ready for Pickup add up the same way, and Cancelled is not counted.
    m_inProgress->setText(QString::number(count("In Progress") + count("Waiting for Parts")));
    m_completed->setText(QString::number(count("Completed") + count("Ready for Pickup")));
}

// Deletes the old rows and builds at most RecentRows new ones from m_recent, each leading to its
// repair's detail screen.
void DashboardPage::showRecent() {
    // takeAt(0) hands back each item until the layout is empty; both the row widget and its layout
    // item must be deleted here.
    while (QLayoutItem* item = m_recentRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Caps the rows at five even if the query returned more.
    const qsizetype shown = std::min<qsizetype>(m_recent.size(), RecentRows);
    for (qsizetype i = 0; i < shown; ++i) {
        const QJsonObject repair = m_recent.at(i).toObject();
        auto* row = new RecentRepairRow(repair, m_recentCard);
        // The repair's "name" field is its identifier, appended to /repairs/ to form the detail
        // address.
        const QString id = repair.value(QStringLiteral("name")).toString();
        connect(row, &QPushButton::clicked, this,
                [this, id] { go(QStringLiteral("/repairs/") + id); });
        m_recentRows->addWidget(row);
    }
    m_noRepairs->setVisible(shown == 0);
    // Newly created row labels get the same start alignment as the rest of the page.
    alignLabelsToStart(m_recentCard);
}

// Writes the overdue counter and alert title from m_overdueCount and shows the alert only when the
// count is above zero.
void DashboardPage::showOverdue() {
    m_overdueCounter->setText(QString::number(m_overdueCount));
    // The number is joined directly to the translated text, with no space added in code: a count
    // of 3 gives "3" followed by the catalogue text.
    m_overdueTitle->setText(QString::number(m_overdueCount) +
                            i18n().t(QStringLiteral("dashboardHero.overdueCount")));
    m_overdueAlert->setVisible(m_overdueCount > 0);
}

} // namespace kelvaro::pages
