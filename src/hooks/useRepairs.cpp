/*
 * Implements the repair queries and writes behind the screens. Each read registers a QueryOptions
 * with the query cache: a key plus a function that runs a repository call through readNow and
 * turns Repair or RepairSummary records into JSON. Each write runs the repository call through
 * repo::guarded, turns an empty result into "Repair not found" via foundOrder, and passes the
 * future to the cache's mutation with the keys it touches, widened by withFigures. The result is
 * then wrapped with translated success and failure notices. Every database access builds a fresh
 * Repositories, so no repository object outlives one call.
 */
#include "hooks/useRepairs.h"

#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "db/repositories/RepositorySupport.h"
#include "hooks/Cashier.h"
#include "hooks/MutationNotices.h"
#include "hooks/QueryCache.h"
#include "hooks/RepairOrderForm.h"
#include "hooks/Services.h"
#include "hooks/useAnalytics.h"
#include "i18n/I18n.h"
#include "store/InspectionChecklists.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimer>

#include <functional>

namespace kelvaro::hooks {

namespace {

// 30000 ms, so the dashboard observer refetches every 30 seconds.
constexpr int DashboardRefreshMs = 30000;

// The repair repository with the loyalty rules it applies.
struct Repositories {
    // Members are built in declaration order, so loyalty exists before repairs receives a
    // reference to it. Swapping the two fields would hand RepairRepository an unconstructed
    // LoyaltyRepository.
    explicit Repositories(db::LocalDatabase& database)
        : loyalty(database)
        , repairs(database, loyalty) {}
    LoyaltyRepository loyalty;
    RepairRepository repairs;
};

// The encoder only wraps the value, while the decoder checks the stored shape and yields nullopt
// when it is wrong. For example, a cached object read back where an array is expected decodes to
// nothing rather than to an empty array. Any T other than QJsonArray takes the object branch.
template <typename T>
QueryCodec<T> jsonCodec() {
    return {[](const T& value) { return QJsonValue(value); },
            [](const QJsonValue& json) -> std::optional<T> {
                if constexpr (std::is_same_v<T, QJsonArray>) {
                    return json.isArray() ? std::optional(json.toArray()) : std::nullopt;
                } else {
                    return json.isObject() ? std::optional(json.toObject()) : std::nullopt;
                }
            }};
}

QJsonArray toRepairOrders(const QList<Repair>& repairs) {
    QJsonArray orders;
    for (const Repair& repair : repairs) {
        orders.append(toRepairOrder(repair));
    }
    return orders;
}

QJsonArray toRepairSummaries(const QList<RepairSummary>& summaries) {
    QJsonArray orders;
    for (const RepairSummary& summary : summaries) {
        orders.append(toRepairSummary(summary));
    }
    return orders;
}

// The name is tried first as a repair id, then as a tracking id, so screens may pass either one. A
// name matching neither throws, which fails the readNow future.
QJsonObject repairOrderNow(db::LocalDatabase& database, const QString& name) {
    Repositories repositories(database);
    std::optional<Repair> repair = repositories.repairs.findById(name);
    if (!repair) {
        repair = repositories.repairs.findByTrackingId(name);
    }
    if (!repair) {
        throw db::DbError(QStringLiteral("Repair not found"));
    }
    return toRepairOrder(*repair);
}

// Overdue repairs are looked for only among this many newest summaries, so an overdue repair older
// than the 100th newest is not listed.
constexpr int OverdueWindow = 100;

// Every repository write below returns an optional repair. This step is where an empty result
// becomes the "Repair not found" failure and a present one becomes the JSON order.
QFuture<QJsonObject> foundOrder(QFuture<std::optional<Repair>> write) {
    return write.then([](const std::optional<Repair>& repair) {
        if (!repair) {
            throw db::DbError(QStringLiteral("Repair not found"));
        }
        return toRepairOrder(*repair);
    });
}

} // namespace

QueryKey repairsKey() {
    return {QStringLiteral("repairs")};
}

// An empty name gives the bare {"repair"} key. useUpdateMarketplaceOrder relies on this when it
// knows only an order id and not the repair.
QueryKey repairKey(const QString& name) {
    return name.isEmpty() ? QueryKey{QStringLiteral("repair")}
                          : QueryKey{QStringLiteral("repair"), name};
}

QueryKey marketplaceOrdersKey() {
    return {QStringLiteral("marketplaceOrders")};
}

QueryKey repairStatsKey() {
    return {QStringLiteral("repairStats")};
}

QueryKey salesKey() {
    return {QStringLiteral("sales")};
}

QueryKey dashboardStatsKey() {
    return {QStringLiteral("dashboardStats")};
}

QueryObserver* useRepairOrders(const Services& services, QObject* owner,
                               const RepairOrderFilters& filters) {
    // Only the filters that are set go into both the JSON key and the repository filters. With no
    // filters the key's second part is "{}"; with only status "Completed" it is
    // {"status":"Completed"}. Each distinct filter set is therefore cached separately, all of them
    // under "repairs".
    QJsonObject filterJson;
    RepairFilters repositoryFilters;
    if (filters.status) {
        filterJson.insert(QStringLiteral("status"), *filters.status);
        repositoryFilters.status = filters.status;
    }
    if (filters.customer) {
        filterJson.insert(QStringLiteral("customer"), *filters.customer);
        repositoryFilters.customerId = filters.customer;
    }
    if (filters.search) {
        filterJson.insert(QStringLiteral("search"), *filters.search);
        repositoryFilters.search = filters.search;
    }
    // The query function may run after this call returns, so it captures the database pointer and
    // a copy of the filters, not the Services reference.
    db::LocalDatabase* database = services.database;
    // Repair orders carry device passwords: never persisted.
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{
            {QStringLiteral("repairs"),
             QString::fromUtf8(QJsonDocument(filterJson).toJson(QJsonDocument::Compact))},
            [database, repositoryFilters] {
                return readNow([database, repositoryFilters] {
                    return toRepairOrders(
                        Repositories(*database).repairs.findAll(repositoryFilters));
                });
            }},
        owner);
}

