#pragma once

#include "records/Sale.h"

#include <QFrame>

namespace kelvaro::sales {

// The details of one sale under its row: amounts, payment, points, its lines and its notes, and
// a print button that reaches the reprint from the keyboard.
class SaleDetailsWidget : public QFrame {
    Q_OBJECT
public:
    SaleDetailsWidget(const Sale& sale, const QList<SaleItem>& items, QWidget* parent = nullptr);

signals:
    void printRequested();
};

} // namespace kelvaro::sales
