#pragma once

#include <QMainWindow>

namespace kelvaro {

// The one main window. The start-up sequence fills it; closing it first lets the owner run the
// last save (closing() is emitted before the window goes away).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace kelvaro
