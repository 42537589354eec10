/*
 * Lists the local accounts with a search box, an add button and per-row edit and enable or disable
 * buttons. The useUsers query observer drives render, which copies the loaded accounts into m_all
 * or clears them on error. rebuildRows then filters m_all by the search text into m_shown and
 * rebuilds the row widgets, choosing among the loading, list and empty pages of a stacked body.
 * rebuildRows also runs when the search changes, when the local auth state changes and after a
 * language change. One UserFormModal is built once and reopened for every add and edit.
 */
#include "pages/users/UsersPage.h"

#include "components/ui/Avatar.h"
#include "components/ui/Badge.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageLoader.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/QueryObserver.h"
#include "hooks/useUsers.h"
#include "i18n/I18n.h"
#include "pages/auth/AuthForms.h"
#include "pages/users/UserFormModal.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Page indexes in the stacked body, in the order the constructor adds the loader, the scroll area
// and the empty state; the two must stay in step.
enum BodyPage { LoadingPage, ListPage, EmptyPage };

// Plain text keeps names and addresses from being read as rich text markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

UsersPage::UsersPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("usersPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    m_title = plainLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("usersTitle"));
    ui::setTextRole(m_title, ui::TextRole::PageTitle);
    m_count = plainLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("usersCount"));
    ui::setTextRole(m_count, ui::TextRole::Muted);
    titles->addWidget(m_title);
    titles->addWidget(m_count);
    header->addLayout(titles);
    header->addStretch(1);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addUserButton"));
    ui::setButtonKind(m_add, ui::ButtonKind::Primary);
    header->addWidget(m_add, 0, Qt::AlignTop);
    layout->addLayout(header);

    m_search = new ui::SearchInput(this);
    m_search->setObjectName(QStringLiteral("userSearch"));
    layout->addWidget(m_search);

    m_body = new QStackedWidget(this);
    m_body->addWidget(new ui::PageLoader(m_body));
    m_scroll = new QScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_rows = new QWidget(m_scroll);
    m_rows->setObjectName(QStringLiteral("userRows"));
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    // The stretch is the layout's last item; rows are inserted before it and the rebuild removes
    // everything but it, so rows stay packed at the top.
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(m_rows);
    m_body->addWidget(m_scroll);
    m_empty = new ui::EmptyState(ui::symbols::Symbol::User, m_body);
    m_empty->setObjectName(QStringLiteral("usersEmpty"));
    m_body->addWidget(m_empty);
    layout->addWidget(m_body, 1);

    // A single form for the page, reopened for every add and edit instead of being built per
    // click.
    m_form = new UserFormModal(m_services, this);

    connect(m_add, &QPushButton::clicked, this, [this] { m_form->openFor(std::nullopt); });
    connect(m_search, &ui::SearchInput::valueChanged, this, [this] { rebuildRows(); });
    // The local auth state decides which row is marked as the signed-in account and loses its
    // toggle, so a change there redraws the rows.
    connect(m_services.localAuth, &PersistedState::changed, this, [this] { rebuildRows(); });

    m_users = hooks::useUsers(m_services, this);
    connect(m_users, &hooks::QueryObserver::changed, this, &UsersPage::render);
    retranslateUi();
    // Shows the loader, list or empty state at once, before the query first reports a change.
    render();
}

void UsersPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Updating the texts also rebuilds the rows, because each row's labels are translated when
        // it is built.
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void UsersPage::retranslateUi() {
    const I18n& t = i18n();
    m_title->setText(t.t(QStringLiteral("localAuth.usersManagement"),
                         i18n().t(QStringLiteral("usersScreen.title"))));
    const QString add =
        t.t(QStringLiteral("localAuth.addUser"), QStringLiteral("Ajouter un utilisateur"));
    m_add->setText(QStringLiteral("+ ") + add);
    m_add->setAccessibleName(add);
    m_search->setPlaceholder(t.t(QStringLiteral("localAuth.searchUsers"),
                                 i18n().t(QStringLiteral("usersScreen.search"))));
    rebuildRows();
}

void UsersPage::render() {
    if (m_users->isError()) {
        // The error notice shows once per run of errors; a later success resets m_errorShown so a
        // new failure is announced again.
        if (!m_errorShown) {
            m_errorShown = true;
            qWarning("Error loading users: %s", qPrintable(m_users->error()));
            notify::error(i18n().t(QStringLiteral("localAuth.loadError"),
                                   i18n().t(QStringLiteral("usersScreen.loadError"))));
        }
        // After an error the page shows the empty state instead of accounts left from an earlier
        // load.
        m_all.clear();
    } else {
        m_errorShown = false;
        m_all = m_users->data<QList<LocalUser>>();
    }
    rebuildRows();
}

