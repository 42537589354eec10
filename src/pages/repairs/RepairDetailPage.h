#pragma once

#include "hooks/Services.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class Badge;
class Card;
} // namespace kelvaro::ui

namespace kelvaro::repair {
class AddPosItemModal;
class MarketplaceSourcingModal;
class RepairNoticeModal;
class RepairPaymentModal;
class RepairTicketModal;
} // namespace kelvaro::repair

namespace kelvaro::pages {

// `/repairs/:id`: one repair in full (by id, else by tracking id) and the work on it: status
// changes, payments, catalogue services and products, marketplace sourcing and the ticket.
// Every write goes through the repair data-access layer, which marks the repair stale, so the
// screen shows it again as soon as a write is done.
class RepairDetailPage : public QWidget {
    Q_OBJECT
public:
    RepairDetailPage(const Services& services, const QString& repairName,
                     QWidget* parent = nullptr);

    // The repair shown (a repair order); empty while loading or when not found.
    const QJsonObject& repair() const { return m_repair; }
    bool isNotFound() const;

    // The dialogs, made at their first opening.
    repair::RepairPaymentModal* paymentModal();
    repair::AddPosItemModal* itemPicker();
    repair::MarketplaceSourcingModal* sourcingModal();
    // The reprint ticket dialog (made at the first press of the print button).
    repair::RepairTicketModal* ticketModal() const { return m_ticket; }
    // The customer notice dialog, offered after a change to a status the customer hears of.
    repair::RepairNoticeModal* noticeModal();
    // Opens the notice dialog over the repair shown.
    void openNotice();
    // Opens the print view of the repair's device label (size from the settings).
    void printLabel();

signals:
    // A repair was shown (first load or re-read).
    void repairShown();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void watch(const QString& name);
    void onChanged();
    void render();
    void renderStatuses();
    void renderLists();
    void renderTimeline();
    void renderNotices();
    void changeStatus(const QString& status);
    void openPicker(int kind);
    void openSourcing();
    void openTicket();
    void retranslateUi();

    Services m_services;
    QString m_name;
    QJsonObject m_repair;
    bool m_savingStatus = false;
    hooks::QueryObserver* m_observer = nullptr;
    hooks::QueryObserver* m_notices = nullptr;

    QStackedWidget* m_stack;
    QWidget* m_loader;
    QLabel* m_notFound;
    QWidget* m_content;

    QToolButton* m_back;
    QLabel* m_title;
    QPushButton* m_pay;
    ui::Badge* m_statusBadge;
    QToolButton* m_print;
    QToolButton* m_printLabel;

    ui::Card* m_statusCard;
    QList<QPushButton*> m_statusButtons;
    ui::Card* m_customerCard;
    QLabel* m_customerName;
    QLabel* m_customerCaption;
    QPushButton* m_phone;
    QPushButton* m_mail;
    QPushButton* m_notify;
    ui::Card* m_deviceCard;
    QLabel* m_deviceName;
    QLabel* m_brand;
    QLabel* m_serialLabel;
    QLabel* m_serial;
    QLabel* m_passwordLabel;
    QLabel* m_password;
    ui::Card* m_inspectionCard;
    QVBoxLayout* m_inspectionRows;
    ui::Card* m_servicesCard;
    QVBoxLayout* m_serviceRows;
    QWidget* m_ordersBlock;
    QLabel* m_ordersTitle;
    QVBoxLayout* m_orderRows;
    QPushButton* m_addService;
    QPushButton* m_addProduct;
    QPushButton* m_sourcing;
    QLabel* m_serviceTotalLabel;
    QLabel* m_serviceTotal;
    QLabel* m_priorityLabel;
    QLabel* m_priorityCharge;
    QLabel* m_totalLabel;
    QLabel* m_total;
    ui::Card* m_paymentCard;
    QLabel* m_paidLabel;
    QLabel* m_paid;
    ui::Card* m_timelineCard;
    QLabel* m_bookingLabel;
    QLabel* m_booking;
    QLabel* m_expectedLabel;
    QLabel* m_expected;
    QLabel* m_actualLabel;
    QLabel* m_actual;
    QVBoxLayout* m_noticeRows;
    QLabel* m_repairIdLabel;
    QLabel* m_repairId;
    ui::Card* m_notesCard;
    QLabel* m_notesLabel;
    QLabel* m_notes;

    repair::RepairPaymentModal* m_payment = nullptr;
    repair::AddPosItemModal* m_picker = nullptr;
    repair::MarketplaceSourcingModal* m_sourcingModal = nullptr;
    repair::RepairTicketModal* m_ticket = nullptr;
    repair::RepairNoticeModal* m_noticeModal = nullptr;
};

} // namespace kelvaro::pages
