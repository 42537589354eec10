#pragma once

#include "components/print/Receipt.h"
#include "components/ui/Modal.h"
#include "hooks/useRepairIntake.h"

class QLabel;
class QPushButton;

namespace kelvaro::print {
class PrintActions;
}

namespace kelvaro::pages::intake {

// The intake ticket of a created repair: shown exactly as it prints, with Print (the system
// print dialog at once), Preview (beside the dialog), Save as PDF and Close.
// Closing it, by its button or its cross, emits closed().
class IntakeTicketModal : public ui::Modal {
    Q_OBJECT
public:
    explicit IntakeTicketModal(QWidget* owner);

    void showTicket(const hooks::RepairTicketData& ticket, const QString& website);
    const print::Receipt& receipt() const { return m_receipt; }
    print::PrintActions* printActions() const { return m_actions; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void rebuild();

    hooks::RepairTicketData m_ticket;
    QString m_website;
    print::Receipt m_receipt;
    QLabel* m_preview;
    print::PrintActions* m_actions;
    QPushButton* m_close;
};

} // namespace kelvaro::pages::intake
