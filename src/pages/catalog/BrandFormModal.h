#pragma once

#include "hooks/Services.h"
#include "pages/catalog/FormModal.h"
#include "records/DeviceBrand.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace kelvaro::pages::catalog {

// A device brand of the local catalogue, new or edited: its name and its logo's web address.
class BrandFormModal : public FormModal {
    Q_OBJECT
public:
    BrandFormModal(const Services& services, QWidget* owner);

    void openFor(const std::optional<DeviceBrand>& brand);
    bool isEditing() const { return m_brand.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void submit();

    Services m_services;
    std::optional<DeviceBrand> m_brand;
    QLineEdit* m_name;
    QLineEdit* m_logoUrl;
    QLabel* m_nameLabel;
    QLabel* m_logoLabel;
};

} // namespace kelvaro::pages::catalog
