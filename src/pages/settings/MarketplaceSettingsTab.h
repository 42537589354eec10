#pragma once

#include <QJsonValue>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvaro {

class AuthStore;

namespace api {
class MarketplaceApi;
class MarketplaceClient;
} // namespace api

namespace ui {
class Card;
}

namespace pages {

// The settings screen's "Marketplace" tab: signing in to the marketplace with the account
// alert, then the connected card (user, wallet balance) and the personal and shop profile.
class MarketplaceSettingsTab : public QWidget {
    Q_OBJECT
public:
    using DeviceIdProvider = std::function<std::optional<QString>()>;
    using Navigate = std::function<void(const QString& address)>;

    MarketplaceSettingsTab(AuthStore& auth, api::MarketplaceClient& client,
                           api::MarketplaceApi& marketplace, DeviceIdProvider deviceId,
                           Navigate navigate, QWidget* parent = nullptr);

    // "Compte suspendu" / "Compte en attente" and the detail, from the refusal's body.
    struct Alert {
        QString title;
        QString detail;
    };
    static Alert alertFromErrorBody(const QJsonValue& body);
    // "Bienvenue, {first name} !" from the remembered name, else the remote user's.
    static QString firstNameOf(const QString& remembered, const QString& remoteFullName);

private:
    void signIn();
    void disconnect();
    void saveProfile();
    void refreshConnected();
    void fillProfileFromUser();
    void showAlert(const std::optional<Alert>& alert);
    void setSigningIn(bool busy);

    AuthStore& m_auth;
    api::MarketplaceClient& m_client;
    api::MarketplaceApi& m_api;
    DeviceIdProvider m_deviceId;
    Navigate m_navigate;
    std::optional<QString> m_lastToken;
    QString m_rememberedName;
    QString m_rememberedEmail;
    bool m_savingProfile = false;

    QStackedWidget* m_stack;
    // Not connected.
    QWidget* m_alert;
    QLabel* m_alertTitle;
    QLabel* m_alertDetail;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QPushButton* m_signIn;
    // Connected.
    QLabel* m_welcome;
    QLabel* m_today;
    QLabel* m_userName;
    QLabel* m_balance;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_whatsapp;
    QLineEdit* m_company;
    QPlainTextEdit* m_description;
    QLineEdit* m_address;
    QPushButton* m_saveProfile;
};

} // namespace pages
} // namespace kelvaro
