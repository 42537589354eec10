/*
 * Runs first-time setup as a three-step wizard held in a QStackedWidget: welcome, administrator
 * form and completion. The Step value is the stack index, so the pages must be added in that
 * order; showStep switches the page, sets the tone of the three numbered marks and moves focus.
 * submit checks the form and reads again whether any account exists. It then chains hashing, user
 * creation and session start through nested whenFinished calls, and any failure ends in fail.
 * finish loads the starter catalogue if the box is ticked, then emits setupComplete. m_saving and
 * m_loadingStarter block repeated clicks and stop retranslateUi from overwriting the label of a
 * busy button.
 */
#include "pages/auth/SetupPage.h"

#include "components/ui/Avatar.h"
#include "components/ui/Style.h"
#include "hooks/useLocalAuth.h"
#include "hooks/useLocalCatalogue.h"
#include "hooks/useUsers.h"
#include "i18n/I18n.h"
#include "pages/auth/AuthForms.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "utils/Crypto.h"
#include "utils/Futures.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Compared with the untrimmed length, so "abc" followed by three spaces is long enough, while a
// password of spaces alone is refused earlier as blank.
constexpr int MinimumPasswordLength = 6;

// heading picks the section-title role instead of muted text; every label is centred, wrapped
// plain text.
QLabel* plainLabel(const QString& objectName, QWidget* parent, bool heading = false) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    ui::setTextRole(label, heading ? ui::TextRole::SectionTitle : ui::TextRole::Muted);
    return label;
}

// Password fields start hidden; passwordToggle later shows or hides both of them together.
QLineEdit* field(const QString& objectName, QWidget* parent, bool password = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    if (password) {
        edit->setEchoMode(QLineEdit::Password);
    }
    return edit;
}

} // namespace

