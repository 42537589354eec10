/*
 * Drives RepairStore, the in-memory state of a new repair order, through scripted steps and checks
 * the outcome as one summary line built by describe. Each operations row pairs a Steps lambda with
 * the expected line, so a case reads as "these calls lead to this state"; the start row is the
 * default state. Separate tests cover when a customer id made by a failed attempt is kept, that
 * unchanged setters emit no changed signal, how offline device models are named, and the pattern
 * of generated device ids.
 */
#include "store/RepairStore.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace kelvaro;

using Steps = std::function<void(RepairStore&)>;
// Registers the std::function alias as a metatype so QTest data columns can hold it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(Steps)

namespace {

// Customer record where "name" holds the id and "customer_name" the shown name, which describe
// prints after "c:".
QJsonObject customer(const char* id, const char* name) {
    return {{"name", id}, {"customer_name", name}, {"mobile_no", "20 111 222"}};
}

// Device model record where "name" is the id and "device_name" the readable model name that
// deviceModelName returns.
QJsonObject model(const char* name, const char* deviceName) {
    return {{"name", name}, {"device_name", deviceName}, {"device_type", "Smartphone"}};
}

// The defect name doubles as its title; selling_price becomes the service price shown after the
// colon in describe.
QJsonObject defect(const char* name, double price) {
    return {{"name", name}, {"defect_title", name}, {"selling_price", price}};
}

// The rate is a QJsonValue so a row can pass a non-number; the P2 row shows that such a rate
// counts as 0.
QJsonObject item(const char* name, const QJsonValue& rate) {
    return {{"name", name}, {"item_name", name}, {"standard_rate", rate}};
}

// Marketplace offer keyed by "id"; after marketplaceItem it is a product line flagged as
// marketplace, which describe marks with "m".
QJsonObject offer(const char* id, double price) {
    return {{"id", id},
            {"price", price},
            {"quality", "OEM"},
            {"canonicalPart", QJsonObject{{"name", "Écran iPhone 13"}}}};
}

// The fields the operations touch, in one line: customer, mode, each device entry
// (type/brand/model[services]{inspection statuses}), the current entry, product lines,
// priority and the three totals.
QString describe(const RepairStore& store) {
    // Devices are joined by ';', services are "defect:price" joined by ','. Checks appear in
    // braces only when the entry has inspection items, with "!" after a defective one. For
    // example, a Tablet with a Screen service at 120 and one blank check reads
    // "Tablet//[Screen:120]{}".
    const NewRepairState& s = store.state();
    QStringList devices;
    for (const DeviceEntry& e : s.devices) {
        QStringList services;
        for (const ServiceLine& line : e.defects) {
            services.append(line.defect + QLatin1Char(':') + QString::number(line.selling_price));
        }
        QStringList checks;
        for (const InspectionItem& i : e.inspectionItems) {
            checks.append(i.status + (i.is_defective ? QStringLiteral("!") : QString()));
        }
        devices.append(e.deviceType + QLatin1Char('/') + e.brand + QLatin1Char('/') +
                       (e.device ? deviceModelName(*e.device) : QString()) + QLatin1Char('[') +
                       services.join(QLatin1Char(',')) + QLatin1Char(']') +
                       (checks.isEmpty()
                            ? QString()
                            : QLatin1Char('{') + checks.join(QLatin1Char(',')) + QLatin1Char('}')));
    }
    QStringList products;
    for (const ProductLine& p : s.selectedProducts) {
        products.append(QStringLiteral("%1*%2@%3=%4%5")
                            .arg(p.item_code)
                            .arg(p.quantity)
                            .arg(p.rate)
                            .arg(p.amount)
                            .arg(p.is_marketplace ? QStringLiteral("m") : QString()));
    }
    // The totals are subtotal, products total and overall total. With Screen at 100 and an Urgent
    // charge of 25 they read tot:100/0/125, so the priority charge appears only in the overall
    // total.
    return QStringLiteral("c:%1|new:%2|d:%3|cur:%4|p:%5|prio:%6+%7|tot:%8/%9/%10")
        .arg(s.customer ? s.customer->value(QStringLiteral("customer_name")).toString()
                        : QStringLiteral("-"))
        .arg(int(s.isNewCustomer))
        .arg(devices.join(QLatin1Char(';')))
        .arg(s.currentDeviceIndex)
        .arg(products.join(QLatin1Char(',')))
        .arg(s.selectedPriority)
        .arg(s.priorityCharge)
        .arg(store.getSubtotal())
        .arg(store.getProductsTotal())
        .arg(store.getTotalAmount());
}

// The items differ only by name and keep the default status, so describe shows them as empty
// entries between commas.
QList<InspectionItem> checklist(int size) {
    QList<InspectionItem> items;
    for (int i = 0; i < size; ++i) {
        InspectionItem check;
        check.item_name = QStringLiteral("Item %1").arg(i);
        items.append(check);
    }
    return items;
}

} // namespace

