#include "components/layout/Layout.h"

#include "api/MarketplaceApi.h"
#include "components/layout/NavButton.h"
#include "components/layout/Navigation.h"
#include "components/ui/Avatar.h"
#include "components/ui/LanguageSwitcher.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/usePermissions.h"
#include "i18n/I18n.h"
#include "store/AuthStore.h"
#include "store/LocalAuthStore.h"
#include "store/Router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::layout {

namespace {

QToolButton* symbolButton(const QString& symbol, const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(ui::symbols::icon(symbol, ui::theme::Text, 22));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QLabel* plainLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

Layout::Layout(LayoutContext context, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_content(content) {
    setObjectName(QStringLiteral("Layout"));

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("layoutMain"));
    auto* mainLayout = new QVBoxLayout(m_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    if (m_context.banner != nullptr) {
        mainLayout->addWidget(m_context.banner);
    }
    mainLayout->addWidget(m_content, 1);

    m_header = buildHeader();

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    ui::setSurface(m_bottomBar, ui::Surface::BottomBar);
    new QHBoxLayout(m_bottomBar);

    // The backdrop dims the screen while the folded sidebar is open; a click closes it.
    m_backdrop = new QWidget(this);
    m_backdrop->setObjectName(QStringLiteral("sidebarBackdrop"));
    ui::setSurface(m_backdrop, ui::Surface::Backdrop);
    m_backdrop->installEventFilter(this);

    m_sidebar = buildSidebar();

    m_unreadTimer.setInterval(UnreadPollIntervalMs);
    connect(&m_unreadTimer, &QTimer::timeout, this, &Layout::pollUnread);

    if (m_context.localAuth != nullptr) {
        connect(m_context.localAuth, &LocalAuthStore::changed, this, [this] {
            const bool admin = hooks::usePermissions(*m_context.localAuth).isAdmin;
            if (admin != m_admin) {
                rebuildNavigation();
            }
            refreshUser();
        });
    }
    if (m_context.remoteAuth != nullptr) {
        connect(m_context.remoteAuth, &AuthStore::changed, this, [this] {
            refreshUser();
            const QString token =
                m_context.remoteAuth->state().marketplaceToken.value_or(QString());
            if (token != m_pollToken && isVisible()) {
                restartUnreadPolling();
            }
        });
    }
    if (m_context.router != nullptr) {
        connect(m_context.router, &Router::addressChanged, this, &Layout::refreshCurrent);
    }

    rebuildNavigation();
    retranslateUi();
    refreshUser();
    arrange();
}

Layout::~Layout() = default;

QWidget* Layout::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("narrowHeader"));
    ui::setSurface(header, ui::Surface::TopBar);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 12, 0);
    m_menuButton = symbolButton(QStringLiteral("menu"), QStringLiteral("openSidebar"), header);
    connect(m_menuButton, &QToolButton::clicked, this, [this] { setSidebarOpen(true); });
    m_headerName = plainLabel(header, QStringLiteral("headerProductName"));
    m_headerName->setText(QStringLiteral("Kelvaro"));
    ui::setTextRole(m_headerName, ui::TextRole::SectionTitle);
    m_plusButton = symbolButton(QStringLiteral("plus"), QStringLiteral("headerNewRepair"), header);
    connect(m_plusButton, &QToolButton::clicked, this,
            [this] { go(QStringLiteral("/repairs/new")); });
    row->addWidget(m_menuButton);
    row->addWidget(m_headerName);
    row->addStretch(1);
    row->addWidget(new ui::LanguageSwitcher(header));
    row->addWidget(m_plusButton);
    return header;
}

