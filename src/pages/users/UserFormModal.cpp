/*
 * Edits one local account or creates a new one in a modal form. openFor loads the account, or none
 * for a new one, and resets every field and the saving state; retranslateUi and updateConfirmation
 * then shape labels and the confirmation field from whether an account is being edited. submit
 * checks the input in a fixed order and stops at the first failure with a notice. It then hashes a
 * typed password asynchronously and creates or updates the account. setSaving locks the form while
 * that runs; success closes it and emits saved, failure unlocks it through saveFailed.
 */
#include "pages/users/UserFormModal.h"

#include "components/ui/Style.h"
#include "hooks/useLocalAuth.h"
#include "hooks/useUsers.h"
#include "i18n/I18n.h"
#include "pages/auth/AuthForms.h"
#include "store/Notices.h"
#include "utils/Crypto.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Counted on the raw text, so spaces inside a password count toward the six.
constexpr int MinimumPasswordLength = 6;

bool isBlank(const QString& text) {
    // Text made only of spaces counts as blank, as does empty text.
    return text.trimmed().isEmpty();
}

} // namespace

UserFormModal::UserFormModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("userFormModal"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_fullName = new QLineEdit(content);
    m_fullName->setObjectName(QStringLiteral("fullNameInput"));
    m_email = new QLineEdit(content);
    m_email->setObjectName(QStringLiteral("emailInput"));
    m_role = new QComboBox(content);
    m_role->setObjectName(QStringLiteral("roleInput"));
    // Items start with empty text and carry the role name as data. retranslateUi sets their text
    // by index, so Admin must stay at 0 and Technicien at 1, while openFor selects by the data and
    // does not depend on the shown text.
    m_role->addItem(QString(), roleText(UserRole::Admin));
    m_role->addItem(QString(), roleText(UserRole::Technicien));
    m_password = new QLineEdit(content);
    m_password->setObjectName(QStringLiteral("passwordInput"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(content);
    m_confirm->setObjectName(QStringLiteral("confirmPasswordInput"));
    m_confirm->setEchoMode(QLineEdit::Password);
    // One toggle serves both the password and its confirmation.
    m_toggle = passwordToggle({m_password, m_confirm}, content);
    m_fullNameLabel = new QLabel(content);
    m_emailLabel = new QLabel(content);
    m_roleLabel = new QLabel(content);
    // Only the role label gets its buddy here; the text fields and their labels are set up by
    // nameField in retranslateUi.
    m_roleLabel->setBuddy(m_role);
    m_passwordLabel = new QLabel(content);
    m_confirmLabel = new QLabel(content);
    // The toggle sits beside the password field, so the password row of the form is a layout
    // instead of a single widget.
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password);
    passwordRow->addWidget(m_toggle);
    form->addRow(m_fullNameLabel, m_fullName);
    form->addRow(m_emailLabel, m_email);
    form->addRow(m_roleLabel, m_role);
    form->addRow(m_passwordLabel, passwordRow);
    form->addRow(m_confirmLabel, m_confirm);
    layout->addLayout(form);

    m_buttons = new QDialogButtonBox(content);
    m_cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_submit = m_buttons->addButton(QDialogButtonBox::Ok);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    // The submit button is the default and is styled as primary.
    m_submit->setDefault(true);
    ui::setButtonKind(m_submit, ui::ButtonKind::Primary);
    layout->addWidget(m_buttons);
    setContent(content);

    // While a save runs, Cancel does nothing, so the form cannot close under a pending write.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving) {
            close();
        }
    });
    connect(m_submit, &QPushButton::clicked, this, &UserFormModal::submit);
    for (QLineEdit* edit : {m_fullName, m_email, m_password, m_confirm}) {
        // Enter in any text field submits; submit's own guard stops a second submission while one
        // is already saving.
        connect(edit, &QLineEdit::returnPressed, this, &UserFormModal::submit);
    }
    // Typing a password while editing reveals the confirmation field, and clearing it hides the
    // field again.
    connect(m_password, &QLineEdit::textChanged, this, &UserFormModal::updateConfirmation);
    // Fills every label, placeholder and button text once at construction, before any openFor.
    retranslateUi();
}

void UserFormModal::openFor(const std::optional<LocalUser>& user) {
    // Stored first, because retranslateUi and updateConfirmation read isEditing from it.
    m_user = user;
    m_fullName->setText(user ? user->fullName : QString());
    m_email->setText(user ? user->email : QString());
    // A new account defaults to Technicien. The role is looked up by its data string, so the
    // selection holds whatever the interface language.
    m_role->setCurrentIndex(m_role->findData(roleText(user ? user->role : UserRole::Technicien)));
    m_password->clear();
    m_confirm->clear();
    m_toggle->setChecked(false);
    // Clears any busy state left from an earlier opening before the form shows again.
    setSaving(false);
    retranslateUi();
    updateConfirmation();
    open();
    // Focus goes to the name field only after open, once the form is shown.
    m_fullName->setFocus();
}

