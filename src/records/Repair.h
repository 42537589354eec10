#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvaro {

struct RepairDevice {
    QString id;
    QString repair_id;
    QString brand;
    std::optional<QString> device_name;
    QString device_type;
    std::optional<QString> serial_number;
    std::optional<QString> device_password; // as the customer gave it
    std::optional<QString> device_model_id;
    QString created_at;
};

struct RepairDefect {
    QString id;
    QString repair_id;
    std::optional<QString> repair_device_id;
    std::optional<QString> defect_id;
    QString defect_title;
    std::optional<QString> description;
    double selling_price = 0;
    double cost_price = 0;
    QString status;
    std::optional<QString> technician_notes;
    QString created_at;
};

struct RepairProduct {
    QString id;
    QString repair_id;
    std::optional<QString> product_id;
    QString item_name;
    qint64 quantity = 1;
    double rate = 0;
    double amount = 0;
    QString created_at;
};

struct RepairInspectionItem {
    QString id;
    QString repair_id;
    std::optional<QString> repair_device_id;
    QString item_name;
    std::optional<QString> category;
    QString status;
    bool is_defective = false;
    bool is_mandatory = false;
    std::optional<QString> notes;
    QString created_at;
};

struct RepairMarketplaceOrder {
    QString id;
    QString repair_id;
    QString item_id;
    QString item_name;
    double supplier_price = 0;
    double selling_price = 0;
    QString status;
    QString ordered_at;
    std::optional<QString> received_at;
};

// One row of repairs, with its related lists when a read loaded them.
struct Repair {
    QString id;
    QString tracking_id;
    std::optional<QString> customer_id;
    QString customer_name;
    std::optional<QString> contact_number;
    std::optional<QString> email;
    QString status;
    QString priority;
    double priority_charge = 0;
    std::optional<QString> additional_notes;
    double total_amount = 0;
    double paid_amount = 0;
    std::optional<QString> technician_id;
    std::optional<QString> technician_name;
    std::optional<QString> estimated_completion;
    std::optional<QString> completed_at;
    qint64 loyalty_points_earned = 0;
    qint64 loyalty_points_used = 0;
    QString created_at;
    QString updated_at;

    bool relatedLoaded = false;
    QList<RepairDevice> devices;
    QList<RepairDefect> defects;
    QList<RepairProduct> products;
    QList<RepairInspectionItem> inspection_items;
    QList<RepairMarketplaceOrder> marketplace_orders;

    // Every read names a repair by its id.
    QString name() const { return id; }
};

struct CreateRepairDevice {
    QString brand;
    std::optional<QString> device_name;
    QString device_type;
    std::optional<QString> serial_number;
    std::optional<QString> device_password;
    std::optional<QString> device_model_id;
};

struct CreateRepairDefect {
    std::optional<QString> defect_id;
    std::optional<QString> defect_title;
    std::optional<QString> defect;
    std::optional<QString> description;
    std::optional<double> selling_price;
    std::optional<double> cost_price;
};

struct CreateRepairProduct {
    std::optional<QString> product_id;
    QString item_name;
    qint64 quantity = 1;
    double rate = 0;
    std::optional<double> amount; // stored as given; absent counts as 0
};

struct CreateInspectionItem {
    QString item_name;
    std::optional<QString> category;
    std::optional<QString> status;
    bool is_defective = false;
    bool is_mandatory = false;
    std::optional<QString> notes;
    // The entry of `devices` this item was checked on; none for a repair without that list.
    std::optional<qsizetype> device_index;
};

struct CreateMarketplaceOrder {
    QString item_id;
    QString item_name;
    double supplier_price = 0;
    double selling_price = 0;
};

