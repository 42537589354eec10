#include "components/auth/RequireLocalAuth.h"

#include "components/auth/StartupErrorScreen.h"
#include "components/ui/LoadingSpinner.h"
#include "hooks/useDatabaseFile.h"
#include "hooks/useLocalAuth.h"
#include "store/LocalAuthStore.h"
#include "store/Reload.h"
#include "utils/Futures.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kelvaro::auth {

namespace {

// The account screens scroll when the window is smaller than their form.
QWidget* scrolling(QWidget* screen) {
    auto* area = new QScrollArea;
    area->setObjectName(screen->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(screen);
    return area;
}

} // namespace

RequireLocalAuth::RequireLocalAuth(const Services& services, Screens screens,
                                   ContentFactory content, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_screens(std::move(screens))
    , m_content(std::move(content)) {
    setObjectName(QStringLiteral("requireLocalAuth"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    connect(m_services.localAuth, &PersistedState::changed, this, &RequireLocalAuth::onAuthChanged);
    showScreen(Screen::Spinner);
    openDatabase();
}

void RequireLocalAuth::openDatabase() {
    // Returns at once when start-up has opened it already.
    whenFinished(
        this, hooks::useOpenDatabase(m_services),
        [this] {
            qInfo("Database initialized successfully");
            m_databaseReady = true;
            checkSetup();
        },
        [this](const QString& message) {
            qCritical("Failed to initialize database: %s", qPrintable(message));
            m_startupError =
                message.isEmpty() ? QStringLiteral("Database initialization failed") : message;
            showScreen(Screen::StartupError);
        });
}

void RequireLocalAuth::onAuthChanged() {
    LocalAuthStore& auth = *m_services.localAuth;
    if (m_checking || !m_databaseReady ||
        (auth.isLocallyAuthenticated() == m_seenAuthenticated &&
         auth.localSessionId() == m_seenSession)) {
        return; // e.g. only the marketplace activity moved
    }
    checkSetup();
}

void RequireLocalAuth::checkSetup(bool force) {
    LocalAuthStore& auth = *m_services.localAuth;
    m_seenAuthenticated = auth.isLocallyAuthenticated();
    m_seenSession = auth.localSessionId();
    // Setup runs to its completion step, also after it has logged the new administrator in.
    if (m_screen == Screen::Setup && !force) {
        return;
    }
    m_checking = true;
    const std::optional<bool> hasUsers = hooks::readHasAnyUser(m_services);
    qInfo("Has users: %s", hasUsers ? (*hasUsers ? "true" : "false") : "unknown");
    if (!hasUsers || !*hasUsers) {
        m_status = SetupStatus::NeedsSetup;
    } else {
        m_status = SetupStatus::Ready;
        if (auth.isLocallyAuthenticated()) {
            // A stored login counts only with its own, unexpired session row.
            const auto& sessionId = auth.localSessionId();
            const auto& user = auth.localUser();
            const std::optional<bool> valid =
                sessionId && user ? hooks::readLocalSessionValid(m_services, *sessionId, user->id)
                                  : std::optional<bool>(false);
            if (!valid) {
                m_status = SetupStatus::NeedsSetup;
            } else if (!*valid) {
                qInfo("Local session missing or expired; logging out");
                auth.logoutLocal();
            }
        }
    }
    m_checking = false;
    m_seenAuthenticated = auth.isLocallyAuthenticated();
    m_seenSession = auth.localSessionId();
    refresh();
}

void RequireLocalAuth::refresh() {
    Screen next = Screen::Content;
    if (m_startupError) {
        next = Screen::StartupError;
    } else if (!m_databaseReady || m_status == SetupStatus::Loading) {
        next = Screen::Spinner;
    } else if (m_status == SetupStatus::NeedsSetup) {
        next = Screen::Setup;
    } else if (!m_services.localAuth->isLocallyAuthenticated()) {
        next = Screen::Login;
    }
    if (next != m_screen || !m_current) {
        showScreen(next);
    }
}

void RequireLocalAuth::showScreen(Screen screen) {
    if (m_current) {
        // Later: the screen being replaced may be the one whose callback got us here.
        m_stack->removeWidget(m_current);
        m_current->hide();
        m_current->deleteLater();
    }
    m_screen = screen;
    m_current = build(screen);
    m_stack->addWidget(m_current);
    m_stack->setCurrentWidget(m_current);
}

QWidget* RequireLocalAuth::build(Screen screen) {
    switch (screen) {
    case Screen::StartupError: {
        auto* error = new StartupErrorScreen(m_startupError.value_or(QString()));
        connect(error, &StartupErrorScreen::retryRequested, this, [] { requestReload(); });
        return scrolling(error);
    }
    case Screen::Spinner: {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("gateSpinner"));
        auto* layout = new QVBoxLayout(holder);
        layout->addWidget(new ui::LoadingSpinner(ui::LoadingSpinner::Size::Lg, holder), 0,
                          Qt::AlignCenter);
        return holder;
    }
    case Screen::Setup: {
        // The screen lives inside the gate, so calling back into the gate is safe.
        const auto completed = [this] {
            m_status = SetupStatus::Ready;
            refresh();
        };
        const auto accountsExist = [this] { checkSetup(true); };
        return scrolling(m_screens.setup ? m_screens.setup(completed, accountsExist) : new QWidget);
    }
    case Screen::Login:
        return scrolling(m_screens.login ? m_screens.login() : new QWidget);
    case Screen::Content:
        // The login survived the restore: no one is left to tell.
        hooks::takeRestoredMark();
        break;
    }
    QWidget* content = m_content ? m_content() : new QWidget;
    content->setParent(this);
    return content;
}

} // namespace kelvaro::auth