void UsersPage::rebuildRows() {
    const I18n& t = i18n();
    // The count is of all loaded accounts, not of those matching the search.
    m_count->setText(t.t(QStringLiteral("localAuth.usersCount"),
                         QVariantMap{{QStringLiteral("count"), m_all.size()}},
                         QStringLiteral("{{count}} utilisateur(s)")));
    // While the query is pending only the loader shows; existing rows are left in place and
    // rebuilt once the data arrives.
    if (m_users->isPending()) {
        m_body->setCurrentIndex(LoadingPage);
        return;
    }
    // Case is ignored on both sides: a query of "dupont" matches the name "Jean Dupont" or an
    // address containing it. An empty query keeps every account.
    const QString query = m_search->value().toLower();
    m_shown.clear();
    for (const LocalUser& user : std::as_const(m_all)) {
        if (query.isEmpty() || user.fullName.toLower().contains(query) ||
            user.email.toLower().contains(query)) {
            m_shown.append(user);
        }
    }
    // Removes every row but the trailing stretch, always taking from the front.
    while (m_rowsLayout->count() > 1) {
        QLayoutItem* item = m_rowsLayout->takeAt(0);
        if (QWidget* row = item->widget()) {
            // The row is hidden at once but deleted later through the event loop, so a row whose
            // own button signal is still being handled is not destroyed under it.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    if (m_shown.isEmpty()) {
        // The title tells an empty list apart from a search that matched nothing.
        m_empty->setTitle(query.isEmpty() ? t.t(QStringLiteral("localAuth.noUsers"),
                                                i18n().t(QStringLiteral("usersScreen.none")))
                                          : t.t(QStringLiteral("localAuth.noUsersFound"),
                                                i18n().t(QStringLiteral("usersScreen.noneFound"))));
        m_body->setCurrentIndex(EmptyPage);
        return;
    }
    const auto& self = m_services.localAuth->localUser();
    for (int i = 0; i < m_shown.size(); ++i) {
        const LocalUser& user = m_shown.at(i);
        // Inserting at i keeps m_shown's order, with the stretch still last.
        m_rowsLayout->insertWidget(i, rowFor(user, self && self->id == user.id));
    }
    m_body->setCurrentIndex(ListPage);
}

QWidget* UsersPage::rowFor(const LocalUser& user, bool isSelf) {
    const I18n& t = i18n();
    auto* row = new QFrame(m_rows);
    row->setObjectName(QStringLiteral("userRow"));
    // The account id is kept on the row widget as a userId property.
    row->setProperty("userId", user.id);
    // A disabled account is a grey panel rather than a white card.
    ui::setSurface(row, user.isActive ? ui::Surface::Card : ui::Surface::Subtle);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    auto* avatar = new ui::Avatar(40, row);
    avatar->setObjectName(QStringLiteral("userAvatar"));
    avatar->setName(user.fullName);
    // A disabled account also gets a neutral, outlined avatar instead of a solid blue one.
    avatar->setTone(user.isActive ? ui::Tone::Info : ui::Tone::Neutral);
    avatar->setSolid(user.isActive);
    layout->addWidget(avatar);

    auto* text = new QVBoxLayout;
    auto* nameLine = new QHBoxLayout;
    QString name = user.fullName;
    // The signed-in account is marked with "(you)" after its name.
    if (isSelf) {
        name += QStringLiteral(" (") +
                t.t(QStringLiteral("localAuth.you"), QStringLiteral("vous")) + QLatin1Char(')');
    }
    auto* nameLabel = plainLabel(name, row);
    nameLabel->setObjectName(QStringLiteral("userName"));
    ui::setTextRole(nameLabel, user.isActive ? ui::TextRole::Strong : ui::TextRole::Muted);
    nameLine->addWidget(nameLabel);
    if (!user.isActive) {
        auto* disabled =
            new ui::Badge(t.t(QStringLiteral("localAuth.disabled"), QStringLiteral("Désactivé")),
                          ui::Tone::Danger, row);
        disabled->setObjectName(QStringLiteral("disabledBadge"));
        nameLine->addWidget(disabled);
    }
    nameLine->addStretch(1);
    text->addLayout(nameLine);
    auto* email = plainLabel(user.email, row);
    email->setObjectName(QStringLiteral("userEmail"));
    ui::setTextRole(email, ui::TextRole::Muted);
    // Sized to its text at the leading side: a label aligns Latin text by the text's own
    // direction, which would put the address at the far left of an Arabic row.
    text->addWidget(email, 0, Qt::AlignLeading);
    layout->addLayout(text, 1);

    // Anything other than Admin is shown as a technician, with the wrench symbol and the Info
    // tone.
    const bool admin = user.role == UserRole::Admin;
    auto* role = new QWidget(row);
    role->setObjectName(QStringLiteral("roleBadge"));
    ui::setSurface(role, ui::Surface::Badge);
    const ui::Tone roleTone = admin ? ui::Tone::Accent : ui::Tone::Info;
    ui::setTone(role, roleTone);
    auto* roleLayout = new QHBoxLayout(role);
    roleLayout->setContentsMargins(8, 2, 8, 2);
    roleLayout->setSpacing(4);
    const QColor roleColour = ui::theme::toneText(roleTone);
    auto* roleSymbol = new QLabel(role);
    roleSymbol->setPixmap((admin ? shieldIcon(roleColour, 14)
                                 : ui::symbols::icon(ui::symbols::Symbol::Wrench, roleColour, 14))
                              .pixmap(14, 14));
    const QString roleLabel =
        admin ? t.t(QStringLiteral("localAuth.roles.admin"), QStringLiteral("Admin"))
              : t.t(QStringLiteral("localAuth.roles.technicien"), QStringLiteral("Technicien"));
    auto* roleText = plainLabel(roleLabel, role);
    roleLayout->addWidget(roleSymbol);
    roleLayout->addWidget(roleText);
    // The badge keeps its natural size instead of stretching with the row.
    role->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(role, 0, Qt::AlignVCenter);

    auto* edit = new QToolButton(row);
    edit->setObjectName(QStringLiteral("editUserButton"));
    const QString editText = t.t(QStringLiteral("common.edit"), QStringLiteral("Modifier"));
    edit->setText(QStringLiteral("✎"));
    edit->setToolTip(editText);
    edit->setAccessibleName(editText);
    edit->setAutoRaise(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    // The lambda holds its own copy of the account as it was when the row was built, and the rows
    // are rebuilt when the data changes.
    connect(edit, &QToolButton::clicked, this, [this, user] { m_form->openFor(user); });
    layout->addWidget(edit);

    // The signed-in account gets no enable or disable button, so it cannot lock itself out from
    // this list.
    if (!isSelf) {
        auto* toggle = new QToolButton(row);
        toggle->setObjectName(QStringLiteral("toggleUserButton"));
        const QString toggleText =
            user.isActive ? t.t(QStringLiteral("localAuth.disable"), QStringLiteral("Désactiver"))
                          : t.t(QStringLiteral("localAuth.enable"), QStringLiteral("Activer"));
        toggle->setText(user.isActive ? QStringLiteral("⏻") : QStringLiteral("✓"));
        toggle->setToolTip(toggleText);
        toggle->setAccessibleName(toggleText);
        toggle->setAutoRaise(true);
        toggle->setFocusPolicy(Qt::StrongFocus);
        connect(toggle, &QToolButton::clicked, this, [this, user] { toggleActive(user); });
        layout->addWidget(toggle);
    } else {
        // Keeps the edit buttons of all rows in one column.
        layout->addSpacing(edit->sizeHint().width() + layout->spacing());
    }
    return row;
}

// Refuses the signed-in account as well, in case the call comes other than through a row button,
// which is never built for it.
void UsersPage::toggleActive(const LocalUser& user) {
    const I18n& t = i18n();
    const auto& self = m_services.localAuth->localUser();
    if (self && self->id == user.id) {
        notify::error(t.t(QStringLiteral("localAuth.cannotDisableSelf"),
                          i18n().t(QStringLiteral("usersScreen.notSelf"))));
        return;
    }
    UpdateUserData change;
    // Only the active flag is set in the change; the success notice uses wasActive, the state
    // before the change, to say whether the account was disabled or enabled.
    change.isActive = !user.isActive;
    const bool wasActive = user.isActive;
    whenFinished(
        this, hooks::useUpdateUser(m_services, user.id, change),
        [wasActive](const std::optional<LocalUser>&) {
            notify::success(wasActive
                                ? i18n().t(QStringLiteral("localAuth.userDisabled"),
                                           i18n().t(QStringLiteral("usersScreen.deactivated")))
                                : i18n().t(QStringLiteral("localAuth.userEnabled"),
                                           i18n().t(QStringLiteral("usersScreen.activated"))));
        },
        [](const QString& message) {
            qWarning("Error updating user: %s", qPrintable(message));
            notify::error(i18n().t(QStringLiteral("localAuth.updateError"),
                                   i18n().t(QStringLiteral("usersScreen.updateError"))));
        });
}

} // namespace kelvaro::pages
