#pragma once

#include "records/Sale.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace kelvaro::pos {

// One line of the counter cart: name, price x quantity with its discount, the amount, the
// quantity buttons and field, and the line's discount editor ("Remise sur l'article").
class CartLineWidget : public QFrame {
    Q_OBJECT
public:
    explicit CartLineWidget(QWidget* parent = nullptr);

    void setLine(const CartItemData& line, double discount, double amount);
    QString lineId() const { return m_id; }
    void setEditorOpen(bool open);
    bool isEditorOpen() const;

signals:
    void quantityRequested(qint64 quantity); // 0 or less removes the line
    void removeRequested();
    void editorToggled();
    void discountChosen(const QString& type, double value);

private:
    void chooseEditorType(const QString& type);

    QString m_id;
    qint64 m_quantity = 1;
    QString m_editorType;
    QLabel* m_name;
    QLabel* m_detail;
    QLabel* m_amount;
    QToolButton* m_minus;
    QLineEdit* m_quantityField;
    QToolButton* m_plus;
    QToolButton* m_discount;
    QToolButton* m_remove;
    QFrame* m_editor;
    QPushButton* m_percent;
    QPushButton* m_fixed;
    QLineEdit* m_value;
    QPushButton* m_ok;
};

} // namespace kelvaro::pos
