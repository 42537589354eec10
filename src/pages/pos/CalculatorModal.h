#pragma once

#include "components/ui/Modal.h"
#include "pages/pos/PosLogic.h"

class QLabel;

namespace kelvaro::pos {

// "Calculatrice": a small calculator beside the counter, unconnected to the cart. Keys can be
// pressed or typed.
class CalculatorModal : public ui::Modal {
    Q_OBJECT
public:
    explicit CalculatorModal(QWidget* owner);

    void press(const QString& key);
    QString display() const { return m_calculator.display(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Calculator m_calculator;
    QLabel* m_display;
};

} // namespace kelvaro::pos
