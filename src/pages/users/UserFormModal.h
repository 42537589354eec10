#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"
#include "store/LocalUser.h"

#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelvaro::pages {

// The form for a new local account or an existing one, over a dimmed backdrop. Each opening
// fills it afresh. Saving checks, in order: the e-mail's form, required fields, the password
// (required for a new account, at least 6 characters, confirmed) and that no other account
// has the e-mail; only then does it write.
class UserFormModal : public ui::Modal {
    Q_OBJECT
public:
    explicit UserFormModal(const Services& services, QWidget* owner);

    // Opens for `user`, or for a new account without one.
    void openFor(const std::optional<LocalUser>& user);
    bool isEditing() const { return m_user.has_value(); }
    bool isSaving() const { return m_saving; }

signals:
    // After a successful save, once the form has closed.
    void saved();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void updateConfirmation();
    void submit();
    void setSaving(bool saving);
    void saveFailed(const QString& message);

    Services m_services;
    std::optional<LocalUser> m_user;
    bool m_saving = false;
    QLabel* m_fullNameLabel;
    QLineEdit* m_fullName;
    QLabel* m_emailLabel;
    QLineEdit* m_email;
    QLabel* m_roleLabel;
    QComboBox* m_role;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QToolButton* m_toggle;
    QLabel* m_confirmLabel;
    QLineEdit* m_confirm;
    QDialogButtonBox* m_buttons;
    QPushButton* m_cancel;
    QPushButton* m_submit;
};

} // namespace kelvaro::pages