// The limit is part of the key, so a list asking for 50 and one asking for 100 are cached
// separately, though both stay under "repairs".
QueryObserver* useRepairSummaries(const Services& services, QObject* owner, int limit) {
    db::LocalDatabase* database = services.database;
    // Without device passwords, but still the shop's customers: not persisted either.
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{
            {QStringLiteral("repairs"), QStringLiteral("summaries"), QString::number(limit)},
            [database, limit] {
                return readNow([database, limit] {
                    return toRepairSummaries(Repositories(*database).repairs.findSummaries(limit));
                });
            }},
        owner);
}

// Looks up by id only, with no tracking-id fallback, and returns the typed record without going
// through the query cache.
QFuture<Repair> readRepair(const Services& services, const QString& id) {
    db::LocalDatabase* database = services.database;
    return readNow([database, id] {
        const std::optional<Repair> repair = Repositories(*database).repairs.findById(id);
        if (!repair) {
            throw db::DbError(QStringLiteral("Repair not found"));
        }
        return *repair;
    });
}

// Same lookup as useRepairOrder, but run once through readNow with no observer and no cache entry.
QFuture<QJsonObject> readRepairOrder(const Services& services, const QString& name) {
    db::LocalDatabase* database = services.database;
    return readNow([database, name] { return repairOrderNow(*database, name); });
}

// As with the notices, an empty name yields no observer, so callers must handle nullptr.
QueryObserver* useRepairOrder(const Services& services, QObject* owner, const QString& name) {
    if (name.isEmpty()) {
        return nullptr;
    }
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonObject>{repairKey(name),
                                  [database, name] {
                                      return readNow([database, name] {
                                          return repairOrderNow(*database, name);
                                      });
                                  }},
        owner);
}

// The list comes from repairStatusList() without touching the database, and the codec lets the
// cache decode a stored array back.
QueryObserver* useRepairStatuses(const Services& services, QObject* owner) {
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("repairStatuses")},
                                 [] { return readNow([] { return repairStatusList(); }); },
                                 jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useRepairPriorities(const Services& services, QObject* owner) {
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("repairPriorities")},
                                 [] { return readNow([] { return repairPriorityList(); }); },
                                 jsonCodec<QJsonArray>()},
        owner);
}

