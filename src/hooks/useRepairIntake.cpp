/*
 * Turns the new-repair form state into the request that creates a repair and into the data for its
 * printed ticket. useCreateIntakeRepair works from a snapshot of the repair store's state. It
 * first reuses an already created repair. Otherwise it validates the prices, resolves the customer
 * (the chosen record, an earlier quick-created id or a new quick create), creates the repair and
 * reads the customer's loyalty points. The store keeps the ids it creates along the way, so a
 * retry creates neither the customer nor the repair twice.
 */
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
    // A missing or non-string field gives an empty string.
    return record.value(QLatin1String(key)).toString();
}

QString modelName(const DeviceEntry& entry) {
    return entry.device ? deviceModelName(*entry.device) : QString();
}

// An empty status means the item was never checked, so it is left off the ticket.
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
    // The first device fills the repair's own fields, so only the second and later devices are
    // written into the notes.
    if (complete.size() < 2) {
        return notes;
    }
    QStringList lines;
    for (qsizetype i = 1; i < complete.size(); ++i) {
        const DeviceEntry& entry = complete.at(i);
        // Numbered from 2 because i starts at 1. Three devices give the lines "Device 2: …" and
        // "Device 3: …".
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
    // Trimming drops the leading blank lines when the notes are empty.
    return all.trimmed();
}

} // namespace

// Marketplace lines are the pending parts. A total of 150 with one 40 marketplace line gives 110.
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

CreateRepairData intakeRepairData(const NewRepairState& state, const QString& customerId) {
    const QList<DeviceEntry> complete = completeDevicesOf(state);
    // With no complete device, value(0) gives a default entry, so the device fields stay empty.
    const DeviceEntry primary = complete.value(0);
    const QJsonObject& chosen = state.customer ? *state.customer : QJsonObject();
    CreateRepairData data;
    data.customer_id = customerId;
    // A chosen customer record overrides whatever was typed in the form.
    data.customer_name =
        state.customer ? text(chosen, "customer_name") : state.customerName.trimmed();
    data.contact_number =
        state.customer ? text(chosen, "mobile_no") : state.customerPhone.trimmed();
    data.email = state.customer ? text(chosen, "email_id") : state.customerEmail.trimmed();
    data.brand = primary.brand;
    data.device = primary.device ? deviceModelValue(*primary.device) : QString();
    data.device_type = primary.deviceType;
    data.serial_number = primary.serialNumber;
    data.device_password = primary.devicePassword;
    data.priority = state.selectedPriority;
    data.priority_charge = state.priorityCharge;
    data.additional_notes = notesWithDevices(state.additionalNotes, complete);
    data.advance_payment = state.advancePayment;
    data.payment_method = state.paymentMethod;
    // Every device left becomes a device of the repair, and each checklist item names the
    // device it was checked on.
    for (qsizetype index = 0; index < complete.size(); ++index) {
        const DeviceEntry& entry = complete.at(index);
        CreateRepairDevice device;
        device.brand = entry.brand;
        device.device_name = entry.device ? deviceModelValue(*entry.device) : QString();
        device.device_type = entry.deviceType;
        device.serial_number = entry.serialNumber;
        device.device_password = entry.devicePassword;
        data.devices.append(device);
        for (const InspectionItem& item : entry.inspectionItems) {
            CreateInspectionItem check;
            check.item_name = item.item_name;
            check.category = item.category;
            // Unchecked items are still sent, as "Not Tested". device_index ties each item to its
            // position in data.devices.
            check.status = item.status.isEmpty() ? QStringLiteral("Not Tested") : item.status;
            check.is_defective = item.is_defective;
            check.is_mandatory = item.is_mandatory;
            check.notes = item.notes;
            check.device_index = index;
            data.device_inspection.append(check);
        }
    }
    // The services of all devices are flattened into one list, and the title falls back to the
    // defect value.
    for (const ServiceLine& line : allDefectsOf(state)) {
        CreateRepairDefect defect;
        defect.defect_title = line.defect_title.isEmpty() ? line.defect : line.defect_title;
        defect.defect = line.defect;
        defect.selling_price = line.selling_price;
        data.defects.append(defect);
    }
    for (const ProductLine& line : state.selectedProducts) {
        // Marketplace lines become orders and carry no quantity. Only ordinary products keep their
        // quantity, converted to qint64.
        if (line.is_marketplace) {
            data.marketplace_orders.append({line.item_code, line.item_name, line.rate, line.rate});
        } else {
            data.products.append(
                {line.item_code, line.item_name, qint64(line.quantity), line.rate, line.amount});
        }
    }
    return data;
}

