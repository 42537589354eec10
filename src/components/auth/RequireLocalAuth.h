#pragma once

#include "hooks/Services.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace kelvaro::auth {

// The access gate. It opens the database, makes sure a first administrator exists and that
// someone is logged in, and only then shows its content. First match wins: the start-up error
// screen, a spinner, first-run setup, the login screen, the content.
class RequireLocalAuth : public QWidget {
    Q_OBJECT
public:
    enum class SetupStatus { Loading, NeedsSetup, Ready };
    enum class Screen { StartupError, Spinner, Setup, Login, Content };
    // Builds the content (the route table) when someone has logged in; it is dropped again at
    // logout.
    using ContentFactory = std::function<QWidget*()>;
    // The first-run setup and login screens. They are screens of src/pages, so the application
    // makes them and hands them down: the gate depends on no screen. `setup` is given what to
    // call once its completion step is confirmed, and once creation was refused because
    // accounts exist already.
    struct Screens {
        std::function<QWidget*(std::function<void()> completed,
                               std::function<void()> accountsExist)>
            setup;
        std::function<QWidget*()> login;
    };

    RequireLocalAuth(const Services& services, Screens screens, ContentFactory content,
                     QWidget* parent = nullptr);

    Screen screen() const { return m_screen; }
    SetupStatus setupStatus() const { return m_status; }
    bool databaseReady() const { return m_databaseReady; }
    std::optional<QString> startupError() const { return m_startupError; }
    QWidget* currentScreen() const { return m_current; }

    // The window may be made as small as anyone likes: the screens scroll instead.
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    void openDatabase();
    void checkSetup(bool force = false);
    void refresh();
    void onAuthChanged();
    void showScreen(Screen screen);
    QWidget* build(Screen screen);

    Services m_services;
    Screens m_screens;
    ContentFactory m_content;
    QStackedLayout* m_stack;
    QPointer<QWidget> m_current;
    Screen m_screen = Screen::Spinner;
    bool m_databaseReady = false;
    bool m_checking = false;
    std::optional<QString> m_startupError;
    SetupStatus m_status = SetupStatus::Loading;
    // What the last check saw, so only a change of login or session checks again.
    bool m_seenAuthenticated = false;
    std::optional<QString> m_seenSession;
};

} // namespace kelvaro::auth