SetupPage::SetupPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("setupPage"));

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    outer->addLayout(column);
    outer->addStretch(1);

    column->addWidget(productTitle(this));
    m_subtitle = plainLabel(QStringLiteral("setupSubtitle"), this);
    column->addWidget(m_subtitle);

    // One numbered mark per step; showStep sets their tones by position, so their order in
    // m_stepMarks must match the order of the stack pages.
    auto* marks = new QHBoxLayout;
    marks->addStretch(1);
    for (int i = 1; i <= 3; ++i) {
        auto* mark = new ui::Avatar(32, this);
        mark->setText(QString::number(i));
        mark->setObjectName(QStringLiteral("stepMark%1").arg(i));
        m_stepMarks.append(mark);
        marks->addWidget(mark);
    }
    marks->addStretch(1);
    column->addLayout(marks);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("setupCard"));
    ui::setSurface(card, ui::Surface::Card);
    card->setMaximumWidth(460);
    card->setMinimumWidth(380);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    // Each step is one page of this stack, and its index is the Step value that step() and
    // showStep convert directly.
    m_steps = new QStackedWidget(card);
    cardLayout->addWidget(m_steps);
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card, 2);
    centre->addStretch(1);
    column->addLayout(centre);

    // Step 1: welcome.
    auto* welcome = new QWidget(m_steps);
    auto* welcomeLayout = new QVBoxLayout(welcome);
    m_welcomeTitle = plainLabel(QStringLiteral("welcomeTitle"), welcome, true);
    m_welcomeText = plainLabel(QStringLiteral("welcomeText"), welcome);
    m_start = new QPushButton(welcome);
    m_start->setObjectName(QStringLiteral("startSetupButton"));
    m_start->setDefault(true);
    ui::setButtonKind(m_start, ui::ButtonKind::Primary);
    welcomeLayout->addWidget(m_welcomeTitle);
    welcomeLayout->addWidget(m_welcomeText);
    welcomeLayout->addSpacing(8);
    welcomeLayout->addWidget(m_start);
    welcomeLayout->addStretch(1);
    m_steps->addWidget(welcome);

    // Step 2: the administrator.
    auto* admin = new QWidget(m_steps);
    auto* adminLayout = new QVBoxLayout(admin);
    m_adminTitle = plainLabel(QStringLiteral("adminTitle"), admin, true);
    m_adminText = plainLabel(QStringLiteral("adminText"), admin);
    adminLayout->addWidget(m_adminTitle);
    adminLayout->addWidget(m_adminText);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_fullName = field(QStringLiteral("fullNameInput"), admin);
    m_email = field(QStringLiteral("emailInput"), admin);
    m_password = field(QStringLiteral("passwordInput"), admin, true);
    m_confirm = field(QStringLiteral("confirmPasswordInput"), admin, true);
    m_fullNameLabel = new QLabel(admin);
    m_emailLabel = new QLabel(admin);
    m_passwordLabel = new QLabel(admin);
    m_confirmLabel = new QLabel(admin);
    // A single toggle shows both the password and its confirmation, so the user can compare them.
    m_toggle = passwordToggle({m_password, m_confirm}, admin);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password);
    passwordRow->addWidget(m_toggle);
    form->addRow(m_fullNameLabel, m_fullName);
    form->addRow(m_emailLabel, m_email);
    form->addRow(m_passwordLabel, passwordRow);
    form->addRow(m_confirmLabel, m_confirm);
    adminLayout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_back = new QPushButton(admin);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_create = new QPushButton(admin);
    m_create->setObjectName(QStringLiteral("createButton"));
    m_create->setDefault(true);
    ui::setButtonKind(m_create, ui::ButtonKind::Primary);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_create);
    adminLayout->addLayout(buttons);
    m_steps->addWidget(admin);

    // Step 3: complete.
    auto* complete = new QWidget(m_steps);
    auto* completeLayout = new QVBoxLayout(complete);
    m_completeTitle = plainLabel(QStringLiteral("completeTitle"), complete, true);
    m_completeText = plainLabel(QStringLiteral("completeText"), complete);
    m_goToApp = new QPushButton(complete);
    m_goToApp->setObjectName(QStringLiteral("goToAppButton"));
    m_goToApp->setDefault(true);
    ui::setButtonKind(m_goToApp, ui::ButtonKind::Primary);
    // A new shop starts with an empty catalogue and could not pick a single device: the
    // starter catalogue is offered here, ticked, rather than hidden in the settings.
    m_starter = new QCheckBox(complete);
    m_starter->setObjectName(QStringLiteral("starterCatalogueCheck"));
    // Ticked by default; finish reads this box to decide whether to load the catalogue.
    m_starter->setChecked(true);
    m_starterText = new QLabel(complete);
    m_starterText->setObjectName(QStringLiteral("starterCatalogueText"));
    m_starterText->setTextFormat(Qt::PlainText);
    m_starterText->setWordWrap(true);
    ui::setTextRole(m_starterText, ui::TextRole::Muted);
    auto* starter = new QFrame(complete);
    ui::setSurface(starter, ui::Surface::Subtle);
    auto* starterLayout = new QVBoxLayout(starter);
    starterLayout->setContentsMargins(12, 10, 12, 10);
    starterLayout->addWidget(m_starter);
    starterLayout->addWidget(m_starterText);
    completeLayout->addWidget(m_completeTitle);
    completeLayout->addWidget(m_completeText);
    completeLayout->addSpacing(8);
    completeLayout->addWidget(starter);
    completeLayout->addSpacing(8);
    completeLayout->addWidget(m_goToApp);
    completeLayout->addStretch(1);
    m_steps->addWidget(complete);

    // Start and Back only switch pages, so the typed values stay in the fields when the user goes
    // back and forth.
    connect(m_start, &QPushButton::clicked, this, [this] { showStep(Step::Administrator); });
    connect(m_back, &QPushButton::clicked, this, [this] { showStep(Step::Welcome); });
    connect(m_create, &QPushButton::clicked, this, &SetupPage::submit);
    // Return in any administrator field submits; submit ignores it unless the administrator step
    // is showing and nothing is being saved.
    for (QLineEdit* edit : {m_fullName, m_email, m_password, m_confirm}) {
        connect(edit, &QLineEdit::returnPressed, this, &SetupPage::submit);
    }
    connect(m_goToApp, &QPushButton::clicked, this, &SetupPage::finish);

    // Texts first, then the welcome step, whose showStep also puts focus on the Start button.
    retranslateUi();
    showStep(Step::Welcome);
}

