#pragma once

#include "components/print/Receipt.h"
#include "components/ui/Modal.h"

#include <QJsonObject>

class QLabel;
class QPushButton;

namespace kelvaro::repair {

// The reprint ticket dialog of a repair in the repair-order form: the ticket shown as it
// prints, "Print" (the shared print view: preview, printer, PDF) and "Close". Its texts are
// fixed ones. Open it with open(); closing it by its button, its cross or the backdrop emits
// closed().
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

private:
    void rebuild();

    QJsonObject m_repair;
    print::Receipt m_receipt;
    QLabel* m_preview;
    QPushButton* m_print;
    QPushButton* m_close;
};

} // namespace kelvaro::repair
