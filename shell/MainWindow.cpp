#include "shell/MainWindow.h"

#include "shell/AppIdentity.h"

#include <QCloseEvent>
#include <QIcon>

namespace kelvaro {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(identity::ProductName);
    setWindowIcon(QIcon(QStringLiteral(":/shell/icons/icon.png")));
    resize(identity::InitialWidth, identity::InitialHeight);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QMainWindow::closeEvent(event);
}

} // namespace kelvaro
