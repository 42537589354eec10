#include "hooks/useRepairIntake.h"

#include "db/DbError.h"
#include "db/repositories/CustomerRepository.h"
#include "hooks/Services.h"
#include "hooks/useCustomers.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QJsonArray>
#include <QPromise>

#include <cmath>
#include <memory>

namespace kelvaro::hooks {

namespace {

QString text(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

QString modelName(const DeviceEntry& entry) {
    return entry.device ? deviceModelName(*entry.device) : QString();
}

QList<InspectionItem> checkedItems(const DeviceEntry& entry) {
    QList<InspectionItem> checked;
    for (const InspectionItem& item : entry.inspectionItems) {
        if (!item.status.isEmpty()) {
            checked.append(item);
        }
    }
    return checked;
}

// "--- Additional Devices ---" and one line per further complete device, after the notes.
QString notesWithDevices(const QString& notes, const QList<DeviceEntry>& complete) {
    if (complete.size() < 2) {
        return notes;
    }
    QStringList lines;
    for (qsizetype i = 1; i < complete.size(); ++i) {
        const DeviceEntry& entry = complete.at(i);
        QString line = QStringLiteral("Device %1: %2 %3 (%4)")
                           .arg(i + 1)
                           .arg(entry.brand, modelName(entry), entry.deviceType);
        if (!entry.serialNumber.isEmpty()) {
            line += QStringLiteral(" - S/N: ") + entry.serialNumber;
        }
        lines.append(line);
    }
    const QString all =
        notes + QStringLiteral("\n\n--- Additional Devices ---\n") + lines.join(QLatin1Char('\n'));
    return all.trimmed();
}

} // namespace

double RepairTicketData::totalWithoutPendingParts() const {
    double pending = 0;
    for (const ProductLine& line : products) {
        if (line.is_marketplace) {
            pending += line.amount;
        }
    }
    return total - pending;
}

bool RepairTicketData::hasPendingParts() const {
    return std::any_of(products.begin(), products.end(),
                       [](const ProductLine& line) { return line.is_marketplace; });
}

QJsonObject intakeRepairOrder(const NewRepairState& state, const QString& customerId) {
    const QList<DeviceEntry> complete = completeDevicesOf(state);
    const DeviceEntry primary = complete.value(0);
    const QJsonObject& chosen = state.customer ? *state.customer : QJsonObject();
    QJsonObject order{
        {QStringLiteral("customer"), customerId},
        {QStringLiteral("customer_name"),
         state.customer ? text(chosen, "customer_name") : state.customerName.trimmed()},
        {QStringLiteral("contact_number"),
         state.customer ? text(chosen, "mobile_no") : state.customerPhone.trimmed()},
        {QStringLiteral("email"),
         state.customer ? text(chosen, "email_id") : state.customerEmail.trimmed()},
        {QStringLiteral("brand"), primary.brand},
        {QStringLiteral("device"), primary.device ? deviceModelValue(*primary.device) : QString()},
        {QStringLiteral("device_type"), primary.deviceType},
        {QStringLiteral("serial_number"), primary.serialNumber},
        {QStringLiteral("device_password"), primary.devicePassword},
        {QStringLiteral("status"), QStringLiteral("Pending Review")},
        {QStringLiteral("priority"), state.selectedPriority},
        {QStringLiteral("priority_charge"), state.priorityCharge},
        {QStringLiteral("additional_notes"), notesWithDevices(state.additionalNotes, complete)},
        {QStringLiteral("advance_payment"), state.advancePayment},
        {QStringLiteral("payment_method"), state.paymentMethod},
    };
    // Every device left becomes a device of the repair, and each checklist item names the
    // device it was checked on.
    QJsonArray devices;
    QJsonArray inspection;
    for (qsizetype index = 0; index < complete.size(); ++index) {
        const DeviceEntry& entry = complete.at(index);
        devices.append(QJsonObject{{QStringLiteral("brand"), entry.brand},
                                   {QStringLiteral("device_name"),
                                    entry.device ? deviceModelValue(*entry.device) : QString()},
                                   {QStringLiteral("device_type"), entry.deviceType},
                                   {QStringLiteral("serial_number"), entry.serialNumber},
                                   {QStringLiteral("device_password"), entry.devicePassword}});
        for (const InspectionItem& item : entry.inspectionItems) {
            inspection.append(
                QJsonObject{{QStringLiteral("device_index"), double(index)},
                            {QStringLiteral("item_name"), item.item_name},
                            {QStringLiteral("category"), item.category},
                            {QStringLiteral("status"),
                             item.status.isEmpty() ? QStringLiteral("Not Tested") : item.status},
                            {QStringLiteral("is_defective"), item.is_defective ? 1 : 0},
                            {QStringLiteral("is_mandatory"), item.is_mandatory ? 1 : 0},
                            {QStringLiteral("notes"), item.notes}});
        }
    }
    if (!devices.isEmpty()) {
        order.insert(QStringLiteral("devices"), devices);
    }
    if (!inspection.isEmpty()) {
        order.insert(QStringLiteral("device_inspection"), inspection);
    }
    QJsonArray defects;
    for (const ServiceLine& line : allDefectsOf(state)) {
        defects.append(QJsonObject{{QStringLiteral("defect"), line.defect},
                                   {QStringLiteral("defect_title"), line.defect_title},
                                   {QStringLiteral("selling_price"), line.selling_price}});
    }
    if (!defects.isEmpty()) {
        order.insert(QStringLiteral("defects"), defects);
    }
    QJsonArray products;
    QJsonArray parts;
    for (const ProductLine& line : state.selectedProducts) {
        if (line.is_marketplace) {
            parts.append(QJsonObject{{QStringLiteral("item_id"), line.item_code},
                                     {QStringLiteral("item_name"), line.item_name},
                                     {QStringLiteral("supplier_price"), line.rate},
                                     {QStringLiteral("selling_price"), line.rate}});
        } else {
            products.append(QJsonObject{{QStringLiteral("item_code"), line.item_code},
                                        {QStringLiteral("item_name"), line.item_name},
                                        {QStringLiteral("quantity"), line.quantity},
                                        {QStringLiteral("rate"), line.rate},
                                        {QStringLiteral("amount"), line.amount}});
        }
    }
    if (!products.isEmpty()) {
        order.insert(QStringLiteral("products"), products);
    }
    if (!parts.isEmpty()) {
        order.insert(QStringLiteral("marketplace_orders"), parts);
    }
    return order;
}

RepairTicketData intakeTicketData(const NewRepairState& state, const QJsonObject& created,
                                  qint64 loyaltyPoints, const QDateTime& date) {
    const QList<DeviceEntry> complete = completeDevicesOf(state);
    RepairTicketData ticket;
    ticket.name = text(created, "name");
    ticket.tracking_id = text(created, "tracking_id");
    ticket.customer_name = text(created, "customer_name");
    ticket.contact_number = text(created, "contact_number");
    QStringList devices;
    for (const DeviceEntry& entry : complete) {
        DeviceTicketData device{
            entry.brand, modelName(entry),   entry.deviceType, entry.serialNumber,
            {},          checkedItems(entry)};
        for (const ServiceLine& line : entry.defects) {
            device.services.append({line.defect_title.isEmpty() ? line.defect : line.defect_title,
                                    line.selling_price});
        }
        ticket.devices.append(device);
        ticket.inspection_items.append(device.inspection);
        devices.append(entry.brand + QLatin1Char(' ') + device.device_name);
    }
    if (!complete.isEmpty()) {
        ticket.brand = complete.first().brand;
        ticket.serial_number = complete.first().serialNumber;
    }
    ticket.device = devices.join(QStringLiteral(", "));
    ticket.defects = allDefectsOf(state);
    ticket.products = state.selectedProducts;
    ticket.priority = state.selectedPriority;
    ticket.total = totalAmountOf(state);
    ticket.advance_payment = state.advancePayment;
    ticket.loyalty_points = loyaltyPoints;
    ticket.date = date;
    return ticket;
}

QFuture<RepairTicketData> useCreateIntakeRepair(const Services& services) {
    const Services s = services;
    RepairStore* store = services.repairStore;
    const NewRepairState state = store->state();
    auto promise = std::make_shared<QPromise<RepairTicketData>>();
    promise->start();
    const QFuture<RepairTicketData> result = promise->future();
    // `shown`: a data-access module has already told the user.
    auto fail = [promise](const QString& message, bool shown = false) {
        if (!shown) {
            notify::error(message.isEmpty() ? QStringLiteral("Failed to create repair") : message);
        }
        promise->setException(std::make_exception_ptr(db::DbError(message)));
        promise->finish();
    };

    if (state.createdRepairId) {
        // Created already, and the screen went away before its ticket showed: the ticket of
        // that repair, never a second repair.
        whenFinished(
            store, readRepairOrder(s, *state.createdRepairId),
            [s, state, promise](const QJsonObject& created) {
                qint64 points = 0;
                const QString customerId = created.value(QStringLiteral("customer")).toString();
                try {
                    if (state.customer && !customerId.isEmpty()) {
                        if (const auto customer =
                                CustomerRepository(*s.database).findById(customerId)) {
                            points = customer->loyalty_points;
                        }
                    }
                } catch (const std::exception& e) {
                    qWarning("Reading the customer's points failed: %s", e.what());
                }
                promise->addResult(intakeTicketData(state, created, points, state.createdAt));
                promise->finish();
            },
            [fail](const QString& message) { fail(message); });
        return result;
    }
    if (!std::isfinite(state.advancePayment) || state.advancePayment < 0) {
        fail(i18n().t(QStringLiteral("newRepair.validation.invalidAdvance")));
        return result;
    }
    for (const ServiceLine& line : allDefectsOf(state)) {
        if (!std::isfinite(line.selling_price) || line.selling_price < 0) {
            fail(i18n().t(QStringLiteral("newRepair.validation.negativePrice")));
            return result;
        }
    }

    auto create = [s, store, state, promise, fail](const QString& customerId) {
        if (customerId.isEmpty()) {
            fail(QStringLiteral("Please select or create a customer"));
            return;
        }
        if (completeDevicesOf(state).isEmpty()) {
            fail(QStringLiteral("Please select at least one device"));
            return;
        }
        QFuture<QJsonObject> creation;
        try {
            creation = useCreateRepairOrder(s, intakeRepairOrder(state, customerId));
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
            return;
        }
        whenFinished(
            store, creation,
            [s, store, state, promise, customerId](const QJsonObject& created) {
                const QDateTime now = QDateTime::currentDateTime();
                store->setCreatedRepair(created.value(QStringLiteral("name")).toString(), now);
                qint64 points = 0;
                if (state.customer) {
                    try {
                        if (const auto customer =
                                CustomerRepository(*s.database).findById(customerId)) {
                            points = customer->loyalty_points;
                        }
                    } catch (const std::exception& e) {
                        // The repair exists: a ticket without points beats no ticket.
                        qWarning("Reading the customer's points failed: %s", e.what());
                    }
                }
                promise->addResult(intakeTicketData(state, created, points, now));
                promise->finish();
            },
            [fail](const QString& message) { fail(message, true); });
    };

    if (state.customer) {
        create(state.customer->value(QStringLiteral("name")).toString());
    } else if (state.isNewCustomer && !state.customerName.trimmed().isEmpty()) {
        if (state.createdCustomerId) {
            create(*state.createdCustomerId);
        } else {
            const QString email = state.customerEmail.trimmed();
            whenFinished(
                store,
                useQuickCreateCustomer(s, state.customerName.trimmed(),
                                       state.customerPhone.trimmed(),
                                       email.isEmpty() ? std::nullopt : std::optional(email)),
                [store, create](const QString& id) {
                    store->setCreatedCustomerId(id);
                    create(id);
                },
                [fail](const QString& message) { fail(message, true); });
        }
    } else {
        create({});
    }
    return result;
}

} // namespace kelvaro::hooks
