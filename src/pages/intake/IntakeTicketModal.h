#pragma once

#include "components/print/Receipt.h"
#include "components/ui/Modal.h"
#include "hooks/useRepairIntake.h"

class QLabel;
class QPushButton;

namespace kelvaro::pages::intake {

// The intake ticket of a created repair: shown exactly as it prints, with Print and Close.
// Closing it, by its button or its cross, emits closed().
class IntakeTicketModal : public ui::Modal {
    Q_OBJECT
public:
    explicit IntakeTicketModal(QWidget* owner);

    void showTicket(const hooks::RepairTicketData& ticket, const QString& website);
    const print::Receipt& receipt() const { return m_receipt; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void rebuild();

    hooks::RepairTicketData m_ticket;
    QString m_website;
    print::Receipt m_receipt;
    QLabel* m_preview;
    QPushButton* m_print;
    QPushButton* m_close;
};

} // namespace kelvaro::pages::intake
