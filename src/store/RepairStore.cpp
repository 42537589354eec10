/*
 * Holds the intake wizard's working data in one NewRepairState and changes it only through update.
 * update edits a copy, compares it with the current value and emits changed only when they differ.
 * Per-device setters go through updateCurrent, which edits the entry at currentDeviceIndex. The
 * free functions turn catalogue and marketplace records into the strings and lines the state
 * keeps, and compute the totals the getters return. The device list is never left empty, because
 * both the start state and removeDevice keep at least one entry.
 */
#include "store/RepairStore.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <utility>

namespace kelvaro {

namespace {

// The default argument is evaluated at each call, so every call made without an id gets a fresh
// identifier.
DeviceEntry emptyEntry(const QString& id = RepairStore::newDeviceId()) {
    DeviceEntry entry;
    entry.id = id;
    return entry;
}

// Starts with one empty device, so currentDeviceIndex 0 points at a valid entry from the start.
NewRepairState startState() {
    NewRepairState state;
    state.devices.append(emptyEntry());
    return state;
}

QString text(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

// A price as catalogues send it: a number, or text holding one; anything else counts 0.
double amount(const QJsonValue& value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok ? number : 0;
}

bool isOfflineId(const QString& name) {
    return name.startsWith(QLatin1String("offline_"));
}

} // namespace

QString deviceModelName(const QJsonObject& device) {
    const QString name = text(device, "device_name");
    if (!name.isEmpty()) {
        return name;
    }
    const QString id = text(device, "name");
    // The name is used only when it is not a queue identifier, so an offline model without
    // device_name shows as empty.
    return isOfflineId(id) ? QString() : id;
}

QString deviceModelValue(const QJsonObject& device) {
    const QString id = text(device, "name");
    // For example, {name: "offline_17_x", device_name: "A52"} gives "A52", and {name: "SM-A525",
    // device_name: "A52"} gives "SM-A525".
    return id.isEmpty() || isOfflineId(id) ? text(device, "device_name") : id;
}

QJsonObject marketplaceItem(const QJsonObject& offer) {
    const QString part = offer.value(QStringLiteral("canonicalPart"))
                             .toObject()
                             .value(QStringLiteral("name"))
                             .toString();
    const QString quality = text(offer, "quality");
    // toVariant().toString() turns a numeric id such as 42 into "42", so it compares with item
    // codes as text in addProduct.
    return {{QStringLiteral("name"), offer.value(QStringLiteral("id")).toVariant().toString()},
            {QStringLiteral("item_name"),
             quality.isEmpty() ? part : part + QStringLiteral(" (") + quality + QLatin1Char(')')},
            {QStringLiteral("standard_rate"), amount(offer.value(QStringLiteral("price")))},
            {QStringLiteral("is_marketplace"), true}};
}

RepairStore::RepairStore(QObject* parent)
    : QObject(parent)
    , m_state(startState()) {}

QString RepairStore::newDeviceId() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString suffix;
    // bounded(9) yields 0 to 8, so the suffix is 1 to 9 characters long.
    const int length = 1 + int(QRandomGenerator::global()->bounded(9));
    for (int i = 0; i < length; ++i) {
        suffix.append(QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]));
    }
    return QStringLiteral("device_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(suffix);
}

void RepairStore::update(const std::function<void(NewRepairState&)>& change) {
    NewRepairState next = m_state;
    change(next);
    // Because of this comparison, a change that alters nothing (the same value, or an index out of
    // range) emits no signal.
    if (next == m_state) {
        return;
    }
    m_state = std::move(next);
    emit changed();
}

void RepairStore::updateCurrent(const std::function<void(DeviceEntry&)>& change) {
    update([&](NewRepairState& s) {
        // An index out of range leaves every device untouched, so update then emits nothing.
        if (s.currentDeviceIndex >= 0 && s.currentDeviceIndex < s.devices.size()) {
            change(s.devices[s.currentDeviceIndex]);
        }
    });
}

void RepairStore::setCustomer(const QJsonObject& customer) {
    update([&](NewRepairState& s) {
        s.customer = customer;
        // Choosing an existing customer turns off the new-customer mode.
        s.isNewCustomer = false;
    });
}

void RepairStore::setIsNewCustomer(bool isNew) {
    update([&](NewRepairState& s) {
        s.isNewCustomer = isNew;
        // Switching the mode either way drops any chosen customer.
        s.customer.reset();
    });
}

void RepairStore::setCustomerName(const QString& name) {
    update([&](NewRepairState& s) {
        // The stored createdCustomerId is forgotten only when the text really changes, so setting
        // the same value again keeps it.
        if (s.customerName != name) {
            s.customerName = name;
            s.createdCustomerId.reset();
        }
    });
}

