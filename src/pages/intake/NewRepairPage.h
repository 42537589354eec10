#pragma once

#include "hooks/Services.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvaro::ui {
class Badge;
}

namespace kelvaro::pages {

namespace intake {
class CustomerStep;
class DeviceStep;
class InspectionStep;
class ServicesStep;
class IntakeTicketModal;
} // namespace intake

// The intake wizard at /repairs/new: customer, devices, inspection, services and products,
// then the repair is created and its ticket shown. The entries live in the intake state
// (services.repairStore), so leaving the screen keeps them; the wizard itself starts again at
// step 1. Once the repair is created the entries are cleared and the wizard goes back to step 1
// behind the ticket; closing the ticket opens the repair list.
class NewRepairPage : public QWidget {
    Q_OBJECT
public:
    enum Step { Customer, Device, Inspection, ServicesAndProducts };

    explicit NewRepairPage(const Services& services, QWidget* parent = nullptr);

    Step step() const { return m_step; }
    // Whether Next (or Create on the last step) may be pressed now.
    bool canContinue() const;
    intake::IntakeTicketModal* ticketModal() const { return m_ticket; }
    intake::ServicesStep* servicesStep() const { return m_services; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void goTo(Step step);
    void back();
    void next();
    void create();
    void updateFrame();
    void closeTicket();

    Services m_context;
    Step m_step = Customer;
    bool m_creating = false;
    QToolButton* m_back;
    QLabel* m_title;
    QList<ui::Badge*> m_progress;
    QStackedWidget* m_stack;
    intake::CustomerStep* m_customer;
    intake::DeviceStep* m_device;
    intake::InspectionStep* m_inspection;
    intake::ServicesStep* m_services;
    QLabel* m_totalLabel;
    QLabel* m_total;
    QPushButton* m_next;
    intake::IntakeTicketModal* m_ticket;
};

} // namespace kelvaro::pages
