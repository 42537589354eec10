#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kelvaro::marketplace {

// What the search panel and the vendor page show without a marketplace token: "Accedez au
// Marketplace B2B", a line and "Configurer l'acces" (asks for the profile tab of the settings).
class SignInPrompt : public QWidget {
    Q_OBJECT
public:
    explicit SignInPrompt(QWidget* parent = nullptr);

signals:
    void configureRequested();
};

// What the orders and messages tabs show when the marketplace session is not live: "Session
// Marketplace expirée", the tab's own line and "Recharger la page", which reloads the
// interface.
class SessionExpiredPanel : public QWidget {
    Q_OBJECT
public:
    explicit SessionExpiredPanel(const QString& line, QWidget* parent = nullptr);
};

} // namespace kelvaro::marketplace