void UserFormModal::changeEvent(QEvent* event) {
    // A language switch relabels the open form in place and keeps what was typed.
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void UserFormModal::retranslateUi() {
    const I18n& t = i18n();
    setTitle(
        isEditing()
            ? t.t(QStringLiteral("localAuth.editUser"), QStringLiteral("Modifier l'utilisateur"))
            : t.t(QStringLiteral("localAuth.createUser"), QStringLiteral("Nouvel utilisateur")));
    nameField(m_fullNameLabel, m_fullName,
              t.t(QStringLiteral("localAuth.fullName"), QStringLiteral("Nom complet")) +
                  QStringLiteral(" *"));
    nameField(m_emailLabel, m_email,
              t.t(QStringLiteral("auth.email"), QStringLiteral("Email")) + QStringLiteral(" *"));
    const QString role = t.t(QStringLiteral("localAuth.role"), QStringLiteral("Rôle"));
    m_roleLabel->setText(role + QStringLiteral(" *"));
    m_role->setAccessibleName(role);
    m_role->setItemText(
        0, t.t(QStringLiteral("localAuth.roles.admin"), QStringLiteral("Administrateur")));
    m_role->setItemText(
        1, t.t(QStringLiteral("localAuth.roles.technicien"), QStringLiteral("Technicien")));
    QString password = t.t(QStringLiteral("auth.password"), QStringLiteral("Mot de passe"));
    // When editing, the password is optional and its label carries a hint about leaving it blank;
    // a new account marks it required with " *" like the other fields.
    if (isEditing()) {
        password += QStringLiteral(" (") +
                    t.t(QStringLiteral("localAuth.leaveBlankKeep"),
                        i18n().t(QStringLiteral("usersScreen.keepEmpty"))) +
                    QLatin1Char(')');
    } else {
        password += QStringLiteral(" *");
    }
    nameField(m_passwordLabel, m_password, password);
    nameField(m_confirmLabel, m_confirm,
              t.t(QStringLiteral("localAuth.confirmPassword"),
                  i18n().t(QStringLiteral("usersScreen.confirmPassword"))));
    m_fullName->setPlaceholderText(
        t.t(QStringLiteral("localAuth.fullNamePlaceholder"), QStringLiteral("ex. Jean Dupont")));
    m_email->setPlaceholderText(
        t.t(QStringLiteral("localAuth.emailPlaceholder"), QStringLiteral("Entrez votre email")));
    m_password->setPlaceholderText(t.t(QStringLiteral("localAuth.passwordPlaceholder"),
                                       i18n().t(QStringLiteral("usersScreen.enterPassword"))));
    m_confirm->setPlaceholderText(t.t(QStringLiteral("localAuth.confirmPasswordPlaceholder"),
                                      i18n().t(QStringLiteral("usersScreen.repeatPassword"))));
    retranslatePasswordToggle(m_toggle);
    m_cancel->setText(t.t(QStringLiteral("common.cancel"), QStringLiteral("Annuler")));
    const QString submit = isEditing()
                               ? t.t(QStringLiteral("common.save"), QStringLiteral("Enregistrer"))
                               : t.t(QStringLiteral("common.create"), QStringLiteral("Créer"));
    // While saving, the button's visible text is left alone and only its accessible name is
    // updated.
    if (!m_saving) {
        m_submit->setText(submit);
    }
    m_submit->setAccessibleName(submit);
}

void UserFormModal::updateConfirmation() {
    // An edit asks for the confirmation only once a new password is being typed.
    const bool shown = !isEditing() || !m_password->text().isEmpty();
    m_confirmLabel->setVisible(shown);
    m_confirm->setVisible(shown);
}

void UserFormModal::setSaving(bool saving) {
    m_saving = saving;
    // Every input and Cancel is disabled, but not the submit button, which setButtonBusy handles
    // instead.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_fullName, m_email, m_role, m_password,
                                                           m_confirm, m_toggle, m_cancel}) {
        widget->setEnabled(!saving);
    }
    // Closing the modal by other means is blocked for as long as the save runs.
    setCloseEnabled(!saving);
    setButtonBusy(m_submit, saving);
}

