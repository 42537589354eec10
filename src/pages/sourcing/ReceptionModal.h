#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"

#include <QJsonObject>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro::pages::sourcing {

// The reception of a sourced part: its name, its current selling price and a price field
// prefilled with it. Confirming marks the line received at the typed price through the repair
// data access (which adds the part to the repair the first time); a failure keeps the dialog
// open. Text that is not a price disables the confirmation; an emptied field stores 0.
class ReceptionModal : public ui::Modal {
    Q_OBJECT
public:
    ReceptionModal(const Services& services, const QJsonObject& line, QWidget* owner);

    // The typed price, or nullopt while the field does not read as one.
    std::optional<double> price() const;

signals:
    void received();

private:
    void updateState();
    void confirm();

    Services m_services;
    QJsonObject m_line;
    bool m_saving = false;
    QLineEdit* m_price;
    QLabel* m_error;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

} // namespace kelvaro::pages::sourcing
