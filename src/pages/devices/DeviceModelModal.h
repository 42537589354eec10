/*
 * Declares the device dialog that the devices page opens with its current local brands. Both open
 * methods take the brand list because the brand combo is rebuilt on every opening. saved is
 * emitted only after a successful create or update.
 */
#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro::pages {

// The devices screen's device dialog: a new device (created on the configured backend, or
// queued offline) or an edit of a local model.
class DeviceModelModal : public ui::Modal {
    Q_OBJECT
public:
    DeviceModelModal(const Services& services, QWidget* owner);

    void openForNew(const QList<DeviceBrand>& brands);
    void openForEdit(const DeviceModel& model, const QList<DeviceBrand>& brands);
    bool isEditing() const { return m_model.has_value(); }
    QPushButton* submitButton() const { return m_submit; }

signals:
    void saved();

protected:
    void changeEvent(QEvent* event) override;

private:
    // Shared by both open methods; type is matched against the type list after
    // normalizeDeviceType.
    void fill(const QList<DeviceBrand>& brands, const QString& brandId, const QString& name,
              const QString& type);
    void retranslateUi();
    void updateSubmit();
    void submit();
    void setRunning(bool running);

    Services m_services;
    // Holds the model under edit; empty means create mode.
    std::optional<DeviceModel> m_model;
    bool m_running = false;
    QComboBox* m_brand;
    QLineEdit* m_name;
    QComboBox* m_type;
    QLabel* m_brandLabel;
    QLabel* m_nameLabel;
    QLabel* m_typeLabel;
    QPushButton* m_cancel;
    QPushButton* m_submit;
};

} // namespace kelvaro::pages
