#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"

#include <QJsonObject>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro::ui {
class LoadingSpinner;
}

namespace kelvaro::pages {

// The customer dialog of the customers screen: a new customer, or the contact details of an
// existing one. The save button stays disabled while the name is blank or a save runs; a
// successful save closes the dialog and clears it, a failed one keeps it open with what was
// typed (the failure notice says why).
class CustomerFormModal : public ui::Modal {
    Q_OBJECT
public:
    CustomerFormModal(const Services& services, QWidget* owner);

    // Opens empty, for a new customer.
    void openForCreate();
    // Opens filled with `customer` (app shape: id, customer_name, mobile_no, ...).
    void openForEdit(const QJsonObject& customer);

    bool isSaving() const { return m_saving; }

signals:
    void saved(const QJsonObject& customer);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void updateSubmit();
    void submit();
    void setSaving(bool saving);
    void clearFields();
    QJsonObject values() const;

    Services m_services;
    QString m_editedId; // empty while creating
    bool m_saving = false;
    QLabel* m_nameLabel;
    QLabel* m_phoneLabel;
    QLabel* m_emailLabel;
    QLabel* m_whatsappLabel;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_whatsapp;
    QPushButton* m_submit;
    ui::LoadingSpinner* m_spinner;
};

} // namespace kelvaro::pages