struct CreateRepairData {
    std::optional<QString> customer_id;
    QString customer_name;
    std::optional<QString> contact_number;
    std::optional<QString> email;
    std::optional<QString> priority;
    std::optional<double> priority_charge;
    std::optional<QString> additional_notes;
    std::optional<QString> technician_id;
    std::optional<QString> technician_name;
    // The primary device, used when `devices` is empty.
    std::optional<QString> brand;
    std::optional<QString> device;
    std::optional<QString> device_type;
    std::optional<QString> serial_number;
    std::optional<QString> device_password;
    QList<CreateRepairDevice> devices;
    QList<CreateRepairDefect> defects;
    QList<CreateRepairProduct> products;
    QList<CreateInspectionItem> device_inspection;
    QList<CreateMarketplaceOrder> marketplace_orders;
    std::optional<double> advance_payment;
    std::optional<QString> payment_method;
};

// The fields `update` may change; a given field (even empty) is written, an absent one kept.
struct RepairChanges {
    std::optional<QString> customer_name;
    std::optional<QString> contact_number;
    std::optional<QString> email;
    std::optional<QString> priority;
    std::optional<double> priority_charge;
    std::optional<QString> additional_notes;
    std::optional<double> total_amount;
    std::optional<double> paid_amount;
    std::optional<QString> technician_id;
    std::optional<QString> technician_name;
    std::optional<QString> estimated_completion;
};

struct AddRepairProduct {
    QString item_name;
    qint64 quantity = 1;
    double rate = 0;
    std::optional<QString> product_id;
};

struct AddRepairDefect {
    QString defect_title;
    double selling_price = 0;
    std::optional<double> cost_price;
    std::optional<QString> description;
};

struct RepairPayment {
    QString payment_method;
    double amount = 0;
    std::optional<QString> notes;
    std::optional<QString> cashier_id;
    std::optional<QString> cashier_name;
};

struct DashboardStats {
    double dailyRevenue = 0;
    double monthlyRevenue = 0;
    qint64 customerCount = 0;
    qint64 marketplacePending = 0; // marketplace.pending
    QMap<QString, qint64> repairs; // status -> number of repairs
};

// What the repair list, its board and the dashboard show of a repair: its own columns, its
// first device and the title of its first defect, without the other child rows (and without
// the device password).
struct RepairSummary {
    QString id;
    QString tracking_id;
    QString customer_name;
    QString status;
    QString priority;
    double total_amount = 0;
    double paid_amount = 0;
    std::optional<QString> estimated_completion;
    QString created_at;
    std::optional<QString> brand;
    std::optional<QString> device_name;
    std::optional<QString> device_type;
    std::optional<QString> serial_number;
    std::optional<QString> first_defect;
};

struct RepairFilters {
    std::optional<QString> status;
    std::optional<QString> customerId;
    std::optional<QString> search;
};

namespace repair {

// The statuses in their order (status lists, buttons and board columns follow it).
inline const QStringList& statuses() {
    static const QStringList all{
        QStringLiteral("Pending Review"),   QStringLiteral("Waiting for Parts"),
        QStringLiteral("In Progress"),      QStringLiteral("On Hold"),
        QStringLiteral("Ready for Pickup"), QStringLiteral("Completed"),
        QStringLiteral("Delivered"),        QStringLiteral("Cancelled")};
    return all;
}

struct Priority {
    QString name;
    double charge = 0;
};

// The priorities in their order, with the surcharge each adds to a repair's total.
inline const QList<Priority>& priorities() {
    static const QList<Priority> all{{QStringLiteral("Normal"), 0},
                                     {QStringLiteral("High"), 10},
                                     {QStringLiteral("Urgent"), 25},
                                     {QStringLiteral("Express"), 50}};
    return all;
}

// "Completed" and "Delivered" carry a completion time.
inline bool isCompletedStatus(const QString& status) {
    return status == QLatin1String("Completed") || status == QLatin1String("Delivered");
}

// Closed repairs are never overdue.
inline bool isClosedStatus(const QString& status) {
    return isCompletedStatus(status) || status == QLatin1String("Cancelled");
}

} // namespace repair

} // namespace kelvaro