QueryObserver* useInspectionChecklist(const Services& services, QObject* owner,
                                      const QString& device, const QString& deviceType) {
    if (device.isEmpty()) {
        return nullptr;
    }
    // The "Smartphone" fallback only affects template_name. The key and
    // getDefaultInspectionChecklist both receive the original deviceType, even when it is empty,
    // while `device` only decides the null return and the key.
    const QString type = deviceType.isEmpty() ? QStringLiteral("Smartphone") : deviceType;
    return services.queryCache->watch(
        QueryOptions<QJsonObject>{
            {QStringLiteral("inspectionChecklist"), device, deviceType},
            [type, deviceType] {
                return readNow([type, deviceType] {
                    QJsonArray items;
                    for (const InspectionItem& item : getDefaultInspectionChecklist(deviceType)) {
                        // The booleans are written as 1 and 0 rather than JSON true and false, so
                        // readers of these items must compare numbers.
                        items.append(
                            QJsonObject{{QStringLiteral("item_name"), item.item_name},
                                        {QStringLiteral("category"), item.category},
                                        {QStringLiteral("status"), item.status},
                                        {QStringLiteral("is_defective"), item.is_defective ? 1 : 0},
                                        {QStringLiteral("is_mandatory"), item.is_mandatory ? 1 : 0},
                                        {QStringLiteral("notes"), item.notes}});
                    }
                    // For example, an empty deviceType gives "Default (Smartphone)", and "Laptop"
                    // gives "Default (Laptop)".
                    return QJsonObject{
                        {QStringLiteral("template_name"),
                         QString(QStringLiteral("Default (") + type + QLatin1Char(')'))},
                        {QStringLiteral("items"), items}};
                });
            },
            jsonCodec<QJsonObject>()},
        owner);
}

// The key starts with "repairs", so any write that passes repairsKey() to the cache also names
// this list.
QueryObserver* useOverdueRepairs(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    // Under "repairs", so every write that changes a list changes the overdue ones too.
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("repairs"), QStringLiteral("overdue")},
                                 [database] {
                                     return readNow([database] {
                                         // The time is taken once per run in UTC, so every summary
                                         // in one pass is compared against the same instant.
                                         const QDateTime now = QDateTime::currentDateTimeUtc();
                                         QJsonArray overdue;
                                         for (const RepairSummary& summary :
                                              Repositories(*database).repairs.findSummaries(
                                                  OverdueWindow)) {
                                             QJsonObject order = toRepairSummary(summary);
                                             // The test runs on the JSON summary, not the record,
                                             // so it sees exactly the fields toRepairSummary
                                             // writes.
                                             if (isOverdue(order, now)) {
                                                 overdue.append(order);
                                             }
                                         }
                                         return overdue;
                                     });
                                 }},
        owner);
}

QueryObserver* useMyRepairs(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{{QStringLiteral("myRepairs")},
                                 [database] {
                                     return readNow([database] {
                                         // Asks findAll for repairs with status "In Progress",
                                         // passing 20 as its second argument.
                                         RepairFilters filters;
                                         filters.status = QStringLiteral("In Progress");
                                         return toRepairOrders(
                                             Repositories(*database).repairs.findAll(filters, 20));
                                     });
                                 }},
        owner);
}

QueryObserver* useRepairStats(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonObject>{
            repairStatsKey(),
            [database] {
                return readNow([database] {
                    Repositories repositories(*database);
                    // The total is inserted first, then each status count as its own key. A status
                    // whose name is "total" would therefore replace the overall count.
                    QJsonObject stats{{QStringLiteral("total"), repositories.repairs.count()}};
                    const auto counts = repositories.repairs.getStatusCounts();
                    for (auto it = counts.begin(); it != counts.end(); ++it) {
                        stats.insert(it.key(), it.value());
                    }
                    return stats;
                });
            },
            jsonCodec<QJsonObject>()},
        owner);
}

QueryObserver* useMarketplaceOrders(const Services& services, QObject* owner, const QString& search,
                                    const QString& status, int limit) {
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonObject>{
            marketplaceOrdersKey() << search << status << QString::number(limit),
            [database, search, status, limit] {
                return readNow([database, search, status, limit] {
                    const RepairRepository::MarketplaceOrderPage page =
                        Repositories(*database).repairs.findMarketplaceOrders(search, status,
                                                                              limit);
                    QJsonArray lines;
                    for (const RepairMarketplaceOrder& order : page.orders) {
                        lines.append(
                            QJsonObject{{QStringLiteral("id"), order.id},
                                        {QStringLiteral("repair_id"), order.repair_id},
                                        {QStringLiteral("item_id"), order.item_id},
                                        {QStringLiteral("item_name"), order.item_name},
                                        {QStringLiteral("supplier_price"), order.supplier_price},
                                        {QStringLiteral("selling_price"), order.selling_price},
                                        {QStringLiteral("status"), order.status},
                                        {QStringLiteral("ordered_at"), order.ordered_at},
                                        {QStringLiteral("received_at"),
                                         order.received_at ? QJsonValue(*order.received_at)
                                                           : QJsonValue(QJsonValue::Null)}});
                    }
                    // "more" is copied from the repository page, so the screen can ask for a
                    // larger limit when it is true.
                    return QJsonObject{{QStringLiteral("lines"), lines},
                                       {QStringLiteral("more"), page.more}};
                });
            },
            jsonCodec<QJsonObject>()},
        owner);
}

