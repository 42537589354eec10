#pragma once

#include "hooks/Services.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvaro::ui {
class Avatar;
}

namespace kelvaro::pages {

// First-run setup: welcome, the first administrator's form, completion. The administrator is
// created and logged in at the end of the second step; the completion step offers the starter
// catalogue (brands, models, services, products), loaded when its button is pressed with the
// offer ticked, and the gate leaves this screen only when setupComplete() is emitted.
class SetupPage : public QWidget {
    Q_OBJECT
public:
    enum class Step { Welcome, Administrator, Complete };

    explicit SetupPage(const Services& services, QWidget* parent = nullptr);

    Step step() const;

signals:
    void setupComplete();
    // Creation was refused because accounts exist already: the gate checks again.
    void accountsExist();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void showStep(Step step);
    void submit();
    void setSaving(bool saving);
    void fail(const QString& message);
    void finish();

    Services m_services;
    QLabel* m_subtitle;
    QList<ui::Avatar*> m_stepMarks;
    QStackedWidget* m_steps;
    QLabel* m_welcomeTitle;
    QLabel* m_welcomeText;
    QPushButton* m_start;
    QLabel* m_adminTitle;
    QLabel* m_adminText;
    QLabel* m_fullNameLabel;
    QLineEdit* m_fullName;
    QLabel* m_emailLabel;
    QLineEdit* m_email;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    QLabel* m_confirmLabel;
    QLineEdit* m_confirm;
    QToolButton* m_toggle;
    QPushButton* m_back;
    QPushButton* m_create;
    QLabel* m_completeTitle;
    QLabel* m_completeText;
    QCheckBox* m_starter;
    QLabel* m_starterText;
    QPushButton* m_goToApp;
    bool m_saving = false;
    bool m_loadingStarter = false;
};

} // namespace kelvaro::pages