QWidget* Layout::buildSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    ui::setSurface(sidebar, ui::Surface::Sidebar);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(12, 16, 12, 16);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    m_productName = plainLabel(sidebar, QStringLiteral("productName"));
    m_productName->setText(QStringLiteral("Kelvaro"));
    ui::setTextRole(m_productName, ui::TextRole::Brand);
    m_closeSidebar = symbolButton(QStringLiteral("close"), QStringLiteral("closeSidebar"), sidebar);
    connect(m_closeSidebar, &QToolButton::clicked, this, [this] { setSidebarOpen(false); });
    top->addWidget(m_productName);
    top->addStretch(1);
    top->addWidget(m_closeSidebar);
    column->addLayout(top);

    m_newRepair = new QPushButton(sidebar);
    m_newRepair->setObjectName(QStringLiteral("newRepair"));
    m_newRepair->setIcon(ui::symbols::icon(QStringLiteral("plus"), Qt::white, 18));
    m_newRepair->setMinimumHeight(40);
    ui::setButtonKind(m_newRepair, ui::ButtonKind::Primary);
    connect(m_newRepair, &QPushButton::clicked, this,
            [this] { go(QStringLiteral("/repairs/new")); });
    column->addWidget(m_newRepair);

    m_sidebarLanguage = new ui::LanguageSwitcher(sidebar);
    m_sidebarLanguage->setObjectName(QStringLiteral("sidebarLanguage"));
    column->addWidget(m_sidebarLanguage, 0, Qt::AlignLeading);

    m_navLayout = new QVBoxLayout;
    m_navLayout->setSpacing(2);
    column->addLayout(m_navLayout);
    column->addStretch(1);

    // The user section.
    auto* user = new QHBoxLayout;
    m_avatar = new ui::Avatar(40, sidebar);
    m_avatar->setObjectName(QStringLiteral("userAvatar"));
    auto* names = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    m_userName = plainLabel(sidebar, QStringLiteral("userFullName"));
    ui::setTextRole(m_userName, ui::TextRole::Strong);
    m_adminShield = plainLabel(sidebar, QStringLiteral("adminShield"));
    m_adminShield->setPixmap(
        ui::symbols::icon(QStringLiteral("shield"), ui::theme::Primary, 16).pixmap(16));
    nameRow->addWidget(m_userName);
    nameRow->addWidget(m_adminShield);
    nameRow->addStretch(1);
    m_roleLabel = plainLabel(sidebar, QStringLiteral("userRole"));
    ui::setTextRole(m_roleLabel, ui::TextRole::Muted);
    names->addLayout(nameRow);
    names->addWidget(m_roleLabel);
    user->addWidget(m_avatar);
    user->addLayout(names, 1);
    column->addLayout(user);

    m_remoteBox = new QWidget(sidebar);
    m_remoteBox->setObjectName(QStringLiteral("remoteUserBox"));
    ui::setSurface(m_remoteBox, ui::Surface::Alert);
    ui::setTone(m_remoteBox, ui::Tone::Success);
    auto* remote = new QVBoxLayout(m_remoteBox);
    remote->setContentsMargins(10, 6, 10, 6);
    m_remoteName = plainLabel(m_remoteBox, QStringLiteral("remoteUserName"));
    m_remoteWord = plainLabel(m_remoteBox, QStringLiteral("remoteUserMarketplace"));
    m_remoteWord->setText(QStringLiteral("Marketplace"));
    ui::setTextRole(m_remoteWord, ui::TextRole::Strong);
    remote->addWidget(m_remoteName);
    remote->addWidget(m_remoteWord);
    column->addWidget(m_remoteBox);

    m_logout = new QPushButton(sidebar);
    m_logout->setObjectName(QStringLiteral("logout"));
    m_logout->setIcon(ui::symbols::icon(QStringLiteral("logout"), ui::theme::Danger, 18));
    ui::setButtonKind(m_logout, ui::ButtonKind::Ghost);
    ui::setTone(m_logout, ui::Tone::Danger);
    connect(m_logout, &QPushButton::clicked, this, &Layout::logout);
    column->addWidget(m_logout, 0, Qt::AlignLeading);
    return sidebar;
}

void Layout::rebuildNavigation() {
    m_admin = m_context.localAuth != nullptr && hooks::usePermissions(*m_context.localAuth).isAdmin;
    qDeleteAll(m_navButtons);
    qDeleteAll(m_bottomButtons);
    m_navButtons.clear();
    m_bottomButtons.clear();
    const QList<NavItem> visible = visibleItems(m_admin);
    for (const NavItem& item : visible) {
        auto* button = new NavButton(item.path, item.symbol, NavButton::Shape::Row, m_sidebar);
        connect(button, &NavButton::clicked, this, [this, path = item.path] { go(path); });
        m_navLayout->addWidget(button);
        m_navButtons.append(button);
    }
    for (const NavItem& item : bottomBarItems(visible)) {
        auto* button =
            new NavButton(item.path, item.symbol, NavButton::Shape::Stacked, m_bottomBar);
        connect(button, &NavButton::clicked, this, [this, path = item.path] { go(path); });
        m_bottomBar->layout()->addWidget(button);
        m_bottomButtons.append(button);
    }
    // Tab walks the sidebar from top to bottom: quick action, language, items, logout.
    QWidget* previous = m_sidebarLanguage;
    for (NavButton* button : std::as_const(m_navButtons)) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    QWidget::setTabOrder(previous, m_logout);
    retranslateUi();
    refreshCurrent();
    setUnread(m_unread);
}

void Layout::retranslateUi() {
    const I18n& texts = i18n();
    const auto labelFor = [&texts](const QString& path) {
        for (const NavItem& item : navigationItems()) {
            if (item.path == path) {
                return texts.t(item.labelKey);
            }
        }
        return path;
    };
    for (NavButton* button : m_navButtons + m_bottomButtons) {
        button->setText(labelFor(button->path()));
        button->setAccessibleName(button->text());
        button->updateGeometry();
    }
    m_newRepair->setText(
        texts.t(QStringLiteral("repairs.newRepair"), QStringLiteral("New Repair")));
    m_newRepair->setAccessibleName(m_newRepair->text());
    m_logout->setText(texts.t(QStringLiteral("localAuth.logout"), QStringLiteral("Déconnexion")));
    m_logout->setAccessibleName(m_logout->text());
    m_plusButton->setAccessibleName(m_newRepair->text());
    m_plusButton->setToolTip(m_newRepair->text());
    m_menuButton->setAccessibleName(texts.t(QStringLiteral("common.menu")));
    m_menuButton->setToolTip(m_menuButton->accessibleName());
    m_closeSidebar->setAccessibleName(texts.t(QStringLiteral("common.close")));
    m_closeSidebar->setToolTip(m_closeSidebar->accessibleName());
    refreshUser();
}

