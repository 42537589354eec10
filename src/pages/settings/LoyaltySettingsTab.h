/*
 * Declares the loyalty tab, which owns a LoyaltyState built from Services and keeps pointers to
 * the widgets that rebuild, showForm and savePlan read or change; m_plans is the layout inside
 * m_planList that rebuild empties and refills.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro {

struct Services;

namespace hooks {
class LoyaltyState;
}
namespace ui {
class Card;
}

namespace pages {

// The settings screen's "Fidélité" tab: the programme switch and the loyalty plans.
class LoyaltySettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit LoyaltySettingsTab(const Services& services, QWidget* parent = nullptr);

private:
    void rebuild();
    void showForm(bool shown);
    void savePlan();

    hooks::LoyaltyState* m_state;
    QStackedWidget* m_stack;
    QCheckBox* m_enabled;
    QPushButton* m_newPlan;
    ui::Card* m_form;
    QLineEdit* m_name;
    QDoubleSpinBox* m_earn;
    QDoubleSpinBox* m_redeem;
    QCheckBox* m_default;
    QPushButton* m_save;
    QVBoxLayout* m_plans;
    QWidget* m_planList;
};

} // namespace pages
} // namespace kelvaro
