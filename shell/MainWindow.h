#pragma once

#include <QMainWindow>

#include <functional>

namespace kelvaro {

// The one main window. The start-up sequence fills it; closing it first lets the owner run the
// last save (closing() is emitted before the window goes away).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Asked before the window closes; false keeps it open (the guard closes it again later,
    // once the user has answered whatever it asked).
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> m_closeGuard;
};

} // namespace kelvaro