class TestRepairStore : public QObject {
    Q_OBJECT
private slots:
    void operations_data() {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("expected");
        // Default state: no customer, existing-customer mode, one empty device entry at index 0,
        // no products, Normal priority with charge 0, and every total 0.
        const QString start = QStringLiteral("c:-|new:0|d://[]|cur:0|p:|prio:Normal+0|tot:0/0/0");
        QTest::newRow("start") << Steps([](RepairStore&) {}) << start;
        QTest::newRow("existing mode button clears the chosen customer")
            << Steps([](RepairStore& s) {
                   s.setCustomer(customer("c1", "Ali"));
                   // Choosing a mode, even the one already active, drops the chosen customer, so
                   // the line equals start.
                   s.setIsNewCustomer(false);
               })
            << start;
        QTest::newRow("new mode button clears the chosen customer") << Steps([](RepairStore& s) {
            s.setCustomer(customer("c1", "Ali"));
            s.setIsNewCustomer(true);
        }) << "c:-|new:1|d://[]|cur:0|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("choosing a customer leaves new mode") << Steps([](RepairStore& s) {
            s.setIsNewCustomer(true);
            // Picking a customer switches new mode back off.
            s.setCustomer(customer("c1", "Ali"));
        }) << "c:Ali|new:0|d://[]|cur:0|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("type change clears brand and model, keeps checks and services")
            << Steps([](RepairStore& s) {
                   s.setDeviceType(QStringLiteral("Smartphone"));
                   s.setSelectedBrand(QStringLiteral("apple"));
                   s.setSelectedDevice(model("DEV-1", "iPhone 13"));
                   s.setInspectionItems(checklist(1));
                   s.addDefect(defect("Screen", 120));
                   // The "{}" is the one kept check with its empty status. Brand and model are
                   // gone, but the Screen service and its 120 in the totals remain.
                   s.setDeviceType(QStringLiteral("Tablet"));
               })
            << "c:-|new:0|d:Tablet//[Screen:120]{}|cur:0|p:|prio:Normal+0|tot:120/0/120";
        QTest::newRow("brand change clears the model") << Steps([](RepairStore& s) {
            s.setDeviceType(QStringLiteral("Smartphone"));
            s.setSelectedBrand(QStringLiteral("apple"));
            s.setSelectedDevice(model("DEV-1", "iPhone 13"));
            // Only the model is cleared; the type stays and the new brand is kept.
            s.setSelectedBrand(QStringLiteral("samsung"));
        }) << "c:-|new:0|d:Smartphone/samsung/[]|cur:0|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("added device becomes current") << Steps([](RepairStore& s) {
            s.setDeviceType(QStringLiteral("Laptop"));
            s.addDevice();
            // addDevice makes the new entry current, so the type set afterwards lands on the
            // second entry.
            s.setDeviceType(QStringLiteral("Tablet"));
        }) << "c:-|new:0|d:Laptop//[];Tablet//[]|cur:1|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("removing the current last entry makes the new last current")
            << Steps([](RepairStore& s) {
                   s.setDeviceType(QStringLiteral("Laptop"));
                   s.addDevice();
                   s.addDevice();
                   // With three entries the current index is 2; removing that entry leaves two and
                   // makes index 1 current.
                   s.removeDevice(s.getCurrentDevice().id);
               })
            << "c:-|new:0|d:Laptop//[];//[]|cur:1|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("removing the only entry leaves an empty one") << Steps([](RepairStore& s) {
            s.setDeviceType(QStringLiteral("Laptop"));
            // Removing the single entry replaces it with a fresh empty one, so the line equals
            // start.
            s.removeDevice(s.getCurrentDevice().id);
        }) << start;
        QTest::newRow("updateDeviceEntry changes that entry only") << Steps([](RepairStore& s) {
            const QString first = s.getCurrentDevice().id;
            s.addDevice();
            // Edits the first entry by its id while the second stays current (cur:1).
            s.updateDeviceEntry(first, [](DeviceEntry& e) { e.brand = "apple"; });
        }) << "c:-|new:0|d:/apple/[];//[]|cur:1|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("inspection item merges its changes") << Steps([](RepairStore& s) {
            s.setInspectionItems(checklist(3));
            s.updateInspectionItem(1, [](InspectionItem& i) {
                i.status = "Fail";
                i.is_defective = true;
            });
            // Index 7 is outside the three items and changes nothing; item 1 shows "Fail!" for
            // failed and defective.
            s.updateInspectionItem(7, [](InspectionItem& i) { i.status = "Pass"; });
        }) << "c:-|new:0|d://[]{,Fail!,}|cur:0|p:|prio:Normal+0|tot:0/0/0";
        QTest::newRow("services of every entry count, complete or not")
            << Steps([](RepairStore& s) {
                   s.addDefect(defect("Battery", 60));
                   s.addDevice();
                   s.addDefect(defect("Screen", 120));
                   s.addDefect(defect("Port", 30));
                   // The price and removal indexes refer to the current entry's services: Screen
                   // becomes 100 and Port goes. Battery on the first entry still counts, so 60 +
                   // 100 = 160.
                   s.updateDefectPrice(0, 100);
                   s.removeDefect(1);
               })
            << "c:-|new:0|d://[Battery:60];//[Screen:100]|cur:1|p:|prio:Normal+0|tot:160/0/160";
        QTest::newRow("same catalogue item twice is one line of two") << Steps([](RepairStore& s) {
            // The same item code raises the quantity instead of adding a line: 2 * 15.5 = 31.
            QCOMPARE(s.addProduct(item("P1", 15.5)), RepairStore::AddResult::Added);
            QCOMPARE(s.addProduct(item("P1", 15.5)), RepairStore::AddResult::Incremented);
            s.addProduct(item("P2", QStringLiteral("not a price")));
        }) << "c:-|new:0|d://[]|cur:0|p:P1*2@15.5=31,P2*1@0=0|prio:Normal+0|tot:0/31/31";
        QTest::newRow("quantity set, and 0 removes the line") << Steps([](RepairStore& s) {
            s.addProduct(item("P1", 10));
            s.addProduct(item("P2", 4));
            s.updateProductQuantity(1, 3);
            // Quantity 0 removes P1, leaving P2 at 3 * 4 = 12.
            s.updateProductQuantity(0, 0);
        }) << "c:-|new:0|d://[]|cur:0|p:P2*3@4=12|prio:Normal+0|tot:0/12/12";
        QTest::newRow("the same marketplace offer twice stays one unit")
            << Steps([](RepairStore& s) {
                   QCOMPARE(s.addProduct(marketplaceItem(offer("o-9", 80))),
                            RepairStore::AddResult::Added);
                   // A second add of the same offer is refused, so its quantity stays 1.
                   QCOMPARE(s.addProduct(marketplaceItem(offer("o-9", 80))),
                            RepairStore::AddResult::AlreadyListed);
               })
            << "c:-|new:0|d://[]|cur:0|p:o-9*1@80=80m|prio:Normal+0|tot:0/80/80";
        QTest::newRow("priority charge joins the total; absent charge is 0")
            << Steps([](RepairStore& s) {
                   s.addDefect(defect("Screen", 100));
                   s.setSelectedPriority(QStringLiteral("Urgent"), 25);
               })
            << "c:-|new:0|d://[Screen:100]|cur:0|p:|prio:Urgent+25|tot:100/0/125";
        QTest::newRow("priority without a charge") << Steps([](RepairStore& s) {
            s.setSelectedPriority(QStringLiteral("Urgent"), 25);
            // Calling without a charge sets it to 0, replacing the earlier 25.
            s.setSelectedPriority(QStringLiteral("High"));
        }) << "c:-|new:0|d://[]|cur:0|p:|prio:High+0|tot:0/0/0";
        QTest::newRow("reset gives the start values") << Steps([](RepairStore& s) {
            s.setCustomer(customer("c1", "Ali"));
            s.addDevice();
            s.addDefect(defect("Screen", 100));
            s.addProduct(item("P1", 10));
            s.setSelectedPriority(QStringLiteral("Express"), 50);
            s.setAdvancePayment(20);
            // After every part of the state has been touched, reset must give back exactly the
            // start line.
            s.reset();
        }) << start;
    }
    void operations() {
        QFETCH(Steps, steps);
        QFETCH(QString, expected);
        RepairStore store;
        // Each row's steps run on a fresh store.
        steps(store);
        QCOMPARE(describe(store), expected);
    }

    // A customer made by a failed attempt is reused until the typed customer changes.
    void createdCustomerIsForgottenWhenTheTypedCustomerChanges_data() {
        QTest::addColumn<Steps>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same name typed again")
            << Steps([](RepairStore& s) { s.setCustomerName(QStringLiteral("Ali")); }) << true;
        QTest::newRow("notes typed")
            << Steps([](RepairStore& s) { s.setAdditionalNotes(QStringLiteral("x")); }) << true;
        QTest::newRow("name changed")
            << Steps([](RepairStore& s) { s.setCustomerName(QStringLiteral("Alia")); }) << false;
        QTest::newRow("phone changed")
            << Steps([](RepairStore& s) { s.setCustomerPhone(QStringLiteral("1")); }) << false;
        QTest::newRow("e-mail changed")
            << Steps([](RepairStore& s) { s.setCustomerEmail(QStringLiteral("a@b.tn")); }) << false;
        QTest::newRow("reset") << Steps([](RepairStore& s) { s.reset(); }) << false;
    }
    void createdCustomerIsForgottenWhenTheTypedCustomerChanges() {
        QFETCH(Steps, change);
        QFETCH(bool, kept);
        RepairStore store;
        // Set up as after a failed save: new-customer mode, a typed name, and the id of the
        // customer that attempt created.
        store.setIsNewCustomer(true);
        store.setCustomerName(QStringLiteral("Ali"));
        store.setCreatedCustomerId(QStringLiteral("cust-1"));
        change(store);
        // The id is kept only when the same name is retyped or notes change; a changed name, phone
        // or e-mail, or a reset, drops it.
        QCOMPARE(store.state().createdCustomerId.has_value(), kept);
    }

    void unchangedValueSignalsNothing() {
        RepairStore store;
        QSignalSpy changed(&store, &RepairStore::changed);
        store.setPaymentMethod(QStringLiteral("cash"));
        // "cash" must already be the current payment method and index 5 names no entry, so neither
        // call changes state or emits.
        store.setCurrentDevice(5);
        QCOMPARE(changed.size(), 0);
        store.setPaymentMethod(QStringLiteral("card"));
        QCOMPARE(changed.size(), 1);
    }

    void offlineModelsAreNeverShownByTheirQueueId() {
        // For an offline record both the shown name and the value use device_name, while a remote
        // model's value is its "name" id.
        const QJsonObject offline{{"name", "offline_1767225600000_k3x9"},
                                  {"device_name", "Redmi Note 13"}};
        QCOMPARE(deviceModelName(offline), QStringLiteral("Redmi Note 13"));
        QCOMPARE(deviceModelValue(offline), QStringLiteral("Redmi Note 13"));
        const QJsonObject remote{{"name", "DEV-0001"}, {"device_name", "iPhone 15"}};
        QCOMPARE(deviceModelName(remote), QStringLiteral("iPhone 15"));
        QCOMPARE(deviceModelValue(remote), QStringLiteral("DEV-0001"));
        // An offline record without device_name gives an empty name rather than falling back to
        // its queue id.
        QCOMPARE(deviceModelName(QJsonObject{{"name", "offline_1_a"}}), QString());
    }

    void deviceIdsFollowTheirPattern() {
        const QString id = RepairStore::newDeviceId();
        // The expected form is "device_", 13 digits, "_", then 1 to 9 lowercase letters or digits;
        // the id is printed if the match fails.
        QVERIFY2(QRegularExpression(QStringLiteral("^device_\\d{13}_[0-9a-z]{1,9}$"))
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
    }
};

QTEST_GUILESS_MAIN(TestRepairStore)
#include "tst_repairstore.moc"