// The date comes from the caller, so a ticket rebuilt later can show the original creation time.
RepairTicketData intakeTicketData(const NewRepairState& state, const Repair& created,
                                  qint64 loyaltyPoints, const QDateTime& date) {
    const QList<DeviceEntry> complete = completeDevicesOf(state);
    RepairTicketData ticket;
    ticket.name = created.id;
    ticket.tracking_id = created.tracking_id;
    ticket.customer_name = created.customer_name;
    ticket.contact_number = created.contact_number.value_or(QString());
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
        // Collects the checked items of every device in device order.
        ticket.inspection_items.append(device.inspection);
        devices.append(entry.brand + QLatin1Char(' ') + device.device_name);
    }
    // The brand and serial come from the first device; with none they stay empty.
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
    // Copies the Services and the state so the lambdas below keep a fixed snapshot even if the
    // store changes meanwhile.
    const Services s = services;
    RepairStore* store = services.repairStore;
    const NewRepairState state = store->state();
    // Shared so that every callback can resolve it; the future returns before any asynchronous
    // work ends.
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

    // Set once a repair was created for this intake, which sends any retry down this path.
    if (state.createdRepairId) {
        // Created already, and the screen went away before its ticket showed: the ticket of
        // that repair, never a second repair.
        whenFinished(
            store, readRepair(s, *state.createdRepairId),
            [s, state, promise](const Repair& created) {
                qint64 points = 0;
                const QString customerId = created.customer_id.value_or(QString());
                try {
                    // Points are read only for a chosen existing customer. A read failure leaves
                    // them at 0, and the ticket is still produced.
                    if (state.customer && !customerId.isEmpty()) {
                        if (const auto customer =
                                CustomerRepository(*s.database).findById(customerId)) {
                            points = customer->loyalty_points;
                        }
                    }
                } catch (const std::exception& e) {
                    qWarning("Reading the customer's points failed: %s", e.what());
                }
                // Uses the creation time stored with the repair id, not the current time.
                promise->addResult(intakeTicketData(state, created, points, state.createdAt));
                promise->finish();
            },
            [fail](const QString& message) { fail(message); });
        return result;
    }
    // Checked before any write. NaN, infinity and negatives such as -5 are refused; 0 passes.
    if (!std::isfinite(state.advancePayment) || state.advancePayment < 0) {
        fail(i18n().t(QStringLiteral("newRepair.validation.invalidAdvance")));
        return result;
    }
    // One bad service price anywhere refuses the whole intake.
    for (const ServiceLine& line : allDefectsOf(state)) {
        if (!std::isfinite(line.selling_price) || line.selling_price < 0) {
            fail(i18n().t(QStringLiteral("newRepair.validation.negativePrice")));
            return result;
        }
    }

    // These checks can run after a quick-created customer; that customer's id is already stored,
    // so a retry reuses it.
    auto create = [s, store, state, promise, fail](const QString& customerId) {
        if (customerId.isEmpty()) {
            fail(QStringLiteral("Please select or create a customer"));
            return;
        }
        if (completeDevicesOf(state).isEmpty()) {
            fail(QStringLiteral("Please select at least one device"));
            return;
        }
        whenFinished(
            store, useCreateRepair(s, intakeRepairData(state, customerId)),
            [s, store, state, promise, customerId](const Repair& created) {
                const QDateTime now = QDateTime::currentDateTime();
                // Recorded before the points are read, so a retry from here on takes the reuse
                // path above.
                store->setCreatedRepair(created.id, now);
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

    // The chosen customer is identified by the record's "name" field.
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
                    // Stored before create runs, so a later failure does not lead to a second
                    // customer on retry.
                    store->setCreatedCustomerId(id);
                    create(id);
                },
                [fail](const QString& message) { fail(message, true); });
        }
    } else {
        // With no customer, the empty id makes create fail with its "select or create" message.
        create({});
    }
    return result;
}

} // namespace kelvaro::hooks
