#pragma once

#include "components/print/Receipt.h"
#include "components/ui/Modal.h"

#include <QJsonObject>

class QLabel;
class QPushButton;

namespace kelvaro::print {
class PrintActions;
}

namespace kelvaro::repair {

// The reprint ticket dialog of a repair in the repair-order form: the ticket shown as it
// prints, "Print" (the system print dialog at once), "Preview" (the pages on the printer's
// paper, beside the dialog), "Save as PDF" and "Close". Its texts are fixed ones. Open it with
// open(); closing it by its button, its cross or the backdrop emits closed().
//
//     auto* ticket = new repair::RepairTicketModal(order, this);
//     connect(ticket, &ui::Modal::closed, ticket, &QObject::deleteLater);
//     ticket->open();
class RepairTicketModal : public ui::Modal {
    Q_OBJECT
public:
    explicit RepairTicketModal(const QJsonObject& repair, QWidget* owner);

    // Shows another repair (the dialog may be kept and reused).
    void setRepair(const QJsonObject& repair);
    const QJsonObject& repair() const { return m_repair; }
    const print::Receipt& receipt() const { return m_receipt; }
    print::PrintActions* printActions() const { return m_actions; }

private:
    void rebuild();

    QJsonObject m_repair;
    print::Receipt m_receipt;
    QLabel* m_preview;
    print::PrintActions* m_actions;
    QPushButton* m_close;
};

} // namespace kelvaro::repair
