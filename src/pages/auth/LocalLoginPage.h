#pragma once

#include "hooks/Services.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelvaro::pages {

// The login screen, shown while accounts exist and nobody is logged in. A successful login
// sets the local auth state; the gate then shows the screen of the current address.
class LocalLoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LocalLoginPage(const Services& services, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void submit();
    void setBusy(bool busy);
    void finishWith(const QString& errorKey, const QString& errorDefault);

    Services m_services;
    QLabel* m_subtitle;
    QLabel* m_title;
    QLabel* m_titleLine;
    QLabel* m_restored = nullptr;
    QLabel* m_emailLabel;
    QLineEdit* m_email;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QToolButton* m_toggle;
    QPushButton* m_login;
    QLabel* m_footer;
    bool m_busy = false;
};

} // namespace kelvaro::pages