QueryObserver* useDashboardStats(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    QueryObserver* observer = services.queryCache->watch(
        QueryOptions<QJsonObject>{
            dashboardStatsKey(),
            [database] {
                return readNow([database] {
                    const DashboardStats stats =
                        Repositories(*database).repairs.getDashboardStats();
                    QJsonObject repairs;
                    for (auto it = stats.repairs.begin(); it != stats.repairs.end(); ++it) {
                        repairs.insert(it.key(), it.value());
                    }
                    return QJsonObject{
                        {QStringLiteral("dailyRevenue"), stats.dailyRevenue},
                        {QStringLiteral("monthlyRevenue"), stats.monthlyRevenue},
                        {QStringLiteral("customerCount"), stats.customerCount},
                        {QStringLiteral("marketplace"),
                         QJsonObject{{QStringLiteral("pending"), stats.marketplacePending}}},
                        {QStringLiteral("repairs"), repairs}};
                });
            },
            jsonCodec<QJsonObject>()},
        owner);
    // The timer is parented to the observer, so it is deleted with the observer and its refetches
    // stop at the same moment.
    auto* refresh = new QTimer(observer);
    refresh->setInterval(DashboardRefreshMs);
    QObject::connect(refresh, &QTimer::timeout, observer, &QueryObserver::refetch);
    refresh->start();
    return observer;
}

// The lambda captures by reference, so `data` and `services` must stay valid for as long as
// repo::guarded runs it.
QFuture<Repair> useCreateRepair(const Services& services, const CreateRepairData& data) {
    const QFuture<Repair> write =
        repo::guarded([&] { return Repositories(*services.database).repairs.create(data); });
    // Only repairsKey() is named directly, with withFigures adding its own keys; no single-repair
    // key exists yet for a repair being created.
    return withNotices(services.queryCache->mutation(write, withFigures({repairsKey()})),
                       i18n().t(QStringLiteral("notices.repairCreated")),
                       i18n().t(QStringLiteral("notices.repairCreateFailed")));
}

QFuture<QJsonObject> useCreateRepairOrder(const Services& services, const QJsonObject& order) {
    // Converts the backend's JSON to typed data, goes through the same typed creation path with
    // its notices, then converts the created repair back to a JSON order.
    return useCreateRepair(services, toCreateRepairData(order)).then([](const Repair& repair) {
        return toRepairOrder(repair);
    });
}

QFuture<QJsonObject> useUpdateRepairOrder(const Services& services, const QString& name,
                                          const QJsonObject& data) {
    const QFuture<QJsonObject> write = foundOrder(repo::guarded([&] {
        // `name` is used as given by the repository's update, and the same name forms the
        // single-repair key named below.
        return Repositories(*services.database).repairs.update(name, toRepairChanges(data));
    }));
    return withNotices(
        services.queryCache->mutation(write, withFigures({repairsKey(), repairKey(name)})),
        i18n().t(QStringLiteral("notices.repairUpdated")),
        i18n().t(QStringLiteral("notices.repairUpdateFailed")));
}

QFuture<QJsonObject> useAddProductToRepair(const Services& services, const QString& repairId,
                                           const QJsonObject& product) {
    const QFuture<QJsonObject> write = foundOrder(repo::guarded([&] {
        // The JSON product is converted before the repository call, inside guarded, so a
        // conversion failure fails the same future.
        return Repositories(*services.database)
            .repairs.addProduct(repairId, toAddRepairProduct(product));
    }));
    return withNotices(
        services.queryCache->mutation(write, withFigures({repairsKey(), repairKey(repairId)})),
        i18n().t(QStringLiteral("notices.productAdded")),
        i18n().t(QStringLiteral("notices.productAddFailed")));
}

QFuture<QJsonObject> useAddDefectToRepair(const Services& services, const QString& repairId,
                                          const QJsonObject& defect) {
    const QFuture<QJsonObject> write = foundOrder(repo::guarded([&] {
        // Same shape as adding a product: convert, write, then name the lists and this repair's
        // key.
        return Repositories(*services.database)
            .repairs.addDefect(repairId, toAddRepairDefect(defect));
    }));
    return withNotices(
        services.queryCache->mutation(write, withFigures({repairsKey(), repairKey(repairId)})),
        i18n().t(QStringLiteral("notices.serviceAdded")),
        i18n().t(QStringLiteral("notices.serviceAddFailed")));
}

