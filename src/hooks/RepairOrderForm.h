#pragma once

#include "records/Repair.h"

#include <QJsonArray>
#include <QJsonObject>

// The repair-order form in which every screen reads a repair, whichever side it comes from. It
// carries the remote backends' field names, so it travels as a JSON object like the other
// remote records.
namespace kelvaro::hooks {

// The form of a local repair: id as `name`, the first device's fields, and the related lists.
QJsonObject toRepairOrder(const Repair& repair);

// The lean form of the lists: the same field names for what a summary holds (`name`,
// `tracking_id`, `customer_name`, `status`, `priority`, `total_amount`, `paid_amount`,
// `grand_total`, `booking_date`, `estimated_completion`, the first device's `brand`, `device`,
// `device_type` and `serial_number`), and `defects` holding the first defect only.
QJsonObject toRepairSummary(const RepairSummary& summary);

// A repair order as the intake fills it, turned into the repository's input. A number field
// holding text that is not a number fails with "<field> must be a number".
CreateRepairData toCreateRepairData(const QJsonObject& order);

// The fields an update may change; absent (or null) ones are left as they are.
RepairChanges toRepairChanges(const QJsonObject& data);

// The inputs of the other writes, with the same number checks.
AddRepairProduct toAddRepairProduct(const QJsonObject& product);
AddRepairDefect toAddRepairDefect(const QJsonObject& defect);
CreateMarketplaceOrder toMarketplaceOrder(const QJsonObject& order);
RepairPayment toRepairPayment(const QJsonObject& payment);

// The built-in status list and priority list ({name, priority_name, charge}).
QJsonArray repairStatusList();
QJsonArray repairPriorityList();

// An open repair whose estimated completion has passed.
bool isOverdue(const QJsonObject& order, const QDateTime& now);

} // namespace kelvaro::hooks
