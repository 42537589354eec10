/*
 * Tests the intake screen's repair creation through useCreateIntakeRepair, on a real database.
 * Each test fills the RepairStore through the same setters the screen uses, then calls create(),
 * which settles the returned future. It then reads the stored repair back through RepairRepository
 * and compares it with the ticket the hook returned. init gives each test a new fixture database,
 * query cache and store, and points m_services at all three, so no state passes from one test to
 * the next. cleanup releases the cache and the database, and the store is replaced only by the
 * next init.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairIntake.h"
#include "store/InspectionChecklists.h"
#include "store/Notices.h"
#include "store/RepairStore.h"

#include <QSignalSpy>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::hooks;

namespace {

// The store keeps "name" as the model's identifier and shows "device_name" on the ticket: DEV-1 is
// stored, while the ticket reads "apple iPhone 13".
QJsonObject model(const QString& name, const QString& deviceName) {
    return {{"name", name}, {"device_name", deviceName}, {"device_type", "Smartphone"}};
}

// The name serves as both identifier and title, and the price is the selling price that the repair
// total sums.
QJsonObject defect(const char* name, double price) {
    return {{"name", name}, {"defect_title", name}, {"selling_price", price}};
}

// The canonical part's name and the quality together make the marketplace order's item name, here
// "Écran iPhone 13 (OEM)".
QJsonObject offer(const char* id, double price) {
    return {{"id", id},
            {"price", price},
            {"quality", "OEM"},
            {"canonicalPart", QJsonObject{{"name", "Écran iPhone 13"}}}};
}

} // namespace

class TestRepairIntake : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RepositoryFixture> m_db;
    // m_services holds raw pointers into these three fields and into m_db, so init must build the
    // fields before it wires the services.
    std::unique_ptr<QueryCache> m_cache;
    std::unique_ptr<RepairStore> m_store;
    Services m_services;

    // A complete entry on the current device: type, brand, model, serial, checklist.
    void fillDevice(const QString& type, const QString& brand, const QJsonObject& device,
                    const QString& serial = {}) {
        m_store->setDeviceType(type);
        m_store->setSelectedBrand(brand);
        m_store->setSelectedDevice(device);
        m_store->setSerialNumber(serial);
        // The checklist is the default one for the given type: 20 items for a Smartphone and 24
        // for a Laptop, which the item counts below rely on.
        m_store->setInspectionItems(getDefaultInspectionChecklist(type));
    }

    // The name carries markup to show that the customer name is stored exactly as typed.
    void newCustomer() {
        m_store->setIsNewCustomer(true);
        m_store->setCustomerName(QStringLiteral("<b>Ali</b>"));
        m_store->setCustomerPhone(QStringLiteral("+216 20 111 222"));
    }

    // Fresh repositories read straight from the database, so nothing cached in the hook layer can
    // hide what was written. A missing id gives an empty Repair, which makes the comparisons that
    // follow fail rather than crash.
    Repair stored(const QString& id) {
        LoyaltyRepository loyalty(m_db->database);
        return RepairRepository(m_db->database, loyalty).findById(id).value_or(Repair{});
    }

    // settle waits for the future and returns a message only on failure, so exactly one side of
    // the pair is set.
    std::pair<std::optional<RepairTicketData>, QString> create() {
        QFuture<RepairTicketData> future = useCreateIntakeRepair(m_services);
        if (const auto failure = test::settle(future)) {
            return {std::nullopt, *failure};
        }
        return {future.result(), QString()};
    }

    // The table name is joined into the SQL text, so it is only ever given literal table names.
    qint64 count(const char* table) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toLongLong();
    }

private slots:
    // Test mode keeps QStandardPaths away from the user's real directories for the whole run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_db = std::make_unique<test::RepositoryFixture>();
        m_cache = std::make_unique<QueryCache>();
        m_store = std::make_unique<RepairStore>();
        // The services are reset before wiring so that no member set by an earlier test survives.
        m_services = {};
        m_services.database = &m_db->database;
        m_services.queryCache = m_cache.get();
        m_services.repairStore = m_store.get();
    }

    void cleanup() {
        m_cache.reset();
        m_db.reset();
    }

    // Expected total: the Screen defect is repriced from 120 to 110, the product adds 2 × 10 = 20
    // and the High priority adds 10, which gives 140.
    void oneDeviceIsStoredWithItsChecksServicesAndProducts() {
        m_db->addCustomer(QStringLiteral("c1"), 40);
        m_store->setCustomer(
            {{"name", "c1"}, {"customer_name", "Customer c1"}, {"mobile_no", "22 333 444"}});
        fillDevice(QStringLiteral("Smartphone"), QStringLiteral("apple"),
                   model(QStringLiteral("DEV-1"), QStringLiteral("iPhone 13")), "IMEI-1");
        m_store->setDevicePassword(QStringLiteral("1234"));
        // Only the first checklist item is failed. The rest stay "Not Tested", and only the failed
        // one reaches the ticket's inspection list.
        m_store->updateInspectionItem(0, [](InspectionItem& i) {
            i.status = QStringLiteral("Fail");
            i.is_defective = true;
        });
        m_store->addDefect(defect("Screen", 120));
        m_store->updateDefectPrice(0, 110);
        m_store->addProduct({{"name", "p-1"}, {"item_name", "Glass"}, {"standard_rate", 10}});
        // The same product id added twice merges into one line with quantity 2 instead of a second
        // line.
        m_store->addProduct({{"name", "p-1"}, {"item_name", "Glass"}, {"standard_rate", 10}});
        m_store->setSelectedPriority(QStringLiteral("High"), 10);
        m_store->setAdditionalNotes(QStringLiteral("Cracked"));

        const auto [ticket, failure] = create();
        QVERIFY2(ticket, qPrintable(failure));
        const Repair repair = stored(ticket->name);
        QCOMPARE(repair.status, QStringLiteral("Pending Review"));
        QCOMPARE(repair.customer_id.value_or(QString()), QStringLiteral("c1"));
        QCOMPARE(repair.customer_name, QStringLiteral("Customer c1"));
        QCOMPARE(repair.total_amount, 140.0); // 110 + 2 x 10 + 10
        QCOMPARE(repair.additional_notes.value_or(QString()), QStringLiteral("Cracked"));
        QCOMPARE(repair.devices.size(), 1);
        QCOMPARE(repair.devices[0].brand, QStringLiteral("apple"));
        QCOMPARE(repair.devices[0].device_name.value_or(QString()), QStringLiteral("DEV-1"));
        QCOMPARE(repair.devices[0].serial_number.value_or(QString()), QStringLiteral("IMEI-1"));
        QCOMPARE(repair.devices[0].device_password.value_or(QString()), QStringLiteral("1234"));
        QCOMPARE(repair.inspection_items.size(), 20);
        QCOMPARE(repair.inspection_items[0].status, QStringLiteral("Fail"));
        QCOMPARE(repair.inspection_items[1].status, QStringLiteral("Not Tested"));
        QCOMPARE(repair.defects.size(), 1);
        QCOMPARE(repair.defects[0].selling_price, 110.0);
        QCOMPARE(repair.products.size(), 1);
        QCOMPARE(repair.products[0].quantity, 2);
        QCOMPARE(repair.products[0].product_id.value_or(QString()), QStringLiteral("p-1"));

        QCOMPARE(ticket->tracking_id, repair.tracking_id);
        QCOMPARE(ticket->device, QStringLiteral("apple iPhone 13"));
        QCOMPARE(ticket->devices.size(), 1);
        QCOMPARE(ticket->devices[0].inspection.size(), 1); // only the checked item
        QCOMPARE(ticket->loyalty_points, 40);              // loyalty off: the stored points
        QCOMPARE(ticket->total, 140.0);
        QVERIFY(!m_store->state().devices[0].defects.isEmpty()); // nothing reset yet
    }

    // Expected total: 100 (Screen) + 15 (Diagnosis on the incomplete device) + 80 (Keyboard) =
    // 195.
    void furtherDevicesAreDescribedInTheNotes() {
        newCustomer();
        fillDevice(QStringLiteral("Smartphone"), QStringLiteral("apple"),
                   model(QStringLiteral("DEV-1"), QStringLiteral("iPhone 13")));
        m_store->addDefect(defect("Screen", 100));
        // The new device gets no type, brand or model, so it is not stored as a device, yet the
        // Diagnosis defect added next is still billed.
        m_store->addDevice(); // left incomplete: its service still counts
        m_store->addDefect(defect("Diagnosis", 15));
        m_store->addDevice();
        // An offline-style model id is stored by its display name, so device_name becomes "XPS
        // 13".
        fillDevice(QStringLiteral("Laptop"), QStringLiteral("Dell"),
                   model(QStringLiteral("offline_1767225600000_ab12"), QStringLiteral("XPS 13")),
                   QStringLiteral("SN-9"));
        m_store->addDefect(defect("Keyboard", 80));

        const auto [ticket, failure] = create();
        QVERIFY2(ticket, qPrintable(failure));
        const Repair repair = stored(ticket->name);
        // Every complete device is a device of the repair, and each checklist item belongs to
        // the device it was checked on, in the checklist's order.
        QCOMPARE(repair.devices.size(), 2);
        QCOMPARE(repair.devices[1].brand, QStringLiteral("Dell"));
        QCOMPARE(repair.devices[1].device_name.value_or(QString()), QStringLiteral("XPS 13"));
        QCOMPARE(repair.devices[1].serial_number.value_or(QString()), QStringLiteral("SN-9"));
        // The notes count only complete devices, so the Dell is "Device 2" even though it was the
        // third device added.
        QCOMPARE(repair.additional_notes.value_or(QString()),
                 QStringLiteral("--- Additional Devices ---\nDevice 2: Dell XPS 13 (Laptop) - "
                                "S/N: SN-9"));
        // 20 Smartphone items followed by 24 Laptop items.
        QCOMPARE(repair.inspection_items.size(), 20 + 24);
        const QList<InspectionItem> phone =
            getDefaultInspectionChecklist(QStringLiteral("Smartphone"));
        const QList<InspectionItem> laptop =
            getDefaultInspectionChecklist(QStringLiteral("Laptop"));
        // The first phone.size() rows must belong to device 0 in the phone checklist's order, and
        // the rest to device 1 in the laptop's order.
        for (qsizetype i = 0; i < repair.inspection_items.size(); ++i) {
            const bool first = i < phone.size();
            QCOMPARE(repair.inspection_items[i].repair_device_id,
                     std::optional<QString>(repair.devices[first ? 0 : 1].id));
            QCOMPARE(repair.inspection_items[i].item_name,
                     first ? phone[i].item_name : laptop[i - phone.size()].item_name);
        }
        QCOMPARE(repair.defects.size(), 3);
        QCOMPARE(repair.total_amount, 195.0);
        QCOMPARE(repair.customer_name, QStringLiteral("<b>Ali</b>"));
        QCOMPARE(ticket->device, QStringLiteral("apple iPhone 13, Dell XPS 13"));
        QCOMPARE(ticket->devices[1].device_name, QStringLiteral("XPS 13"));
        QCOMPARE(ticket->loyalty_points, 0); // a new customer
    }

    // The model id has the offline form, so the device is stored under the model's display name
    // instead of that id.
    void offlineModelIsStoredByItsName() {
        newCustomer();
        fillDevice(
            QStringLiteral("Smartphone"), QStringLiteral("Xiaomi"),
            model(QStringLiteral("offline_1767225600000_ab12"), QStringLiteral("Redmi Note 13")));
        const auto [ticket, failure] = create();
        QVERIFY2(ticket, qPrintable(failure));
        QCOMPARE(stored(ticket->name).devices[0].device_name.value_or(QString()),
                 QStringLiteral("Redmi Note 13"));
    }

    // The marketplace part becomes an order rather than a repair product, so the status is
    // "Waiting for Parts". The stored total of 50 leaves out the 80 part, while the ticket shows
    // 50 + 80 = 130. The advance of 200 is kept whole even though it exceeds both totals.
    void marketplacePartsAreOrdersAndAdvanceMayExceedTheTotal() {
        newCustomer();
        fillDevice(QStringLiteral("Smartphone"), QStringLiteral("apple"),
                   model(QStringLiteral("DEV-1"), QStringLiteral("iPhone 13")));
        m_store->addDefect(defect("Screen", 50));
        m_store->addProduct(marketplaceItem(offer("offer-7", 80)));
        m_store->setAdvancePayment(200);
        m_store->setPaymentMethod(QStringLiteral("card"));

        const auto [ticket, failure] = create();
        QVERIFY2(ticket, qPrintable(failure));
        const Repair repair = stored(ticket->name);
        QCOMPARE(repair.status, QStringLiteral("Waiting for Parts"));
        QCOMPARE(repair.products.size(), 0);
        QCOMPARE(repair.marketplace_orders.size(), 1);
        QCOMPARE(repair.marketplace_orders[0].item_id, QStringLiteral("offer-7"));
        QCOMPARE(repair.marketplace_orders[0].item_name, QStringLiteral("Écran iPhone 13 (OEM)"));
        QCOMPARE(repair.marketplace_orders[0].supplier_price, 80.0);
        QCOMPARE(repair.total_amount, 50.0);
        QCOMPARE(repair.paid_amount, 200.0);
        QCOMPARE(ticket->total, 130.0);
        QCOMPARE(ticket->totalWithoutPendingParts(), 50.0);
        QVERIFY(ticket->hasPendingParts());
        // The advance is recorded as a sale row that carries the chosen payment method.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT payment_method FROM sales")).toString(),
                 QStringLiteral("card"));
    }

    // Each row's message is matched as a case-insensitive substring of the failure text.
    void refusedInputCreatesNothing_data() {
        QTest::addColumn<double>("advance");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative advance") << -5.0 << 10.0 << true << "advance";
        QTest::newRow("advance not a number") << qQNaN() << 10.0 << true << "advance";
        QTest::newRow("negative price") << 0.0 << -1.0 << true << "negative";
        // Without fillDevice the current device has no type, brand or model, so no device is
        // complete.
        QTest::newRow("no complete device")
            << 0.0 << 10.0 << false << "Please select at least one device";
    }
    // Every refusal must post exactly one Error notice and leave both the repairs and sales tables
    // empty.
    void refusedInputCreatesNothing() {
        QFETCH(double, advance);
        QFETCH(double, price);
        QFETCH(bool, withDevice);
        QFETCH(QString, message);
        m_store->setCustomer({{"name", "c1"}, {"customer_name", "Customer c1"}});
        if (withDevice) {
            fillDevice(QStringLiteral("Tablet"), QStringLiteral("apple"),
                       model(QStringLiteral("DEV-2"), QStringLiteral("iPad")));
        }
        m_store->addDefect(defect("Screen", 10));
        // The row's price replaces the defect's price of 10, so a price of -1 makes it negative.
        m_store->updateDefectPrice(0, price);
        m_store->setAdvancePayment(advance);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        const auto [ticket, failure] = create();
        QVERIFY(!ticket);
        QVERIFY2(failure.contains(message, Qt::CaseInsensitive), qPrintable(failure));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).value<NoticeKind>(), NoticeKind::Error);
        QCOMPARE(count("repairs"), 0);
        QCOMPARE(count("sales"), 0);
    }

    // A repair that fails after its new customer was created: the next attempt uses that
    // customer rather than making a second one, until the typed customer changes. Once the
    // repair is created, pressing Create again shows it again and makes no second repair.
    void retryReusesTheCustomerItCreated() {
        newCustomer();
        fillDevice(QStringLiteral("Smartphone"), QStringLiteral("apple"),
                   model(QStringLiteral("DEV-1"), QStringLiteral("iPhone 13")));
        // With the repairs table gone, the customer insert succeeds and the repair insert fails,
        // which creates the half-finished state under test.
        m_db->db().run(QStringLiteral("ALTER TABLE repairs RENAME TO repairs_away"));
        QVERIFY(!create().first);
        QCOMPARE(count("customers"), 1);
        QVERIFY(!create().first);
        QCOMPARE(count("customers"), 1);
        // A different phone makes the typed customer differ from the one created earlier, so the
        // next attempt creates a second customer.
        m_store->setCustomerPhone(QStringLiteral("+216 98 000 000")); // another customer now
        QVERIFY(!create().first);
        QCOMPARE(count("customers"), 2);
        m_db->db().run(QStringLiteral("ALTER TABLE repairs_away RENAME TO repairs"));

        const auto [ticket, failure] = create();
        QVERIFY2(ticket, qPrintable(failure));
        QCOMPARE(count("customers"), 2);
        const QString customer = stored(ticket->name).customer_id.value_or(QString());
        // The repair is linked to the customer id that the store remembered from the failed
        // attempts.
        QCOMPARE(customer, m_store->state().createdCustomerId.value_or(QString()));

        const auto [again, error] = create();
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->tracking_id, ticket->tracking_id);
        QCOMPARE(count("repairs"), 1);
    }
};

QTEST_GUILESS_MAIN(TestRepairIntake)
#include "tst_repairintake.moc"
