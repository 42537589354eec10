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

    RequireLocalAuth(const Services& services, ContentFactory content, QWidget* parent = nullptr);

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
