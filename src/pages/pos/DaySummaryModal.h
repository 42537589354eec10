#pragma once

#include "components/ui/Modal.h"
#include "records/Sale.h"

class QFormLayout;
class QVBoxLayout;

namespace kelvaro::pos {

// "Résumé du jour": the figures of the current UTC day.
class DaySummaryModal : public ui::Modal {
    Q_OBJECT
public:
    explicit DaySummaryModal(QWidget* owner);

    void openWith(const DailySummary& summary);

private:
    QVBoxLayout* m_column;
    QWidget* m_body = nullptr;
};

} // namespace kelvaro::pos