void RepairStore::setCustomerPhone(const QString& phone) {
    update([&](NewRepairState& s) {
        if (s.customerPhone != phone) {
            s.customerPhone = phone;
            s.createdCustomerId.reset();
        }
    });
}

void RepairStore::setCustomerEmail(const QString& email) {
    update([&](NewRepairState& s) {
        if (s.customerEmail != email) {
            s.customerEmail = email;
            s.createdCustomerId.reset();
        }
    });
}

void RepairStore::setCreatedCustomerId(const std::optional<QString>& id) {
    update([&](NewRepairState& s) { s.createdCustomerId = id; });
}

void RepairStore::setCreatedRepair(const QString& id, const QDateTime& at) {
    update([&](NewRepairState& s) {
        s.createdRepairId = id;
        s.createdAt = at;
    });
}

QString RepairStore::addDevice() {
    const QString id = newDeviceId();
    update([&](NewRepairState& s) {
        s.devices.append(emptyEntry(id));
        // The added device becomes the current one.
        s.currentDeviceIndex = int(s.devices.size()) - 1;
    });
    return id;
}

void RepairStore::removeDevice(const QString& id) {
    update([&](NewRepairState& s) {
        // Every entry with this id is removed. If that empties the list, a fresh entry replaces
        // it, and the index is clamped: with three devices and current index 2, removing one sets
        // it to 1.
        s.devices.removeIf([&](const DeviceEntry& entry) { return entry.id == id; });
        if (s.devices.isEmpty()) {
            s.devices.append(emptyEntry());
        }
        if (s.currentDeviceIndex >= s.devices.size()) {
            s.currentDeviceIndex = int(s.devices.size()) - 1;
        }
    });
}

void RepairStore::setCurrentDevice(int index) {
    update([&](NewRepairState& s) {
        if (index >= 0 && index < s.devices.size()) {
            s.currentDeviceIndex = index;
        }
    });
}

const DeviceEntry& RepairStore::getCurrentDevice() const {
    // Relies on currentDeviceIndex being in range, which the start state, addDevice, removeDevice
    // and setCurrentDevice maintain.
    return m_state.devices.at(m_state.currentDeviceIndex);
}

void RepairStore::updateDeviceEntry(const QString& id,
                                    const std::function<void(DeviceEntry&)>& change) {
    update([&](NewRepairState& s) {
        // Every entry with a matching id is changed. An unknown id leaves the state equal, so
        // nothing is emitted.
        for (DeviceEntry& entry : s.devices) {
            if (entry.id == id) {
                change(entry);
            }
        }
    });
}

void RepairStore::setDeviceType(const QString& type) {
    updateCurrent([&](DeviceEntry& e) {
        // The brand and model belong to the previous type, so both are cleared. Choosing a brand
        // likewise clears the model.
        e.deviceType = type;
        e.brand.clear();
        e.device.reset();
    });
}

void RepairStore::setSelectedBrand(const QString& brand) {
    updateCurrent([&](DeviceEntry& e) {
        e.brand = brand;
        e.device.reset();
    });
}

void RepairStore::setSelectedDevice(const std::optional<QJsonObject>& device) {
    updateCurrent([&](DeviceEntry& e) { e.device = device; });
}

void RepairStore::setSerialNumber(const QString& serial) {
    updateCurrent([&](DeviceEntry& e) { e.serialNumber = serial; });
}

void RepairStore::setDevicePassword(const QString& password) {
    updateCurrent([&](DeviceEntry& e) { e.devicePassword = password; });
}

void RepairStore::setInspectionItems(const QList<InspectionItem>& items) {
    updateCurrent([&](DeviceEntry& e) { e.inspectionItems = items; });
}

void RepairStore::updateInspectionItem(int index,
                                       const std::function<void(InspectionItem&)>& change) {
    updateCurrent([&](DeviceEntry& e) {
        if (index >= 0 && index < e.inspectionItems.size()) {
            change(e.inspectionItems[index]);
        }
    });
}

void RepairStore::addDefect(const QJsonObject& defect) {
    updateCurrent([&](DeviceEntry& e) {
        // A missing or unreadable selling_price becomes 0 through amount.
        e.defects.append({text(defect, "name"), text(defect, "defect_title"),
                          amount(defect.value(QStringLiteral("selling_price")))});
    });
}

void RepairStore::removeDefect(int index) {
    updateCurrent([&](DeviceEntry& e) {
        if (index >= 0 && index < e.defects.size()) {
            e.defects.removeAt(index);
        }
    });
}