QFuture<QJsonObject> useUpdateRepairStatus(const Services& services, const QString& name,
                                           const QString& status) {
    const QFuture<QJsonObject> write = foundOrder(repo::guarded(
        [&] { return Repositories(*services.database).repairs.updateStatus(name, status); }));
    return withNotices(
        services.queryCache->mutation(write, withFigures({repairsKey(), repairKey(name)})),
        i18n().t(QStringLiteral("notices.statusUpdated")),
        i18n().t(QStringLiteral("notices.statusUpdateFailed")));
}

QFuture<QJsonObject> useAddMarketplaceOrder(const Services& services, const QString& repairId,
                                            const QJsonObject& order) {
    const QFuture<QJsonObject> write = foundOrder(repo::guarded([&] {
        // This write also names marketplaceOrdersKey(), so the sourcing screen's pages are named
        // alongside the repair.
        return Repositories(*services.database)
            .repairs.addMarketplaceOrder(repairId, toMarketplaceOrder(order));
    }));
    return withNotices(
        services.queryCache->mutation(
            write, withFigures({repairsKey(), repairKey(repairId), marketplaceOrdersKey()})),
        i18n().t(QStringLiteral("notices.orderSaved")),
        i18n().t(QStringLiteral("notices.saveFailed")));
}

QFuture<void> useUpdateMarketplaceOrder(const Services& services, const QString& orderId,
                                        const QString& status, std::optional<double> sellingPrice) {
    // The repository returns nothing here, so there is no foundOrder step and no order to resolve
    // with.
    const QFuture<void> write = repo::guarded([&] {
        return Repositories(*services.database)
            .repairs.updateMarketplaceOrder(orderId, status, sellingPrice);
    });
    // Only the order id is known, so the bare repairKey({}) names every single-repair query along
    // with the lists and marketplace pages.
    return withNotices(
        services.queryCache->mutation(
            write, withFigures({repairsKey(), repairKey({}), marketplaceOrdersKey()})),
        i18n().t(QStringLiteral("notices.statusUpdatedFr")),
        i18n().t(QStringLiteral("usersScreen.updateError")));
}

namespace {

// A payment made by `payment()` (which may refuse a malformed one), taken by the signed-in
// cashier unless it names one.
QFuture<QJsonObject> recordPayment(const Services& services, const QString& repairId,
                                   const std::function<RepairPayment()>& payment) {
    // payment() runs inside guarded, so a malformed JSON payment refused by toRepairPayment fails
    // the same future and shows the failure notice.
    const QFuture<QJsonObject> write = foundOrder(repo::guarded([&] {
        RepairPayment made = payment();
        // The signed-in cashier is looked up only when the payment names none. A payment that
        // carries cashier_id keeps its own name, even if that name is empty.
        if (!made.cashier_id) {
            const Cashier cashier = signedInCashier(services);
            made.cashier_id = cashier.id;
            made.cashier_name = cashier.name;
        }
        return Repositories(*services.database).repairs.processPayment(repairId, made);
    }));
    // Besides the repair keys, stats and sales are named, since a payment adds a sale and may
    // complete the repair.
    return withNotices(
        services.queryCache->mutation(
            write, withFigures({repairsKey(), repairKey(repairId), repairStatsKey(), salesKey()})),
        i18n().t(QStringLiteral("notices.paymentSaved")),
        i18n().t(QStringLiteral("notices.paymentFailed")));
}

} // namespace

QFuture<QJsonObject> useProcessRepairPayment(const Services& services, const QString& repairId,
                                             const QJsonObject& paymentData) {
    // The callable captures paymentData by reference, so it must run while this call's argument
    // still exists.
    return recordPayment(services, repairId,
                         [&paymentData] { return toRepairPayment(paymentData); });
}

QFuture<QJsonObject> useProcessRepairPayment(const Services& services, const QString& repairId,
                                             RepairPayment payment) {
    // The by-value parameter is captured by reference and returned as a copy each time the
    // callable runs.
    return recordPayment(services, repairId, [&payment] { return payment; });
}

// Does no work and always reports success.
bool useEnsureDefaults() {
    return true;
}

} // namespace kelvaro::hooks
