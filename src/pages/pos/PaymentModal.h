#pragma once

#include "components/ui/Modal.h"
#include "pages/pos/PosLogic.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace kelvaro::pos {

// "Paiement": the amount due, the loyalty points to spend, and cash, card or split payment.
// The page owns the figures; the dialog shows them (setFigures) and asks for changes.
class PaymentModal : public ui::Modal {
    Q_OBJECT
public:
    struct Figures {
        double total = 0;
        qint64 pointsToEarn = 0;
        bool loyaltyEnabled = false;
        bool offerPoints = false; // a customer with a positive balance, programme on
        qint64 balance = 0;
        double redeemRate = 0.01;
        qint64 pointsUsed = 0;
        double loyaltyDiscount = 0;
    };

    explicit PaymentModal(QWidget* owner);

    // Opens preset: cash, the cash amount at the total, card 0, nothing received.
    void openFor(const Figures& figures);
    void setFigures(const Figures& figures);
    void setSaving(bool saving);

    Payment payment() const { return m_payment; }
    // Whether "Confirmer" may be pressed: enough money for cash and split.
    bool canConfirm() const;

signals:
    void pointsRequested(qint64 points); // clamped by the page
    void maxPointsRequested();
    void confirmRequested(const kelvaro::pos::Payment& payment);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMethod(const QString& method);
    void presetSplit();
    void refresh();
    void confirm();

    Figures m_figures;
    Payment m_payment;
    bool m_saving = false;
    bool m_typingPoints = false;
    bool m_unreadable = false; // the typed cash, or a split half, is not an amount
    QLabel* m_total;
    QLabel* m_toEarn;
    QWidget* m_loyalty;
    QLabel* m_available;
    QLabel* m_value;
    QLineEdit* m_points;
    QPushButton* m_maxPoints;
    QPushButton* m_cancelPoints;
    QLabel* m_applied;
    QPushButton* m_cashTab;
    QPushButton* m_cardTab;
    QPushButton* m_splitTab;
    QStackedWidget* m_methods;
    QLineEdit* m_received;
    QLabel* m_change;
    QLineEdit* m_splitCash;
    QLineEdit* m_splitCard;
    QLabel* m_splitTotal;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace kelvaro::pos
