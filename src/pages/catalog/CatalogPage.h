#pragma once

#include "hooks/Services.h"

#include <QWidget>

class QPushButton;
class QTabWidget;

namespace kelvaro::ui {
class EmptyState;
class PageHeader;
} // namespace kelvaro::ui

namespace kelvaro::pages::catalog {
class DefectsTab;
class DevicesTab;
class ProductsTab;
} // namespace kelvaro::pages::catalog

namespace kelvaro::pages {

// The catalogue administration at /admin/catalog: products, device brands and models, defects,
// and the button that adds the demonstration catalogue. Only users who may manage the
// catalogue see it; everyone else sees that access is refused.
class CatalogPage : public QWidget {
    Q_OBJECT
public:
    explicit CatalogPage(const Services& services, QWidget* parent = nullptr);

    bool isAllowed() const { return m_tabs != nullptr; }
    QTabWidget* tabs() const { return m_tabs; }
    catalog::ProductsTab* productsTab() const { return m_products; }
    catalog::DevicesTab* devicesTab() const { return m_devices; }
    catalog::DefectsTab* defectsTab() const { return m_defects; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void seed();

    Services m_services;
    ui::PageHeader* m_header = nullptr;
    QPushButton* m_seed = nullptr;
    QTabWidget* m_tabs = nullptr;
    catalog::ProductsTab* m_products = nullptr;
    catalog::DevicesTab* m_devices = nullptr;
    catalog::DefectsTab* m_defects = nullptr;
    ui::EmptyState* m_refused = nullptr;
};

} // namespace kelvaro::pages
