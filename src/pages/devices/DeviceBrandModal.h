#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"
#include "records/DeviceBrand.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro::pages {

// The devices screen's brand dialog: a new brand (created on the configured backend) or a
// local brand renamed (its logo stays).
class DeviceBrandModal : public ui::Modal {
    Q_OBJECT
public:
    DeviceBrandModal(const Services& services, QWidget* owner);

    void openForNew();
    void openForEdit(const DeviceBrand& brand);
    bool isEditing() const { return m_brand.has_value(); }
    QPushButton* submitButton() const { return m_submit; }

signals:
    void saved();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void submit();
    void setRunning(bool running);

    Services m_services;
    std::optional<DeviceBrand> m_brand;
    bool m_running = false;
    QLineEdit* m_name;
    QLabel* m_nameLabel;
    QPushButton* m_cancel;
    QPushButton* m_submit;
};

} // namespace kelvaro::pages
