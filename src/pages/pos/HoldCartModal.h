#pragma once

#include "components/ui/Modal.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro::pos {

// "Mettre en pause": an optional name for the cart put aside.
class HoldCartModal : public ui::Modal {
    Q_OBJECT
public:
    explicit HoldCartModal(QWidget* owner);

    void openFor(int lines, double total);
    void setSaving(bool saving);
    void reset(); // empties the name

signals:
    void holdRequested(const QString& name);

private:
    QLineEdit* m_name;
    QLabel* m_lines;
    QLabel* m_total;
    QPushButton* m_hold;
    QPushButton* m_cancel;
};

} // namespace kelvaro::pos
