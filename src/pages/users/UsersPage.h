#pragma once

#include "hooks/Services.h"
#include "store/LocalUser.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class EmptyState;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

class UserFormModal;

// User administration: every local account, a search over names and e-mails, the form for a
// new or an existing account, and enabling or disabling others' accounts.
class UsersPage : public QWidget {
    Q_OBJECT
public:
    explicit UsersPage(const Services& services, QWidget* parent = nullptr);

    // The accounts shown now, after the search.
    QList<LocalUser> shownUsers() const { return m_shown; }
    UserFormModal* form() const { return m_form; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void render();
    void rebuildRows();
    QWidget* rowFor(const LocalUser& user, bool isSelf);
    void toggleActive(const LocalUser& user);

    Services m_services;
    hooks::QueryObserver* m_users;
    QList<LocalUser> m_all;
    QList<LocalUser> m_shown;
    bool m_errorShown = false;
    QLabel* m_title;
    QLabel* m_count;
    QPushButton* m_add;
    ui::SearchInput* m_search;
    QStackedWidget* m_body;
    QScrollArea* m_scroll;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    ui::EmptyState* m_empty;
    UserFormModal* m_form;
};

} // namespace kelvaro::pages
