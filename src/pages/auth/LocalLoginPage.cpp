/*
 * Builds the login screen: a centred card with e-mail and password fields, a show-password toggle
 * and a login button, framed by a title, subtitle and footer. Every visible text is set in
 * retranslateUi, which the constructor runs once and changeEvent runs again on each language
 * change. submit checks the fields, locks the form and hands the sign-in future to whenFinished.
 * An empty result or an error unlocks the form through finishWith. A success unlocks it, gives the
 * user and session to the local auth store and posts a welcome. m_busy makes a second submit
 * return at once while one is running.
 */
#include "pages/auth/LocalLoginPage.h"

#include "components/ui/Style.h"
#include "hooks/useDatabaseFile.h"
#include "hooks/useLocalAuth.h"
#include "i18n/I18n.h"
#include "pages/auth/AuthForms.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Centred, wrapped, muted plain text; the plain format keeps translated strings from being read as
// rich text.
QLabel* plainLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    ui::setTextRole(label, ui::TextRole::Muted);
    return label;
}

} // namespace

LocalLoginPage::LocalLoginPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("localLoginPage"));

    // The stretches above and below the column keep the whole block vertically centred.
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    outer->addLayout(column);
    outer->addStretch(1);
    column->addWidget(productTitle(this));
    m_subtitle = plainLabel(QStringLiteral("loginSubtitle"), this);
    column->addWidget(m_subtitle);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("loginCard"));
    ui::setSurface(card, ui::Surface::Card);
    card->setMinimumWidth(360);
    card->setMaximumWidth(420);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 24, 24, 24);
    m_title = plainLabel(QStringLiteral("loginTitle"), card);
    ui::setTextRole(m_title, ui::TextRole::SectionTitle);
    m_titleLine = plainLabel(QStringLiteral("loginTitleLine"), card);
    cardLayout->addWidget(m_title);
    cardLayout->addWidget(m_titleLine);
    // The banner is created only when takeRestoredMark returns true; otherwise m_restored stays
    // null, which retranslateUi checks before setting its text.
    if (hooks::takeRestoredMark()) {
        // After a restore the accounts are the backup's: say why this screen appeared.
        m_restored = new QLabel(card);
        m_restored->setObjectName(QStringLiteral("restoredNotice"));
        m_restored->setTextFormat(Qt::PlainText);
        m_restored->setWordWrap(true);
        ui::setSurface(m_restored, ui::Surface::Banner);
        ui::setTone(m_restored, ui::Tone::Success);
        m_restored->setContentsMargins(12, 8, 12, 8);
        cardLayout->addWidget(m_restored);
    }

    auto* form = new QFormLayout;
    // Each label goes above its field, which suits the narrow card.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_email = new QLineEdit(card);
    m_email->setObjectName(QStringLiteral("emailInput"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password = new QLineEdit(card);
    m_password->setObjectName(QStringLiteral("passwordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    // These hints ask on-screen keyboards not to predict, store or display what is typed into the
    // password.
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText);
    m_emailLabel = new QLabel(card);
    m_passwordLabel = new QLabel(card);
    // This toggle switches only the password field, and its row puts the toggle right beside that
    // field.
    m_toggle = passwordToggle({m_password}, card);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password);
    passwordRow->addWidget(m_toggle);
    form->addRow(m_emailLabel, m_email);
    form->addRow(m_passwordLabel, passwordRow);
    cardLayout->addLayout(form);
    m_login = new QPushButton(card);
    m_login->setObjectName(QStringLiteral("loginButton"));
    m_login->setDefault(true);
    ui::setButtonKind(m_login, ui::ButtonKind::Primary);
    cardLayout->addWidget(m_login);

    // Side stretches of weight 1 against the card's 2 centre it horizontally, within its 360 to
    // 420 pixel width bounds.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(card, 2);
    centre->addStretch(1);
    column->addLayout(centre);
    m_footer = plainLabel(QStringLiteral("loginFooter"), this);
    column->addWidget(m_footer);

    // A click or Return in either field leads to submit, which ignores calls while a sign-in is
    // running.
    connect(m_login, &QPushButton::clicked, this, &LocalLoginPage::submit);
    connect(m_email, &QLineEdit::returnPressed, this, &LocalLoginPage::submit);
    connect(m_password, &QLineEdit::returnPressed, this, &LocalLoginPage::submit);
    // Texts are set only after every widget exists, because retranslateUi touches all of them.
    retranslateUi();
    m_email->setFocus();
}

void LocalLoginPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    // The base handler still runs for every event, language change or not.
    QWidget::changeEvent(event);
}