void RepairStore::updateDefectPrice(int index, double price) {
    updateCurrent([&](DeviceEntry& e) {
        if (index >= 0 && index < e.defects.size()) {
            e.defects[index].selling_price = price;
        }
    });
}

RepairStore::AddResult RepairStore::addProduct(const QJsonObject& item) {
    // Read through toVariant, so a numeric marketplace id matches the text code kept on the line.
    const QString code = item.value(QStringLiteral("name")).toVariant().toString();
    const bool marketplace = item.value(QStringLiteral("is_marketplace")).toBool();
    AddResult result = AddResult::Added;
    update([&](NewRepairState& s) {
        for (ProductLine& line : s.selectedProducts) {
            if (line.item_code != code) {
                continue;
            }
            // A marketplace line on either side stops here as AlreadyListed, and the state stays
            // unchanged. For a repeated catalogue item at rate 15, the quantity becomes 2 and the
            // amount 30.
            if (line.is_marketplace || marketplace) {
                result = AddResult::AlreadyListed;
                return;
            }
            line.quantity += 1;
            line.amount = double(line.quantity) * line.rate;
            result = AddResult::Incremented;
            return;
        }
        // A new line starts at quantity 1 with its amount equal to its rate.
        const double rate = amount(item.value(QStringLiteral("standard_rate")));
        s.selectedProducts.append({code, text(item, "item_name"), 1, rate, rate, marketplace});
    });
    return result;
}

void RepairStore::removeProduct(int index) {
    update([&](NewRepairState& s) {
        if (index >= 0 && index < s.selectedProducts.size()) {
            s.selectedProducts.removeAt(index);
        }
    });
}

void RepairStore::updateProductQuantity(int index, qint64 quantity) {
    update([&](NewRepairState& s) {
        if (index < 0 || index >= s.selectedProducts.size()) {
            return;
        }
        // A quantity of 0 or less removes the line. Otherwise the amount is recomputed: quantity 3
        // at rate 10 gives 30.
        if (quantity <= 0) {
            s.selectedProducts.removeAt(index);
            return;
        }
        ProductLine& line = s.selectedProducts[index];
        line.quantity = quantity;
        line.amount = double(quantity) * line.rate;
    });
}

void RepairStore::setAdditionalNotes(const QString& notes) {
    update([&](NewRepairState& s) { s.additionalNotes = notes; });
}

void RepairStore::setAdvancePayment(double amount) {
    update([&](NewRepairState& s) { s.advancePayment = amount; });
}

void RepairStore::setPaymentMethod(const QString& method) {
    update([&](NewRepairState& s) { s.paymentMethod = method; });
}

void RepairStore::setSelectedPriority(const QString& priority, double charge) {
    update([&](NewRepairState& s) {
        s.selectedPriority = priority;
        s.priorityCharge = charge;
    });
}

// Assigns directly, with no comparison, so changed is emitted even when nothing differs, and the
// start device gets a new id.
void RepairStore::reset() {
    m_state = startState();
    emit changed();
}

QList<ServiceLine> allDefectsOf(const NewRepairState& state) {
    QList<ServiceLine> all;
    for (const DeviceEntry& entry : state.devices) {
        // Defects come in device order and include devices that have no model yet.
        all.append(entry.defects);
    }
    return all;
}

QList<DeviceEntry> completeDevicesOf(const NewRepairState& state) {
    QList<DeviceEntry> complete;
    for (const DeviceEntry& entry : state.devices) {
        if (entry.isComplete()) {
            complete.append(entry);
        }
    }
    return complete;
}

// Sums defect prices over every device, including incomplete ones.
double subtotalOf(const NewRepairState& state) {
    double sum = 0;
    for (const ServiceLine& line : allDefectsOf(state)) {
        sum += line.selling_price;
    }
    return sum;
}

double productsTotalOf(const NewRepairState& state) {
    double sum = 0;
    for (const ProductLine& line : state.selectedProducts) {
        sum += line.amount;
    }
    return sum;
}

// For example, defects 20 and 30, products 15 and a priority charge of 5 give 70.
double totalAmountOf(const NewRepairState& state) {
    return subtotalOf(state) + productsTotalOf(state) + state.priorityCharge;
}

QList<ServiceLine> RepairStore::getAllDefects() const {
    return allDefectsOf(m_state);
}

QList<DeviceEntry> RepairStore::completeDevices() const {
    return completeDevicesOf(m_state);
}

double RepairStore::getSubtotal() const {
    return subtotalOf(m_state);
}

double RepairStore::getProductsTotal() const {
    return productsTotalOf(m_state);
}

double RepairStore::getTotalAmount() const {
    return totalAmountOf(m_state);
}

} // namespace kelvaro
