#pragma once

#include "components/ui/Modal.h"
#include "records/Sale.h"

#include <QList>

class QVBoxLayout;

namespace kelvaro::ui {
class EmptyState;
}

namespace kelvaro::pos {

// "Paniers en pause (n)": each held cart with its customer, subtotal, lines and time, to resume
// or delete. Few carts are ever held, so each is a row of widgets.
class HeldCartsModal : public ui::Modal {
    Q_OBJECT
public:
    explicit HeldCartsModal(QWidget* owner);

    void setCarts(const QList<HeldCart>& carts);

signals:
    void resumeRequested(const kelvaro::HeldCart& cart);
    void deleteRequested(const QString& id);

private:
    QWidget* makeRow(const HeldCart& cart);

    QVBoxLayout* m_rows;
    ui::EmptyState* m_empty;
};

} // namespace kelvaro::pos