void LocalLoginPage::retranslateUi() {
    const I18n& t = i18n();
    m_subtitle->setText(
        t.t(QStringLiteral("localAuth.subtitle"), QStringLiteral("Gestion des réparations")));
    m_title->setText(t.t(QStringLiteral("localAuth.signIn"), QStringLiteral("Connexion")));
    if (m_restored != nullptr) {
        m_restored->setText(t.t(QStringLiteral("localAuth.restored")));
        m_restored->setAccessibleName(m_restored->text());
    }
    m_titleLine->setText(t.t(QStringLiteral("localAuth.signInSubtitle"),
                             QStringLiteral("Accédez à votre espace de travail")));
    nameField(m_emailLabel, m_email, t.t(QStringLiteral("auth.email"), QStringLiteral("Email")));
    nameField(m_passwordLabel, m_password,
              t.t(QStringLiteral("auth.password"), QStringLiteral("Mot de passe")));
    m_email->setPlaceholderText(
        t.t(QStringLiteral("localAuth.emailPlaceholder"), QStringLiteral("Entrez votre email")));
    m_password->setPlaceholderText(t.t(QStringLiteral("localAuth.passwordPlaceholder"),
                                       QStringLiteral("Entrez votre mot de passe")));
    retranslatePasswordToggle(m_toggle);
    const QString login =
        t.t(QStringLiteral("localAuth.loginButton"), QStringLiteral("Se connecter"));
    // While a login runs, the button label is left as the busy state set it; the accessible name
    // below is updated in every case.
    if (!m_busy) {
        m_login->setText(login);
    }
    m_login->setAccessibleName(login);
    m_footer->setText(t.t(QStringLiteral("localAuth.footer"),
                          QStringLiteral("Système de gestion des réparations")));
}

// Locks the inputs and the toggle while a sign-in runs; m_busy also makes submit return early and
// retranslateUi leave the button label alone.
void LocalLoginPage::setBusy(bool busy) {
    m_busy = busy;
    m_email->setEnabled(!busy);
    m_password->setEnabled(!busy);
    m_toggle->setEnabled(!busy);
    setButtonBusy(m_login, busy);
}

// Shared exit for failures: shows the translated error and unlocks the form so the user can try
// again.
void LocalLoginPage::finishWith(const QString& errorKey, const QString& errorDefault) {
    notify::error(i18n().t(errorKey, errorDefault));
    setBusy(false);
}

void LocalLoginPage::submit() {
    // Return and a click can both arrive while a sign-in is already running; only the first one
    // goes through.
    if (m_busy) {
        return;
    }
    QString email;
    // takeEmail has already posted its own notice when it fails, so this returns without another
    // one.
    if (!takeEmail(m_email, email)) {
        return;
    }
    // The password is taken untrimmed, so any spaces count as part of it.
    const QString password = m_password->text();
    // The e-mail has been trimmed, so a field holding only spaces counts as empty here.
    if (email.isEmpty() || password.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("localAuth.fillAllFields"),
                               QStringLiteral("Veuillez remplir tous les champs")));
        return;
    }
    // From here on, every path must reach setBusy(false), through finishWith or the success
    // branch, or the form stays locked.
    setBusy(true);
    const QString invalidKey = QStringLiteral("localAuth.invalidCredentials");
    const QString invalidDefault = QStringLiteral("Email ou mot de passe incorrect");
    // An error in the sign-in itself is logged and shown as a general login error, not as wrong
    // credentials.
    auto loginFailed = [this](const QString& message) {
        qWarning("Login error: %s", qPrintable(message));
        finishWith(QStringLiteral("localAuth.loginError"),
                   QStringLiteral("Erreur lors de la connexion"));
    };

    whenFinished(
        this, hooks::useLocalSignIn(m_services, email, password),
        [this, invalidKey, invalidDefault](const std::optional<hooks::LocalSignIn>& signIn) {
            // An empty result means the e-mail and password matched no account.
            if (!signIn) {
                finishWith(invalidKey, invalidDefault);
                return;
            }
            // Everything that uses this page's widgets happens before setLocalUser; only the
            // notice, which needs none of them, comes after it.
            setBusy(false);
            const QString welcome =
                i18n().t(QStringLiteral("localAuth.welcomeBack"),
                         QVariantMap{{QStringLiteral("fullName"), signIn->user.fullName}},
                         QStringLiteral("Bienvenue, {{fullName}} !"));
            // Last: logging in replaces this screen.
            m_services.localAuth->setLocalUser(signIn->user, signIn->sessionId);
            notify::success(welcome);
        },
        loginFailed);
}

} // namespace kelvaro::pages
