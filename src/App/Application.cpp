#include "App/Application.h"

#include "api/RemoteServices.h"
#include "components/ui/Fonts.h"
#include "components/ui/NoticeArea.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "i18n/I18n.h"
#include "shell/MainWindow.h"
#include "store/Reload.h"
#include "utils/SettingsStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro {

Application::Application(QObject* parent)
    : QObject(parent)
    , m_settings(std::make_unique<SettingsStore>(SettingsStore::defaultPath()))
    , m_i18n(std::make_unique<I18n>(m_settings.get()))
    , m_database(std::make_unique<db::LocalDatabase>(m_settings.get(),
                                                     db::LocalDatabase::defaultStoreRoot()))
    , m_remote(std::make_unique<api::RemoteServices>(*m_settings))
    , m_window(new MainWindow) {
    ui::applyApplicationFont();
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_window, &MainWindow::closing, this, &Application::shutDown);
    new ui::NoticeArea(m_window);
    connect(&ReloadRequests::instance(), &ReloadRequests::requested, this, &Application::reload,
            Qt::QueuedConnection);
}

Application::~Application() {
    delete m_window;
}

void Application::start() {
    m_i18n->init();
    // The first call reads the stored credentials and starts the offline replay; a reload
    // only repeats the replay's online check.
    m_remote->start();
    m_window->setCentralWidget(new QWidget);
    m_window->show();
    m_database->initDatabase().onFailed(this, [this](const db::DbError& e) {
        qCritical("Database initialization failed: %s", qPrintable(e.message()));
        showStartupError(e.message());
    });
}

void Application::reload() {
    qInfo("Reloading the interface");
    emit reloading();
    // Screens own their dialogs, so replacing the content closes those too.
    delete m_window->takeCentralWidget();
    start();
}

void Application::showStartupError(const QString& message) {
    auto* panel = new QWidget;
    panel->setLayoutDirection(Qt::LeftToRight); // outside the main layout: never mirrored
    auto* layout = new QVBoxLayout(panel);
    auto* title = new QLabel(QStringLiteral("System Error"));
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    auto* detail = new QLabel(message);
    detail->setObjectName(QStringLiteral("startupErrorDetail"));
    for (QLabel* label : {title, detail}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    m_window->setCentralWidget(panel);
}

void Application::shutDown() {
    // The last save: start it, then give it (and every earlier one) up to ten seconds.
    m_database->saveBeforeClose();
    if (!m_database->waitForPendingSaves(10000)) {
        qWarning("Closing before every save finished");
    }
    m_settings->flush();
}

} // namespace kelvaro
