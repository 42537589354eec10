#pragma once

#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"
#include "records/Repair.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kelvaro {
struct Services;
}

// The repair operations of the screens. Reads are cached queries whose results are repair
// orders (the JSON form of RepairOrderForm.h); writes call the repair repository, mark the
// affected results stale and show a notice. Results that carry device passwords are never
// written to the persisted cache.
namespace kelvaro::hooks {

struct RepairOrderFilters {
    std::optional<QString> status;
    std::optional<QString> customer;
    std::optional<QString> search;
};

QueryKey repairsKey();                   // {"repairs"}: every repair list
QueryKey repairKey(const QString& name); // {"repair", name}; {"repair"} covers them all
QueryKey marketplaceOrdersKey();         // {"marketplaceOrders"}
QueryKey repairStatsKey();               // {"repairStats"}
QueryKey salesKey();                     // {"sales"}: every sales list
QueryKey dashboardStatsKey();            // {"dashboardStats"}

// Reads. Each returns an observer owned by `owner`; data<T>() gives the type named here.
QueryObserver* useRepairOrders(const Services& services, QObject* owner,
                               const RepairOrderFilters& filters = {}); // QJsonArray
// The `limit` newest repairs in the lean form of the lists (toRepairSummary: the first device,
// the first defect, no other child rows): what the repair list, its board and the dashboard
// show. One statement whose cost follows `limit`.
QueryObserver* useRepairSummaries(const Services& services, QObject* owner,
                                  int limit = 50); // QJsonArray
// One full repair read now, as useRepairOrder reads it, without caching it (a reprint).
QFuture<QJsonObject> readRepairOrder(const Services& services, const QString& name);
// One repair by id, typed; fails with "Repair not found".
QFuture<Repair> readRepair(const Services& services, const QString& id);
// By id, else by tracking id; fails with "Repair not found". Not run (nullptr) while `name`
// is empty.
QueryObserver* useRepairOrder(const Services& services, QObject* owner,
                              const QString& name);                           // QJsonObject
QueryObserver* useRepairStatuses(const Services& services, QObject* owner);   // QJsonArray
QueryObserver* useRepairPriorities(const Services& services, QObject* owner); // QJsonArray
// {template_name, items}; not run (nullptr) while `device` is empty.
QueryObserver* useInspectionChecklist(const Services& services, QObject* owner,
                                      const QString& device,
                                      const QString& deviceType = {}); // QJsonObject
// Of the 100 newest repairs, the open ones past their estimated completion, in the lean form
// of useRepairSummaries.
QueryObserver* useOverdueRepairs(const Services& services, QObject* owner); // QJsonArray
QueryObserver* useMyRepairs(const Services& services, QObject* owner);      // QJsonArray
QueryObserver* useRepairStats(const Services& services, QObject* owner);    // QJsonObject
// Read again every 30 seconds while `owner` shows it.
// The sourcing screen's lines: the `limit` newest marketplace parts whose name or repair id
// holds `search` (any case), in `status` (empty: any). QJsonObject: "lines" (id, repair_id,
// item_id, item_name, supplier_price, selling_price, status, ordered_at, received_at) and
// "more" (further lines match).
QueryObserver* useMarketplaceOrders(const Services& services, QObject* owner, const QString& search,
                                    const QString& status, int limit);
QueryObserver* useDashboardStats(const Services& services, QObject* owner); // QJsonObject

// Writes; each resolves with the repair order after the change, or fails with the
// repository's message ("Repair not found" for an unknown repair).
// Creates a repair from typed data (the intake's path) and resolves with it once committed.
QFuture<Repair> useCreateRepair(const Services& services, const CreateRepairData& data);
// The same for a repair order in the form the remote backends speak.
QFuture<QJsonObject> useCreateRepairOrder(const Services& services, const QJsonObject& order);
QFuture<QJsonObject> useUpdateRepairOrder(const Services& services, const QString& name,
                                          const QJsonObject& data);
QFuture<QJsonObject> useAddProductToRepair(const Services& services, const QString& repairId,
                                           const QJsonObject& product);
QFuture<QJsonObject> useAddDefectToRepair(const Services& services, const QString& repairId,
                                          const QJsonObject& defect);
QFuture<QJsonObject> useUpdateRepairStatus(const Services& services, const QString& name,
                                           const QString& status);
QFuture<QJsonObject> useAddMarketplaceOrder(const Services& services, const QString& repairId,
                                            const QJsonObject& order);
QFuture<void> useUpdateMarketplaceOrder(const Services& services, const QString& orderId,
                                        const QString& status,
                                        std::optional<double> sellingPrice = {});
// Records a payment (a sale beside it) and completes a repair paid in full; without a cashier
// the signed-in user is recorded.
QFuture<QJsonObject> useProcessRepairPayment(const Services& services, const QString& repairId,
                                             RepairPayment payment);
// The same from the payment's JSON form (payment_method, amount, notes, cashier_id,
// cashier_name).
QFuture<QJsonObject> useProcessRepairPayment(const Services& services, const QString& repairId,
                                             const QJsonObject& paymentData);
bool useEnsureDefaults();

} // namespace kelvaro::hooks
