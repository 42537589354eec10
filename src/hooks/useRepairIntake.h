#pragma once

#include "records/Repair.h"
#include "store/RepairStore.h"

#include <QDateTime>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kelvaro {
struct Services;
}

// Taking a repair in: the intake's entries turned into a repair order, created through
// useCreateRepair, and the ticket frozen at creation.
namespace kelvaro::hooks {

struct TicketService {
    QString title;
    double price = 0;
};

// One complete device as its ticket section shows it.
struct DeviceTicketData {
    QString brand;
    QString device_name;
    QString device_type;
    QString serial_number;
    QList<TicketService> services;
    QList<InspectionItem> inspection; // the items that have a result
};

struct RepairTicketData {
    QString name; // the repair's id
    QString tracking_id;
    QString customer_name;
    QString contact_number;
    QString brand;         // of the primary device
    QString device;        // "<brand> <model>" of every complete device, joined by ", "
    QString serial_number; // of the primary device
    QList<DeviceTicketData> devices;
    QList<ServiceLine> defects;
    QList<ProductLine> products;
    QList<InspectionItem> inspection_items;
    QString priority;
    double total = 0; // the on-screen total, marketplace parts included
    double advance_payment = 0;
    qint64 loyalty_points = 0;
    QDateTime date;

    // What the repair's stored total holds: marketplace parts are priced at reception.
    double totalWithoutPendingParts() const;
    bool hasPendingParts() const;
};

// The repair the intake's entries make for `customerId`: the primary (first complete) device,
// further devices described in the notes, the inspection results of every complete device,
// every service, catalogue products as products and marketplace parts as marketplace orders.
CreateRepairData intakeRepairData(const NewRepairState& state, const QString& customerId);

// The ticket of the repair `created` made from `state`.
RepairTicketData intakeTicketData(const NewRepairState& state, const Repair& created,
                                  qint64 loyaltyPoints, const QDateTime& date);

// Creates the repair from services.repairStore's entries: the customer (the chosen one, or a
// new one made from the typed fields, reused by a later attempt when this one fails), the
// checks, the repair itself, then the customer's points for the ticket. Every failure is shown
// as a notice (the data-access modules' own, or the intake's) and fails the future with its
// message; nothing is reset.
QFuture<RepairTicketData> useCreateIntakeRepair(const Services& services);

} // namespace kelvaro::hooks
