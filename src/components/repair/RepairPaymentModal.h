#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"

#include <QJsonObject>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvaro::repair {

// "Enregistrer le paiement": one payment, whole or partial, on a repair, recorded through
// useProcessRepairPayment (which turns it into a sale and completes a repair paid in full).
// Each opening starts at cash, the repair's balance and empty notes. "Encaisser" stays
// disabled while the amount is not a positive number; an amount above the balance is
// allowed after its warning. A failed payment keeps the dialog open with its values.
class RepairPaymentModal : public ui::Modal {
    Q_OBJECT
public:
    explicit RepairPaymentModal(const Services& services, QWidget* owner);

    // Shows `repair` (a repair order) and opens.
    void openFor(const QJsonObject& repair);

    QString method() const { return m_method; }
    // The typed amount; nothing while the text is not a number or is negative.
    std::optional<double> amount() const;
    bool canConfirm() const;

signals:
    // The payment is stored; `repair` is the repair after it.
    void paid(const QJsonObject& repair);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setMethod(const QString& method);
    void refresh();
    void confirm();
    void retranslateUi();

    Services m_services;
    QJsonObject m_repair;
    QString m_method = QStringLiteral("cash");
    bool m_saving = false;
    QLabel* m_tracking;
    QLabel* m_customer;
    QLabel* m_total;
    QLabel* m_paid;
    QLabel* m_balance;
    QPushButton* m_cash;
    QPushButton* m_card;
    QLineEdit* m_amount;
    QLabel* m_warning;
    QLabel* m_invalid;
    QPlainTextEdit* m_notes;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace kelvaro::repair
