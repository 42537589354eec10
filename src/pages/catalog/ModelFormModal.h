#pragma once

#include "hooks/Services.h"
#include "pages/catalog/FormModal.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace kelvaro::pages::catalog {

// A device model of the local catalogue: its brand, name and type.
class ModelFormModal : public FormModal {
    Q_OBJECT
public:
    ModelFormModal(const Services& services, QWidget* owner);

    // `model` to edit, or a new one under `brandId` (empty: none chosen).
    void openFor(const std::optional<DeviceModel>& model, const QList<DeviceBrand>& brands,
                 const QString& brandId = {});
    bool isEditing() const { return m_model.has_value(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void submit();

    Services m_services;
    std::optional<DeviceModel> m_model;
    QComboBox* m_brand;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLabel* m_brandLabel;
    QLabel* m_nameLabel;
    QLabel* m_typeLabel;
};

} // namespace kelvaro::pages::catalog