// Valid only because the pages were added in Step order: index 0 welcome, 1 administrator, 2
// complete.
SetupPage::Step SetupPage::step() const {
    return static_cast<Step>(m_steps->currentIndex());
}

void SetupPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void SetupPage::retranslateUi() {
    const I18n& t = i18n();
    m_subtitle->setText(
        t.t(QStringLiteral("localAuth.setup.subtitle"), QStringLiteral("Configuration initiale")));
    m_welcomeTitle->setText(t.t(QStringLiteral("localAuth.setup.welcomeTitle"),
                                QStringLiteral("Bienvenue sur Kelvaro")));
    m_welcomeText->setText(
        t.t(QStringLiteral("localAuth.setup.welcomeDescription"),
            QStringLiteral(
                "Configurons votre application. Commencez par créer un compte administrateur.")));
    m_start->setText(
        t.t(QStringLiteral("localAuth.setup.startSetup"), QStringLiteral("Commencer")));
    m_adminTitle->setText(t.t(QStringLiteral("localAuth.setup.createAdmin"),
                              QStringLiteral("Créer le compte administrateur")));
    m_adminText->setText(t.t(QStringLiteral("localAuth.setup.adminDescription"),
                             QStringLiteral("Ce compte aura accès à toutes les fonctionnalités")));
    nameField(m_fullNameLabel, m_fullName,
              t.t(QStringLiteral("localAuth.fullName"), QStringLiteral("Nom complet")));
    nameField(m_emailLabel, m_email, t.t(QStringLiteral("auth.email"), QStringLiteral("Email")));
    nameField(m_passwordLabel, m_password,
              t.t(QStringLiteral("auth.password"), QStringLiteral("Mot de passe")));
    nameField(m_confirmLabel, m_confirm,
              t.t(QStringLiteral("localAuth.confirmPassword"),
                  QStringLiteral("Confirmer le mot de passe")));
    m_fullName->setPlaceholderText(
        t.t(QStringLiteral("localAuth.fullNamePlaceholder"), QStringLiteral("ex. Jean Dupont")));
    m_email->setPlaceholderText(
        t.t(QStringLiteral("localAuth.emailPlaceholder"), QStringLiteral("Entrez votre email")));
    m_password->setPlaceholderText(t.t(QStringLiteral("localAuth.passwordPlaceholder"),
                                       QStringLiteral("Entrez votre mot de passe")));
    m_confirm->setPlaceholderText(t.t(QStringLiteral("localAuth.confirmPasswordPlaceholder"),
                                      QStringLiteral("Répétez le mot de passe")));
    retranslatePasswordToggle(m_toggle);
    m_back->setText(t.t(QStringLiteral("common.back"), QStringLiteral("Retour")));
    // While saving, the create button keeps its busy state and its label is not replaced; the
    // accessible name is refreshed either way.
    if (!m_saving) {
        m_create->setText(t.t(QStringLiteral("common.create"), QStringLiteral("Créer")));
    }
    m_create->setAccessibleName(t.t(QStringLiteral("common.create"), QStringLiteral("Créer")));
    m_completeTitle->setText(t.t(QStringLiteral("localAuth.setup.complete"),
                                 QStringLiteral("Configuration terminée !")));
    m_completeText->setText(
        t.t(QStringLiteral("localAuth.setup.completeDescription"),
            QStringLiteral("Votre compte administrateur a été créé. Vous pouvez maintenant "
                           "accéder à l'application.")));
    // The same rule holds for the go-to-app button while the starter catalogue loads.
    if (!m_loadingStarter) {
        m_goToApp->setText(t.t(QStringLiteral("localAuth.setup.goToApp"),
                               QStringLiteral("Accéder à l'application")));
    }
    m_goToApp->setAccessibleName(
        t.t(QStringLiteral("localAuth.setup.goToApp"), QStringLiteral("Accéder à l'application")));
    // These two keys are looked up with no French text beside them, unlike most keys above.
    m_starter->setText(t.t(QStringLiteral("localAuth.setup.starterCatalogue")));
    m_starter->setAccessibleName(m_starter->text());
    m_starterText->setText(t.t(QStringLiteral("localAuth.setup.starterCatalogueDescription")));
    // The description label's text also serves as the checkbox's accessible description.
    m_starter->setAccessibleDescription(m_starterText->text());
}