void Layout::refreshUser() {
    const I18n& texts = i18n();
    QString fullName;
    bool admin = false;
    if (m_context.localAuth != nullptr && m_context.localAuth->localUser()) {
        fullName = m_context.localAuth->localUser()->fullName;
        admin = m_context.localAuth->localUser()->isAdmin();
    }
    m_avatar->setName(fullName, QStringLiteral("U"));
    m_userName->setText(fullName);
    m_adminShield->setVisible(admin);
    m_roleLabel->setText(
        admin
            ? texts.t(QStringLiteral("localAuth.roles.admin"), QStringLiteral("Admin"))
            : texts.t(QStringLiteral("localAuth.roles.technicien"), QStringLiteral("Technicien")));
    const bool remote = m_context.remoteAuth != nullptr && m_context.remoteAuth->state().user;
    m_remoteBox->setVisible(remote);
    if (remote) {
        m_remoteName->setText(m_context.remoteAuth->state().user->full_name);
    }
}

void Layout::refreshCurrent() {
    const QString path = m_context.router != nullptr ? m_context.router->path() : QString();
    for (NavButton* button : m_navButtons + m_bottomButtons) {
        button->setCurrent(button->path() == path);
    }
}

bool Layout::isWide() const {
    return width() >= WideWindowMinWidth;
}

void Layout::setSidebarOpen(bool open) {
    if (m_sidebarOpen != open) {
        m_sidebarOpen = open;
        arrange();
    }
}

void Layout::arrange() {
    const bool wide = isWide();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect all = rect();
    m_header->setVisible(!wide);
    m_bottomBar->setVisible(!wide);
    m_closeSidebar->setVisible(!wide);
    m_sidebarLanguage->setVisible(wide);
    const int sidebarX = rtl ? all.width() - SidebarWidth : 0;
    ui::setMirrored(m_sidebar, rtl);
    if (wide) {
        m_sidebar->setGeometry(sidebarX, 0, SidebarWidth, all.height());
        m_sidebar->show();
        m_backdrop->hide();
        m_main->setGeometry(rtl ? 0 : SidebarWidth, 0, all.width() - SidebarWidth, all.height());
    } else {
        m_header->setGeometry(0, 0, all.width(), NarrowBarHeight);
        m_bottomBar->setGeometry(0, all.height() - NarrowBarHeight, all.width(), NarrowBarHeight);
        m_main->setGeometry(0, NarrowBarHeight, all.width(), all.height() - 2 * NarrowBarHeight);
        m_backdrop->setGeometry(all);
        m_backdrop->setVisible(m_sidebarOpen);
        m_sidebar->setGeometry(sidebarX, 0, SidebarWidth, all.height());
        m_sidebar->setVisible(m_sidebarOpen);
        m_backdrop->raise();
        m_sidebar->raise();
    }
}

void Layout::go(const QString& address) {
    setSidebarOpen(false);
    if (m_context.router != nullptr) {
        m_context.router->navigate(address);
    }
}

void Layout::logout() {
    setSidebarOpen(false);
    if (m_context.logout) {
        m_context.logout();
    }
}

void Layout::restartUnreadPolling() {
    m_unreadTimer.stop();
    m_pollToken = m_context.remoteAuth != nullptr
                      ? m_context.remoteAuth->state().marketplaceToken.value_or(QString())
                      : QString();
    const bool live = !m_pollToken.isEmpty() && m_context.localAuth != nullptr &&
                      m_context.localAuth->isMarketplaceSessionValid() &&
                      m_context.messages != nullptr;
    if (!live) {
        setUnread(0);
        return;
    }
    pollUnread();
    m_unreadTimer.start();
}

void Layout::pollUnread() {
    if (m_context.messages == nullptr) {
        return;
    }
    // A failed fetch leaves the count as it is and is not reported. The application is the
    // continuation's context because the layout may be gone before the answer comes.
    QPointer<Layout> guard(this);
    m_context.messages->getUnreadCount()
        .then(qApp,
              [guard](const QJsonValue& answer) {
                  if (guard) {
                      guard->setUnread(answer.toObject().value(QStringLiteral("count")).toInt(0));
                  }
              })
        .onFailed(qApp, [](const std::exception&) {});
}

void Layout::setUnread(int count) {
    m_unread = count;
    const QString badge = unreadBadgeText(count);
    for (NavButton* button : m_navButtons + m_bottomButtons) {
        if (button->path() == QLatin1String("/marketplace")) {
            button->setBadgeText(badge);
        }
    }
}

void Layout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void Layout::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    } else if (event->type() == QEvent::LayoutDirectionChange) {
        arrange();
    }
    QWidget::changeEvent(event);
}

void Layout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    restartUnreadPolling();
}

void Layout::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_unreadTimer.stop();
}

bool Layout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_backdrop && event->type() == QEvent::MouseButtonPress) {
        setSidebarOpen(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvaro::layout
