#pragma once

#include <QJsonValue>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kelvaro {

class AuthStore;

namespace api {
class MarketplaceClient;
}

// The texts of the account alert shown when the marketplace refuses a blocked account.
struct AccountAlert {
    QString title;
    QString text;
    QString date; // French long form ("12 mars 2025"), empty when the answer gave none

    // From the refusal's body: `accountStatus` ("SUSPENDED" when absent) and `suspendedAt`.
    static AccountAlert fromErrorBody(const QJsonValue& body);
};

// `/marketplace-login`: signs the shop in to the marketplace. Shown without the main layout.
class MarketplaceLoginPage : public QWidget {
    Q_OBJECT
public:
    using DeviceIdProvider = std::function<std::optional<QString>()>;

    // Windows at least this wide show the side panel.
    static constexpr int WideWidth = 1024;

    MarketplaceLoginPage(AuthStore& auth, api::MarketplaceClient& client, DeviceIdProvider deviceId,
                         QWidget* parent = nullptr);

signals:
    // Asks the window to show another address ("/" after signing in or going back).
    void navigate(const QString& route);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslateUi();
    void submit();
    void setBusy(bool busy);
    void showAccountAlert(const AccountAlert& alert);
    void clearAccountAlert();
    void placePanels();
    void saveServerUrl();

    AuthStore& m_auth;
    api::MarketplaceClient& m_client;
    DeviceIdProvider m_deviceId;
    bool m_busy = false;

    QToolButton* m_back;
    QLabel* m_heading;
    QLabel* m_subtitle;
    QLineEdit* m_email;
    QLineEdit* m_password;
    QToolButton* m_eye;
    QPushButton* m_submit;
    QToolButton* m_serverToggle;
    QFrame* m_serverPanel;
    QLineEdit* m_serverUrl;
    QPushButton* m_serverSave;
    QFrame* m_sidePanel;
    QWidget* m_features;
    QFrame* m_alert;
    QLabel* m_alertTitle;
    QLabel* m_alertText;
    QWidget* m_alertDateRow;
    QLabel* m_alertDate;
    QBoxLayout* m_sideLayout;
    QBoxLayout* m_bottomLayout;
};

} // namespace kelvaro