void SetupPage::finish() {
    // A second click while the catalogue is loading is ignored.
    if (m_loadingStarter) {
        return;
    }
    // When the box is unticked, setup ends at once and the catalogue is not touched.
    if (!m_starter->isChecked()) {
        emit setupComplete();
        return;
    }
    m_loadingStarter = true;
    // The box is locked so the choice cannot change while the seed runs.
    m_starter->setEnabled(false);
    setButtonBusy(m_goToApp, true);
    whenFinished(
        this, hooks::useSeedCatalogue(m_services),
        [this](int) {
            m_loadingStarter = false;
            setButtonBusy(m_goToApp, false);
            // Sets the button label again, since it was left alone while m_loadingStarter was
            // true.
            retranslateUi();
            notify::success(i18n().t(QStringLiteral("localAuth.setup.starterLoaded")));
            emit setupComplete();
        },
        [this](const QString& message) {
            // What was stored stays (a second run adds only what is missing); the shop may
            // try again or go on without it.
            qWarning("Starter catalogue error: %s", qPrintable(message));
            m_loadingStarter = false;
            // No setupComplete on failure: the page stays on the complete step with the box usable
            // again, so the user can retry or untick it and go on.
            m_starter->setEnabled(true);
            setButtonBusy(m_goToApp, false);
            retranslateUi();
            notify::error(i18n().t(QStringLiteral("localAuth.setup.starterFailed")));
        });
}

// Marks before the current step take the Success tone, the current one Info, later ones Neutral;
// e.g. for Administrator (index 1), mark 1 is Success, mark 2 Info and mark 3 Neutral.
void SetupPage::showStep(Step step) {
    const int index = static_cast<int>(step);
    m_steps->setCurrentIndex(index);
    for (int i = 0; i < m_stepMarks.size(); ++i) {
        const bool current = i == index;
        const bool done = i < index;
        m_stepMarks[i]->setTone(current ? ui::Tone::Info
                                : done  ? ui::Tone::Success
                                        : ui::Tone::Neutral);
        m_stepMarks[i]->setSolid(true);
        // The current mark's accessible name gets " *" added, e.g. "2 *", so screen readers also
        // learn which step is current.
        m_stepMarks[i]->setAccessibleName(QString::number(i + 1) +
                                          (current ? QStringLiteral(" *") : QString()));
    }
    // Focus goes to the first useful control of the page now shown.
    if (step == Step::Administrator) {
        m_fullName->setFocus();
    } else if (step == Step::Complete) {
        m_goToApp->setFocus();
    } else {
        m_start->setFocus();
    }
}

// Locks the administrator form during the save chain; the create button is not in this list
// because setButtonBusy disables it and shows its spinner.
void SetupPage::setSaving(bool saving) {
    m_saving = saving;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_fullName, m_email, m_password,
                                                           m_confirm, m_toggle, m_back}) {
        widget->setEnabled(!saving);
    }
    setButtonBusy(m_create, saving);
}

