#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

class AuthStore;

namespace api {
class BackendFactory;
}
namespace ui {
class Card;
}

namespace pages {

// The settings screen's "ERPNext" tab: the operating mode, the migration of a standalone shop
// to an ERPNext site, and the site's address and API key pair.
class ErpSettingsTab : public QWidget {
    Q_OBJECT
public:
    ErpSettingsTab(AuthStore& auth, api::BackendFactory* backends, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void retranslateUi();
    void migrate();
    void saveConnection();

    AuthStore& m_auth;
    api::BackendFactory* m_backends;
    bool m_migrating = false;
    QCheckBox* m_mode;
    QLabel* m_modeLine;
    ui::Card* m_migration;
    QPushButton* m_migrate;
    QLineEdit* m_siteUrl;
    QLineEdit* m_apiKey;
    QLineEdit* m_apiSecret;
};

} // namespace pages
} // namespace kelvaro
