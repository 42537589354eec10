/*
 * Sets up the main window's name, title, icon and first size, and passes each close request
 * through an optional guard before emitting closing().
 */
#include "shell/MainWindow.h"

#include "shell/AppIdentity.h"

#include <QCloseEvent>
#include <QIcon>

// Resources of a static library must be registered by hand.
static void registerShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace kelvaro {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    // Runs before setWindowIcon so that the ":/shell" icon path resolves.
    registerShellResources();
    setObjectName(QStringLiteral("main"));
    setWindowTitle(identity::ProductName);
    setWindowIcon(QIcon(QStringLiteral(":/shell/icons/icon.png")));
    resize(identity::InitialWidth, identity::InitialHeight);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Without a guard the close goes ahead; a guard returning false ignores the event, so
    // closing() is not emitted.
    if (m_closeGuard && !m_closeGuard()) {
        event->ignore();
        return;
    }
    emit closing();
    QMainWindow::closeEvent(event);
}

} // namespace kelvaro