// Every failure of the save chain ends here: it logs, shows the translated prefix followed by the
// message, or "Unknown error" when the message is empty, and unlocks the form.
void SetupPage::fail(const QString& message) {
    qWarning("Setup error: %s", qPrintable(message));
    notify::error(i18n().t(QStringLiteral("localAuth.setupError"),
                           QStringLiteral("Erreur lors de la configuration")) +
                  QStringLiteral(": ") +
                  (message.isEmpty() ? QStringLiteral("Unknown error") : message));
    setSaving(false);
}

void SetupPage::submit() {
    // Return in a field also reaches this, so it must refuse while saving or when another step is
    // showing.
    if (m_saving || step() != Step::Administrator) {
        return;
    }
    QString email;
    // takeEmail has already shown its notice, so this returns without another one.
    if (!takeEmail(m_email, email)) {
        return;
    }
    const I18n& t = i18n();
    // The name and password are kept exactly as typed; only the e-mail was trimmed, by takeEmail.
    const QString fullName = m_fullName->text();
    const QString password = m_password->text();
    const QString confirm = m_confirm->text();
    // A field of spaces only is as empty as a blank one: an account named " " or a password
    // of spaces cannot be what anyone meant.
    if (fullName.trimmed().isEmpty() || email.isEmpty() || password.trimmed().isEmpty() ||
        confirm.isEmpty()) {
        notify::error(t.t(QStringLiteral("localAuth.fillAllFields"),
                          QStringLiteral("Veuillez remplir tous les champs")));
        return;
    }
    // Checked after the blank test, on the untrimmed length: "12345" (5 characters) is refused and
    // "123456" is accepted.
    if (password.size() < MinimumPasswordLength) {
        notify::error(t.t(QStringLiteral("localAuth.passwordTooShort"),
                          QStringLiteral("Le mot de passe doit contenir au moins 6 caractères")));
        return;
    }
    // An exact comparison, so a trailing space in only one of the two fields counts as a mismatch.
    if (password != confirm) {
        notify::error(t.t(QStringLiteral("localAuth.passwordMismatch"),
                          QStringLiteral("Les mots de passe ne correspondent pas")));
        return;
    }

    // The form is locked before the account check; every exit below unlocks it through fail or the
    // success path.
    setSaving(true);
    // Setup only ever creates the first account: when the gate got here because its check
    // failed, someone at the counter must not be able to make themselves an administrator.
    const std::optional<bool> accounts = hooks::readHasAnyUser(m_services);
    // An unreadable answer is a failure, not "no accounts", so setup never goes ahead when the
    // check fails.
    if (!accounts) {
        fail(QStringLiteral("The accounts could not be read"));
        return;
    }
    // fail runs first so the form is unlocked before accountsExist is emitted for whoever shows
    // this page.
    if (*accounts) {
        fail(QStringLiteral("An account already exists"));
        emit accountsExist();
        return;
    }

    // Hash, then create the user, then start a session: each step needs the result of the one
    // before (the hash, then the new user's id), and any error stops the chain in fail.
    whenFinished(
        this, hashPassword(password),
        [this, email, fullName](const QString& hash) {
            // The e-mail is stored lower-cased, and the role is always Admin because this creates
            // the first account.
            const CreateUserData data{email.toLower(), hash, fullName, UserRole::Admin};
            whenFinished(
                this, hooks::useCreateUser(m_services, data),
                [this](const LocalUser& user) {
                    whenFinished(
                        this, hooks::useStartLocalSession(m_services, user.id),
                        [this, user](const QString& sessionId) {
                            // The session is set before the complete step is shown, so finish runs
                            // with the new administrator already logged in.
                            m_services.localAuth->setLocalUser(user, sessionId);
                            setSaving(false);
                            showStep(Step::Complete);
                        },
                        [this](const QString& message) { fail(message); });
                },
                [this](const QString& message) { fail(message); });
        },
        [this](const QString& message) { fail(message); });
}

} // namespace kelvaro::pages
