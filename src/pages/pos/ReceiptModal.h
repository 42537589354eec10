#pragma once

#include "components/ui/Modal.h"
#include "pages/sales/SaleReceipt.h"

class QLabel;
class QPushButton;

namespace kelvaro::print {
class PrintActions;
}

namespace kelvaro::pos {

// "Ticket de caisse": the receipt as it prints on the 80 mm roll, with "Imprimer" (the system
// print dialog at once), "Aperçu" (beside the dialog), "Enregistrer en PDF" and "Fermer".
class ReceiptModal : public ui::Modal {
    Q_OBJECT
public:
    explicit ReceiptModal(QWidget* owner);

    void openWith(const sales::ReceiptData& data);
    const sales::ReceiptData& data() const { return m_data; }

private:
    sales::ReceiptData m_data;
    QLabel* m_image;
    print::PrintActions* m_actions;
    QPushButton* m_print;
    QPushButton* m_close;
};

} // namespace kelvaro::pos
