/*
 * Checks the repair hooks and the mappings between repair-order JSON and repository data, over a
 * fixture database, a QueryCache on the fixture settings, and Services. intakeOrder supplies one
 * full order. Screen bundles the fixture, cache, services and an owner for observers, together
 * with helpers that await a write and that count a key's fetches. The tests cover the order form
 * of a stored repair, lean summaries and the overdue list, input validation, the overdue rule,
 * lookup by id or tracking id, which cached queries each write refetches, notices, and device
 * passwords never reaching the persisted cache.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/RepairOrderForm.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "utils/Identifiers.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::hooks;
using namespace kelvaro::test;

namespace {

// Totals derive from this order: defect 40 + products 15 + 5 + priority charge 10 = 70. The
// advance is given as text and read as 20. The defect's empty title is filled from its defect, and
// the second product has no item code. The given status is dropped.
QJsonObject intakeOrder() {
    return QJsonObject{
        {QStringLiteral("customer"), QStringLiteral("c1")},
        {QStringLiteral("customer_name"), QStringLiteral("Amel")},
        {QStringLiteral("priority"), QStringLiteral("High")},
        {QStringLiteral("priority_charge"), 10},
        {QStringLiteral("brand"), QStringLiteral("Apple")},
        {QStringLiteral("device"), QStringLiteral("iPhone 12")},
        {QStringLiteral("device_type"), QStringLiteral("Smartphone")},
        {QStringLiteral("device_password"), QStringLiteral("secret-4321")},
        {QStringLiteral("advance_payment"), QStringLiteral("20")},
        {QStringLiteral("status"), QStringLiteral("Delivered")}, // ignored
        {QStringLiteral("defects"),
         QJsonArray{QJsonObject{{QStringLiteral("defect_title"), QString()},
                                {QStringLiteral("defect"), QStringLiteral("Screen")},
                                {QStringLiteral("selling_price"), 40}}}},
        {QStringLiteral("products"),
         QJsonArray{QJsonObject{{QStringLiteral("item_code"), QStringLiteral("p1")},
                                {QStringLiteral("item_name"), QStringLiteral("Glass")},
                                {QStringLiteral("quantity"), 1},
                                {QStringLiteral("rate"), 15},
                                {QStringLiteral("amount"), 15}},
                    QJsonObject{{QStringLiteral("item_name"), QStringLiteral("Labour")},
                                {QStringLiteral("amount"), 5}}}},
        {QStringLiteral("device_inspection"),
         QJsonArray{QJsonObject{{QStringLiteral("item_name"), QStringLiteral("Power button")},
                                {QStringLiteral("status"), QStringLiteral("Fail")},
                                {QStringLiteral("is_defective"), 1}}}},
    };
}

// A cache and the services over a fresh database.
struct Screen {
    // Declaration order matters. The cache is built on f's settings, so f comes first. The owner
    // is destroyed first, taking its observers with it before the cache goes.
    RepositoryFixture f;
    QueryCache cache{&f.settings};
    Services services;
    QObject owner;

    Screen() {
        services.settings = &f.settings;
        services.database = &f.database;
        services.queryCache = &cache;
    }

    template <typename T>
    T take(QFuture<T> future) {
        // A failed write stops the whole run with qFatal, since the rest of a test would be
        // meaningless after it.
        const auto failure = settle(future);
        if (failure) {
            qFatal("write failed: %s", qPrintable(*failure));
        }
        return future.result();
    }

    // A shown query under `key` that counts its fetches.
    QueryObserver* counting(const QueryKey& key, int* fetches) {
        // Each fetch of the key, the first and every refetch after an invalidation, adds one to
        // the counter and yields 0 at once.
        return cache.watch(QueryOptions<int>{key,
                                             [fetches] {
                                                 ++*fetches;
                                                 return readNow([] { return 0; });
                                             }},
                           &owner);
    }
};

} // namespace

class TestUseRepairs : public QObject {
    Q_OBJECT
    kelvaro::I18n m_french{nullptr};
private slots:
    // The texts these tests pin are the French ones.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_french.setLanguage(QStringLiteral("fr"));
    }

    void repairOrderFormOfALocalRepair() {
        Screen s;
        LoyaltyRepository loyalty(s.f.database);
        RepairRepository repairs(s.f.database, loyalty);
        // The repair is created through the repository itself, and toRepairOrder is applied to the
        // record read back.
        const Repair created = s.take(repairs.create(toCreateRepairData(intakeOrder())));
        const QJsonObject order = toRepairOrder(*repairs.findById(created.id));

        QCOMPARE(order.value(QStringLiteral("name")).toString(), created.id);
        QCOMPARE(order.value(QStringLiteral("tracking_id")).toString(), created.tracking_id);
        QCOMPARE(order.value(QStringLiteral("customer")).toString(), QStringLiteral("c1"));
        // The status from the input is ignored, so a new repair starts as Pending Review.
        QCOMPARE(order.value(QStringLiteral("status")).toString(),
                 QStringLiteral("Pending Review"));
        // 70 is the total derived in intakeOrder, and 20 is the advance parsed from its text.
        QCOMPARE(order.value(QStringLiteral("grand_total")).toDouble(), 70.0);
        QCOMPARE(order.value(QStringLiteral("total_service_amount")).toDouble(), 70.0);
        QCOMPARE(order.value(QStringLiteral("paid_amount")).toDouble(), 20.0);
        QCOMPARE(order.value(QStringLiteral("booking_date")).toString(), created.created_at);
        QVERIFY(order.value(QStringLiteral("assigned_technician")).isNull());
        QCOMPARE(order.value(QStringLiteral("device")).toString(), QStringLiteral("iPhone 12"));
        QCOMPARE(order.value(QStringLiteral("device_password")).toString(),
                 QStringLiteral("secret-4321"));

        const QJsonObject defect =
            order.value(QStringLiteral("defects")).toArray().at(0).toObject();
        QCOMPARE(defect.value(QStringLiteral("defect")).toString(), QStringLiteral("Screen"));
        // The empty title was filled from the defect's name.
        QCOMPARE(defect.value(QStringLiteral("defect_title")).toString(), QStringLiteral("Screen"));
        const QJsonArray products = order.value(QStringLiteral("products")).toArray();
        QCOMPARE(products.at(0).toObject().value(QStringLiteral("item_code")).toString(),
                 QStringLiteral("p1"));
        // A product line without a product yields an empty text, not null.
        QCOMPARE(products.at(1).toObject().value(QStringLiteral("item_code")).toString(),
                 QString()); // no product: an empty text
        const QJsonObject check =
            order.value(QStringLiteral("device_inspection")).toArray().at(0).toObject();
        // An inspection row without a category also yields an empty text.
        QCOMPARE(check.value(QStringLiteral("category")).toString(), QString());
        QCOMPARE(check.value(QStringLiteral("is_defective")).toInt(), 1);
        QVERIFY(order.value(QStringLiteral("marketplace_orders")).toArray().isEmpty());

        // A repair without devices or lists still has the four lists.
        RepairRepository bare(s.f.database, loyalty);
        // A default CreateRepairData has no customer, device or lines.
        CreateRepairData empty;
        const QJsonObject none = toRepairOrder(*bare.findById(s.take(bare.create(empty)).id));
        QVERIFY(none.value(QStringLiteral("brand")).isNull());
        QVERIFY(none.value(QStringLiteral("products")).isArray());
    }

    // The lists' lean form: the newest first, the first device and the first defect only, no
    // password; the overdue list follows a status change at once.
    void summariesAndOverdue() {
        Screen s;
        QJsonObject order = intakeOrder();
        QJsonArray defects = order.value(QStringLiteral("defects")).toArray();
        // A second defect priced 20 raises the total to 90.
        defects.append(QJsonObject{{QStringLiteral("defect_title"), QStringLiteral("Battery")},
                                   {QStringLiteral("selling_price"), 20}});
        order.insert(QStringLiteral("defects"), defects);
        const QJsonObject first = s.take(useCreateRepairOrder(s.services, order));
        // This repair is created after the first, so it heads the newest-first list.
        const QJsonObject second = s.take(useCreateRepairOrder(
            s.services, QJsonObject{{QStringLiteral("customer_name"), QStringLiteral("Sami")}}));
        const QString name = first.value(QStringLiteral("name")).toString();
        // A second device, stored after the first one.
        s.f.db().run(
            QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_name, "
                           "device_type, serial_number) VALUES ('d2', ?, 'Sony', 'PS5', "
                           "'Gaming Console', 'SN2')"),
            {name});
        // An estimated completion one day in the past makes the still pending first repair
        // overdue.
        s.take(useUpdateRepairOrder(
            s.services, name,
            QJsonObject{{QStringLiteral("estimated_completion"),
                         isoTimestamp(QDateTime::currentDateTimeUtc().addDays(-1))}}));

        QueryObserver* list = useRepairSummaries(s.services, &s.owner);
        QueryObserver* overdue = useOverdueRepairs(s.services, &s.owner);
        QTRY_VERIFY(list->isSuccess() && overdue->isSuccess());
        const QJsonArray rows = list->data<QJsonArray>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).toObject().value(QStringLiteral("name")),
                 second.value(QStringLiteral("name")));
        const QJsonObject lean = rows.at(1).toObject();
        QCOMPARE(lean.value(QStringLiteral("device")).toString(), QStringLiteral("iPhone 12"));
        QVERIFY(lean.value(QStringLiteral("serial_number")).isNull());
        // 90 = defects 40 + 20, products 15 + 5, priority charge 10.
        QCOMPARE(lean.value(QStringLiteral("grand_total")).toDouble(), 90.0);
        // Both defects are stored, but the summary carries only the first.
        QCOMPARE(lean.value(QStringLiteral("defects")).toArray().size(), 1);
        QCOMPARE(lean.value(QStringLiteral("defects"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("defect_title")),
                 QStringLiteral("Screen"));
        // Serialising all rows shows that the device password appears nowhere in the summaries.
        QVERIFY(!QJsonDocument(rows).toJson().contains("secret-4321"));
        QCOMPARE(overdue->data<QJsonArray>().size(), 1);

        // Once delivered, the repair leaves the overdue list when it is refetched, hence QTRY.
        s.take(useUpdateRepairStatus(s.services, name, QStringLiteral("Delivered")));
        QTRY_VERIFY(overdue->data<QJsonArray>().isEmpty());
        // readRepairOrder also finds the order by its tracking id.
        QCOMPARE(s.take(readRepairOrder(s.services,
                                        first.value(QStringLiteral("tracking_id")).toString()))
                     .value(QStringLiteral("name")),
                 name);
        // An unknown reference settles with an error.
        QVERIFY(settle(readRepairOrder(s.services, QStringLiteral("nothing"))).has_value());
    }

    void inputMappings() {
        const CreateRepairData data = toCreateRepairData(intakeOrder());
        QCOMPARE(data.customer_id, std::optional(QStringLiteral("c1")));
        QCOMPARE(data.advance_payment, std::optional(20.0));
        QCOMPARE(data.defects.at(0).defect_title, std::optional(QStringLiteral("Screen")));
        QCOMPARE(data.products.at(0).product_id, std::optional(QStringLiteral("p1")));
        // The line without an item code maps to no product.
        QCOMPARE(data.products.at(1).product_id, std::nullopt);
        QVERIFY(data.device_inspection.at(0).is_defective);
        QVERIFY(data.devices.isEmpty());
        QCOMPARE(data.technician_id, std::nullopt);

        QJsonObject bad = intakeOrder();
        // An amount given as words makes the mapping throw a DbError rather than read it as zero.
        bad.insert(QStringLiteral("advance_payment"), QStringLiteral("fifty"));
        try {
            toCreateRepairData(bad);
            QFAIL("text accepted as an amount");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("advance_payment must be a number"));
        }

        // grand_total and expected_completion are read as aliases. An empty email is kept as an
        // empty value, technician_id is ignored, and absent keys stay nullopt.
        const RepairChanges changes = toRepairChanges(
            QJsonObject{{QStringLiteral("grand_total"), 99},
                        {QStringLiteral("expected_completion"), QStringLiteral("2030-01-01")},
                        {QStringLiteral("email"), QString()},
                        {QStringLiteral("technician_id"), QStringLiteral("ignored")}});
        QCOMPARE(changes.total_amount, std::optional(99.0));
        QCOMPARE(changes.estimated_completion, std::optional(QStringLiteral("2030-01-01")));
        QCOMPARE(changes.email, std::optional(QString()));
        QCOMPARE(changes.technician_id, std::nullopt);
        QCOMPARE(changes.customer_name, std::nullopt);
        // When both spellings are given, total_amount wins: 10, not 20.
        const RepairChanges both = toRepairChanges(
            QJsonObject{{QStringLiteral("total_amount"), 10}, {QStringLiteral("grand_total"), 20}});
        QCOMPARE(both.total_amount, std::optional(10.0));
    }

    // Each estimate is judged against the fixed instant in overdueTest: the past rows fall before
    // it and the future row after it. A delivered or cancelled repair is never overdue. An empty
    // or unreadable estimate never is either.
    void overdueTest_data() {
        QTest::addColumn<QString>("estimated");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("past, in progress") << "2026-01-01T10:00:00.000Z"
                                           << "In Progress" << true;
        QTest::newRow("future") << "2026-01-03T10:00:00.000Z"
                                << "In Progress" << false;
        QTest::newRow("past, delivered") << "2026-01-01T10:00:00.000Z"
                                         << "Delivered" << false;
        // This timestamp has no milliseconds and is still read.
        QTest::newRow("past, cancelled") << "2026-01-01T10:00:00Z"
                                         << "Cancelled" << false;
        QTest::newRow("none") << ""
                              << "Pending Review" << false;
        QTest::newRow("unreadable") << "soon"
                                    << "Pending Review" << false;
    }
    void overdueTest() {
        QFETCH(QString, estimated);
        QFETCH(QString, status);
        const QJsonObject order{{QStringLiteral("estimated_completion"), estimated},
                                {QStringLiteral("status"), status}};
        // QTEST compares the result with the row's "overdue" column.
        QTEST(isOverdue(order, QDateTime(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC)), "overdue");
    }

    void repairOrderByIdOrTrackingId() {
        Screen s;
        const QJsonObject created = s.take(useCreateRepairOrder(s.services, intakeOrder()));
        const QString name = created.value(QStringLiteral("name")).toString();
        const QString tracking = created.value(QStringLiteral("tracking_id")).toString();

        // The same hook finds an order by its tracking id or by its name.
        QueryObserver* byTracking = useRepairOrder(s.services, &s.owner, tracking);
        QTRY_VERIFY(byTracking->isSuccess());
        QCOMPARE(byTracking->data<QJsonObject>().value(QStringLiteral("name")).toString(), name);
        QueryObserver* byId = useRepairOrder(s.services, &s.owner, name);
        QTRY_VERIFY(byId->isSuccess());
        QCOMPARE(byId->data<QJsonObject>().value(QStringLiteral("tracking_id")).toString(),
                 tracking);
        QueryObserver* missing = useRepairOrder(s.services, &s.owner, QStringLiteral("REP-0"));
        QTRY_VERIFY_WITH_TIMEOUT(missing->isError(), 10000); // after its one retry
        QCOMPARE(missing->error(), QStringLiteral("Repair not found"));
        // An empty reference yields no observer.
        QCOMPARE(useRepairOrder(s.services, &s.owner, QString()), nullptr);

        QueryObserver* lists = useRepairOrders(s.services, &s.owner);
        QTRY_VERIFY(lists->isSuccess());
        QCOMPARE(lists->data<QJsonArray>().size(), 1);
    }

    void stalenessAfterPaymentAndAfterCreation() {
        Screen s;
        const QJsonObject created = s.take(useCreateRepairOrder(s.services, intakeOrder()));
        const QString name = created.value(QStringLiteral("name")).toString();
        // One counter per shown key: the repair lists, the one repair, repair stats, today's sales
        // and the dashboard.
        int lists = 0, one = 0, stats = 0, sales = 0, dashboard = 0;
        const QList<QueryObserver*> shown{
            s.counting({QStringLiteral("repairs"), QStringLiteral("{}")}, &lists),
            s.counting({QStringLiteral("repair"), name}, &one),
            s.counting({QStringLiteral("repairStats")}, &stats),
            s.counting({QStringLiteral("sales"), QStringLiteral("today")}, &sales),
            s.counting({QStringLiteral("dashboardStats")}, &dashboard)};
        // Every counter reaches 1 before any write.
        for (QueryObserver* observer : shown) {
            QTRY_VERIFY(observer->isSuccess());
        }

        s.take(useProcessRepairPayment(
            s.services, name,
            QJsonObject{{QStringLiteral("payment_method"), QStringLiteral("cash")},
                        {QStringLiteral("amount"), 10}}));
        // The payment refetches the lists, the repair itself, the stats and the sales once each: 1
        // + 1 = 2.
        QTRY_COMPARE(lists, 2);
        QTRY_COMPARE(one, 2);
        QTRY_COMPARE(stats, 2);
        QTRY_COMPARE(sales, 2);

        // A creation refetches only the lists, so their count goes to 3 while the repair, stats
        // and sales stay at 2.
        s.take(useCreateRepairOrder(s.services, intakeOrder()));
        QTRY_COMPARE(lists, 3);
        QCOMPARE(one, 2);
        QCOMPARE(stats, 2);
        QCOMPARE(sales, 2);
        // The dashboard's figures count the payment and the new repair: each write reads them
        // again (see tst_useanalytics).
        QCOMPARE(dashboard, 3);
    }

    void writesShowNotices() {
        Screen s;
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // Creating posts the first notice.
        const QJsonObject created = s.take(useCreateRepairOrder(s.services, intakeOrder()));
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(1).toString(),
                 QStringLiteral("Repair order created successfully"));

        const QString name = created.value(QStringLiteral("name")).toString();
        // An unknown repair fails with an Error notice, the second one.
        const auto unknown = settle(
            useUpdateRepairStatus(s.services, QStringLiteral("nope"), QStringLiteral("Completed")));
        QCOMPARE(unknown, std::optional(QStringLiteral("Repair not found")));
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.at(1).at(0).value<NoticeKind>(), NoticeKind::Error);
        QCOMPARE(notices.at(1).at(1).toString(), QStringLiteral("Repair not found"));

        // A payment amount given as words is refused and posts a third notice.
        const auto notANumber = settle(useProcessRepairPayment(
            s.services, name,
            QJsonObject{{QStringLiteral("payment_method"), QStringLiteral("cash")},
                        {QStringLiteral("amount"), QStringLiteral("ten")}}));
        QCOMPARE(notANumber, std::optional(QStringLiteral("amount must be a number")));
        QTRY_COMPARE(notices.size(), 3);
        // The sales table still holds one row, the advance, so nothing was recorded for the
        // refused payment.
        QCOMPARE(s.f.scalar(QStringLiteral("SELECT count(*) FROM sales")).toInt(),
                 1); // the advance

        // The 20 advance plus this 50 covers the 70 total, and the returned order is Completed.
        const QJsonObject paid = s.take(useProcessRepairPayment(
            s.services, name,
            QJsonObject{{QStringLiteral("payment_method"), QStringLiteral("card")},
                        {QStringLiteral("amount"), 50}}));
        QCOMPARE(paid.value(QStringLiteral("status")).toString(), QStringLiteral("Completed"));
        QTRY_COMPARE(notices.size(), 4);
        QCOMPARE(notices.at(3).at(1).toString(), QStringLiteral("Paiement enregistré avec succès"));
    }

    void persistedCacheNeverHoldsDevicePasswords() {
        Screen s;
        // Persisting starts only after restore.
        s.cache.restore(); // from here on the cache is persisted
        const QJsonObject created = s.take(useCreateRepairOrder(s.services, intakeOrder()));
        // The checklist is at index 6, the priorities at 5 and the repair stats at 8.
        const QList<QueryObserver*> shown{
            useRepairOrders(s.services, &s.owner),
            useRepairOrder(s.services, &s.owner, created.value(QStringLiteral("name")).toString()),
            useOverdueRepairs(s.services, &s.owner),
            useMyRepairs(s.services, &s.owner),
            useRepairStatuses(s.services, &s.owner),
            useRepairPriorities(s.services, &s.owner),
            useInspectionChecklist(s.services, &s.owner, QStringLiteral("iPhone"),
                                   QStringLiteral("Laptop")),
            useDashboardStats(s.services, &s.owner),
            useRepairStats(s.services, &s.owner)};
        for (QueryObserver* observer : shown) {
            QTRY_VERIFY(observer->isSuccess());
        }
        // The cache is written out at once and read back from its settings key.
        s.cache.persistNow();
        const QString persisted =
            s.f.settings.value(QStringLiteral("kelvaro-query-cache")).value_or(QString());
        // Persisted data includes the status list, but the device password appears nowhere.
        QVERIFY(persisted.contains(QStringLiteral("Waiting for Parts"))); // the status list
        QVERIFY(!persisted.contains(QStringLiteral("secret-4321")));

        const QJsonObject checklist = shown.at(6)->data<QJsonObject>();
        QCOMPARE(checklist.value(QStringLiteral("template_name")).toString(),
                 QStringLiteral("Default (Laptop)"));
        // The Laptop default template has 24 items.
        QCOMPARE(checklist.value(QStringLiteral("items")).toArray().size(), 24);
        QCOMPARE(shown.at(8)->data<QJsonObject>().value(QStringLiteral("total")).toInt(), 1);
        // The fourth priority carries a charge of 50.
        QCOMPARE(shown.at(5)
                     ->data<QJsonArray>()
                     .at(3)
                     .toObject()
                     .value(QStringLiteral("charge"))
                     .toInt(),
                 50);
        // With only an empty text, the checklist hook returns no observer.
        QCOMPARE(useInspectionChecklist(s.services, &s.owner, QString()), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestUseRepairs)
#include "tst_userepairs.moc"
