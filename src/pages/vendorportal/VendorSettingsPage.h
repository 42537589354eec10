#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace kelvaro {
struct Services;
}

namespace kelvaro::pages {

// `/vendor/settings`: the shop's vendor profile (company name, description, WhatsApp number,
// address), read from the marketplace account and saved as typed; no field is required.
class VendorSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit VendorSettingsPage(const Services& services, QWidget* parent = nullptr);
    explicit VendorSettingsPage(const marketplace::MarketplaceContext& context,
                                QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    void save();

signals:
    void loaded();
    void saved();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyToken();
    void load();

    marketplace::MarketplaceContext m_context;
    marketplace::TokenChange m_token;
    bool m_loading = false;
    bool m_saving = false;
    bool m_loaded = false; // the profile was read: the form holds it
    quint64 m_generation = 0;
    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_loader;
    QWidget* m_content;
    QLineEdit* m_company;
    QPlainTextEdit* m_description;
    QLineEdit* m_whatsapp;
    QLineEdit* m_address;
    QPushButton* m_save;
};

} // namespace kelvaro::pages
