#pragma once

#include <QWidget>

namespace kelvaro::auth {

// The full-window screen of a database that could not be opened: "System Error", the error
// text in a scrollable box, and "Retry", which reloads the whole interface. These texts are
// fixed (not translated) and the screen stays left to right.
class StartupErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit StartupErrorScreen(const QString& message, QWidget* parent = nullptr);

signals:
    void retryRequested();
};

} // namespace kelvaro::auth
