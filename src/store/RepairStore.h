#pragma once

#include "store/InspectionItem.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kelvaro {

// One service sold on a device: a catalogue defect, its price editable at the counter.
struct ServiceLine {
    QString defect; // the catalogue defect's `name`: its identity in the intake
    QString defect_title;
    double selling_price = 0;
    bool operator==(const ServiceLine&) const = default;
};

// A part or product sold on the repair; marketplace parts are ordered, priced at reception.
struct ProductLine {
    QString item_code; // the catalogue item's `name`, or the marketplace listing's id
    QString item_name;
    qint64 quantity = 1;
    double rate = 0;
    double amount = 0;
    bool is_marketplace = false;
    bool operator==(const ProductLine&) const = default;
};

// A device the customer leaves. Complete once a model is chosen.
struct DeviceEntry {
    QString id; // "device_" + milliseconds + "_" + up to nine base-36 characters
    QString deviceType;
    QString brand; // the brand's identifier
    // The model record of the device catalogue: name, device_name, device_type, model.
    std::optional<QJsonObject> device;
    QString serialNumber;
    QString devicePassword;
    QList<InspectionItem> inspectionItems;
    QList<ServiceLine> defects;

    bool isComplete() const { return device.has_value(); }
    bool operator==(const DeviceEntry&) const = default;
};

// What the counter has entered so far.
struct NewRepairState {
    std::optional<QJsonObject> customer; // name (= id), customer_name, mobile_no, email_id
    bool isNewCustomer = false;
    QString customerName;
    QString customerPhone;
    QString customerEmail;
    QList<DeviceEntry> devices;
    int currentDeviceIndex = 0;
    QList<ProductLine> selectedProducts;
    QString additionalNotes;
    QString selectedPriority = QStringLiteral("Normal");
    double priorityCharge = 0;
    double advancePayment = 0;
    QString paymentMethod = QStringLiteral("cash");
    // The customer an earlier, failed creation made from the typed fields: the next attempt
    // reuses it rather than making a second one. Forgotten when the typed customer changes.
    std::optional<QString> createdCustomerId;
    // The repair these entries became. Until the ticket is closed (which resets the entries) a
    // further "create" shows this repair's ticket again and never makes a second repair.
    std::optional<QString> createdRepairId;
    QDateTime createdAt;

    bool operator==(const NewRepairState&) const = default;
};

// The totals of a set of entries (the store's own getters use them).
QList<ServiceLine> allDefectsOf(const NewRepairState& state);
QList<DeviceEntry> completeDevicesOf(const NewRepairState& state);
double subtotalOf(const NewRepairState& state);
double productsTotalOf(const NewRepairState& state);
double totalAmountOf(const NewRepairState& state);

// The model's name as a person reads it. A model made offline has its queue identifier
// ("offline_...") as `name`, never shown: its `device_name` is.
QString deviceModelName(const QJsonObject& device);
// The model's identity as stored with a repair: its `name`, or, for a model still waiting
// offline, its `device_name`.
QString deviceModelValue(const QJsonObject& device);
// The product line a marketplace offer becomes: id, "<part name> (<quality>)", price.
QJsonObject marketplaceItem(const QJsonObject& offer);

// The intake wizard's working data (`useRepairStore`). One instance lives for the whole run
// and is never written to disk; only closing the ticket of a created repair resets it.
class RepairStore : public QObject {
    Q_OBJECT
public:
    enum class AddResult {
        Added,        // a new line
        Incremented,  // one more of a catalogue item already listed
        AlreadyListed // a marketplace offer already listed: one unit is ordered per line
    };

    explicit RepairStore(QObject* parent = nullptr);

    const NewRepairState& state() const { return m_state; }

    void setCustomer(const QJsonObject& customer);
    void setIsNewCustomer(bool isNew);
    void setCustomerName(const QString& name);
    void setCustomerPhone(const QString& phone);
    void setCustomerEmail(const QString& email);
    void setCreatedCustomerId(const std::optional<QString>& id);
    void setCreatedRepair(const QString& id, const QDateTime& at);

    QString addDevice();
    void removeDevice(const QString& id);
    void setCurrentDevice(int index);
    const DeviceEntry& getCurrentDevice() const;
    void updateDeviceEntry(const QString& id, const std::function<void(DeviceEntry&)>& change);
    void setDeviceType(const QString& type);
    void setSelectedBrand(const QString& brand);
    void setSelectedDevice(const std::optional<QJsonObject>& device);
    void setSerialNumber(const QString& serial);
    void setDevicePassword(const QString& password);
    void setInspectionItems(const QList<InspectionItem>& items);
    void updateInspectionItem(int index, const std::function<void(InspectionItem&)>& change);

    // From a catalogue defect: its name, defect_title and selling_price.
    void addDefect(const QJsonObject& defect);
    void removeDefect(int index);
    void updateDefectPrice(int index, double price);

    // From a catalogue item (name, item_name, standard_rate) or a marketplace offer's item.
    AddResult addProduct(const QJsonObject& item);
    void removeProduct(int index);
    void updateProductQuantity(int index, qint64 quantity);

    void setAdditionalNotes(const QString& notes);
    void setAdvancePayment(double amount);
    void setPaymentMethod(const QString& method);
    void setSelectedPriority(const QString& priority, double charge = 0);
    void reset();

    QList<ServiceLine> getAllDefects() const;
    QList<DeviceEntry> completeDevices() const;
    double getSubtotal() const;
    double getProductsTotal() const;
    double getTotalAmount() const;

    static QString newDeviceId();

signals:
    void changed();

private:
    void update(const std::function<void(NewRepairState&)>& change);
    void updateCurrent(const std::function<void(DeviceEntry&)>& change);

    NewRepairState m_state;
};

} // namespace kelvaro