void UserFormModal::saveFailed(const QString& message) {
    const bool editing = isEditing();
    // The detailed message goes only to the log; the notice shows a generic create or update
    // error.
    qWarning("Error saving user: %s", qPrintable(message));
    notify::error(editing ? i18n().t(QStringLiteral("localAuth.updateError"),
                                     i18n().t(QStringLiteral("usersScreen.updateError")))
                          : i18n().t(QStringLiteral("localAuth.createError"),
                                     i18n().t(QStringLiteral("usersScreen.createError"))));
    setSaving(false);
}

void UserFormModal::submit() {
    // Refuses to run during a save, or when a returnPressed arrives after the form has closed.
    if (m_saving || !isOpen()) {
        return;
    }
    const I18n& t = i18n();
    QString email;
    // When takeEmail rejects the field, nothing further runs; when it accepts it, the value it
    // wrote into email is used below.
    if (!takeEmail(m_email, email)) {
        return;
    }
    const QString fullName = m_fullName->text();
    if (isBlank(fullName) || email.isEmpty()) {
        notify::error(t.t(QStringLiteral("localAuth.fillAllFields"),
                          i18n().t(QStringLiteral("usersScreen.fillRequired"))));
        return;
    }
    const QString password = m_password->text();
    // Typed means any character at all, spaces included, so a spaces-only entry reaches the blank
    // check below instead of counting as no password.
    const bool typed = !password.isEmpty();
    // A password of spaces only is as good as none: it cannot be what anyone meant.
    if ((!isEditing() && !typed) || (typed && isBlank(password))) {
        notify::error(t.t(QStringLiteral("localAuth.passwordRequired"),
                          i18n().t(QStringLiteral("usersScreen.passwordRequired"))));
        return;
    }
    // For example, "abc12" is rejected at five characters and " abc12" passes at six. Without a
    // typed password in an edit this and the next check are skipped.
    if (typed && password.size() < MinimumPasswordLength) {
        notify::error(t.t(QStringLiteral("localAuth.passwordTooShort"),
                          i18n().t(QStringLiteral("usersScreen.passwordShort"))));
        return;
    }
    // The comparison is exact, with no trimming, so a trailing space in one field is a mismatch.
    if (typed && password != m_confirm->text()) {
        notify::error(t.t(QStringLiteral("localAuth.passwordMismatch"),
                          i18n().t(QStringLiteral("usersScreen.passwordsDiffer"))));
        return;
    }
    const std::optional<QString> editedId =
        m_user ? std::optional(m_user->id) : std::optional<QString>();
    if (hooks::isEmailTaken(m_services, email, editedId)) {
        notify::error(t.t(QStringLiteral("localAuth.emailExists"),
                          i18n().t(QStringLiteral("usersScreen.emailUsed"))));
        return;
    }

    // The form locks before any asynchronous work starts, so a second Enter or click cannot start
    // a second save.
    setSaving(true);
    // Falls back to Technicien if the selected data does not parse as a role.
    const auto role = roleFromText(m_role->currentData().toString()).value_or(UserRole::Technicien);
    // Runs the steps in this order: notice, unlock, close, then saved, so listeners see the form
    // already closed, as the header promises.
    auto finished = [this](const QString& noticeKey, const QString& noticeDefault) {
        notify::success(i18n().t(noticeKey, noticeDefault));
        setSaving(false);
        close();
        emit saved();
    };
    auto failed = [this](const QString& message) { saveFailed(message); };
    // Captures copies of the checked values, so edits made to the fields while the hash is
    // computed cannot change what is written.
    auto write = [this, editedId, email, fullName, role, finished,
                  failed](const std::optional<QString>& hash) {
        // An edit sends the e-mail in lower case, the name, the role and the optional hash, which
        // is empty when no password was typed.
        if (editedId) {
            UpdateUserData change;
            change.email = email.toLower();
            change.fullName = fullName;
            change.role = role;
            change.passwordHash = hash;
            whenFinished(
                this, hooks::useUpdateUser(m_services, *editedId, change),
                [finished](const std::optional<LocalUser>&) {
                    finished(QStringLiteral("localAuth.userUpdated"),
                             QStringLiteral("Utilisateur mis à jour"));
                },
                failed);
        } else {
            whenFinished(
                this,
                hooks::useCreateUser(m_services,
                                     {email.toLower(), hash.value_or(QString()), fullName, role}),
                [finished](const LocalUser&) {
                    finished(QStringLiteral("localAuth.userCreated"),
                             QStringLiteral("Utilisateur créé"));
                },
                failed);
        }
    };
    // Hashing runs only for a typed password and completes asynchronously before write; a hashing
    // failure goes to the same failure path as a failed write.
    if (typed) {
        whenFinished(
            this, hashPassword(password), [write](const QString& hash) { write(hash); }, failed);
    } else {
        write(std::nullopt);
    }
}

} // namespace kelvaro::pages
