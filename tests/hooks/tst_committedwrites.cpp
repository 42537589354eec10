/*
 * Tests that a write is reported done once it is committed even when saving it to disk fails, and
 * that the unsaved write is neither lost nor stored twice. fulldisk::install and setDiskFull make
 * the disk act full for the SQLite file kind given by an open flag, and 0 turns this off. With the
 * main journal failing, a counter sale, a repair payment or an intake repair runs through the
 * hooks, and SaveStatus and SaveBanner must report the full disk. Clearing the fault and calling
 * retry stores the write, and a second Counter on the same folder counts it exactly once. Two
 * shorter tests pin whenSaved and the save retry back-off.
 */
#include "../db/FullDisk.h"
#include "../repositories/RepositoryFixture.h"

#include "components/SaveBanner.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/SaveStatus.h"
#include "hooks/Services.h"
#include "hooks/useRepairIntake.h"
#include "hooks/useRepairs.h"
#include "hooks/useSales.h"
#include "store/InspectionChecklists.h"
#include "store/LocalAuthStore.h"
#include "store/RepairStore.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kelvaro;
using namespace kelvaro::hooks;
using namespace kelvaro::test;

namespace {

// Matches the warning logged for a failed save, so the test can declare it as expected.
const QRegularExpression saveFailed(QStringLiteral("^Save failed: "));

// One run of the program's data side on a folder: database, cache, intake state, a signed-in
// cashier, and the window's save banner.
struct Counter {
    explicit Counter(const QString& folder)
        : f(folder)
        , auth(f.settings) {
        // The folder's database must open before anything else; qFatal ends the whole run
        // otherwise.
        if (!f.open()) {
            qFatal("database did not open");
        }
        // INSERT OR IGNORE because a second Counter on the same folder finds the user already
        // stored, which the restart check relies on.
        f.db().run(QStringLiteral(
            "INSERT OR IGNORE INTO users (id, email, password_hash, full_name, role, "
            "is_active, created_at) VALUES ('u1', 'sana@shop.tn', 'x', "
            "'Sana', 'technicien', 1, '2026-01-01T00:00:00Z')"));
        LocalUser user;
        user.id = QStringLiteral("u1");
        user.email = QStringLiteral("sana@shop.tn");
        user.fullName = QStringLiteral("Sana");
        // Signs in user u1, so the hooks record writes under that id, which the stored-count
        // queries filter on.
        auth.setLocalUser(user, QStringLiteral("session"));
        // Services holds only pointers to members of this Counter, so it is usable only while the
        // Counter lives; it is declared last and so destroyed first.
        services.settings = &f.settings;
        services.database = &f.database;
        services.queryCache = &cache;
        services.repairStore = &store;
        services.localAuth = &auth;
    }

    template <typename T>
    T take(QFuture<T> future) {
        if (const auto failure = settle(future)) {
            qFatal("write failed: %s", qPrintable(*failure));
        }
        if constexpr (!std::is_void_v<T>) {
            return future.result();
        }
    }

    RepositoryFixture f;
    LocalAuthStore auth;
    QueryCache cache;
    RepairStore store;
    Services services;
};

// Fills the intake form for a new customer with one smartphone, its default inspection checklist,
// one priced defect and an advance payment.
void fillIntake(RepairStore& store) {
    store.setIsNewCustomer(true);
    store.setCustomerName(QStringLiteral("Ali"));
    store.setCustomerPhone(QStringLiteral("20 111 222"));
    store.setDeviceType(QStringLiteral("Smartphone"));
    store.setSelectedBrand(QStringLiteral("apple"));
    store.setSelectedDevice(
        QJsonObject{{QStringLiteral("name"), QStringLiteral("DEV-1")},
                    {QStringLiteral("device_name"), QStringLiteral("iPhone 13")},
                    {QStringLiteral("device_type"), QStringLiteral("Smartphone")}});
    store.setInspectionItems(getDefaultInspectionChecklist(QStringLiteral("Smartphone")));
    store.addDefect({{QStringLiteral("name"), QStringLiteral("Screen")},
                     {QStringLiteral("defect_title"), QStringLiteral("Screen")},
                     {QStringLiteral("selling_price"), 90}});
    store.setAdvancePayment(20);
}

// One item at 35, paid with 50 in cash.
CreateSaleData counterSale() {
    CreateSaleData sale;
    CreateSaleItem item;
    item.itemName = QStringLiteral("Charger");
    item.unitPrice = 35;
    item.quantity = 1;
    sale.items.append(item);
    sale.paymentMethod = QStringLiteral("cash");
    sale.paidAmount = 50;
    return sale;
}

qint64 count(RepositoryFixture& f, const QString& sql) {
    return f.scalar(sql).toLongLong();
}

} // namespace

class TestCommittedWrites : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Installs the full-disk hook once for all tests; cleanup clears the fault after each
        // test, so one test's full disk cannot reach the next.
        fulldisk::install();
    }
    void cleanup() { setDiskFull(0); }

    // The disk is full when the counter charges: the write is done (the screen shows success
    // and moves on, so nothing invites a second press), the banner says why nothing is on disk,
    // and once space returns the one write is stored once.
    void aWriteWhoseSaveFailsIsDoneAndStoredOnce_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("stored"); // counted on disk afterwards: must be exactly 1
        QTest::newRow("counter sale") << "sale"
                                      << "SELECT COUNT(*) FROM sales WHERE cashier_id = 'u1'";
        // A repair payment is recorded as a sale whose transaction id starts with S-REP- and whose
        // details start with Paiement; the filter counts only those by this cashier.
        QTest::newRow("repair payment")
            << "payment"
            << "SELECT COUNT(*) FROM sales WHERE transaction_id LIKE 'S-REP-%' AND "
               "payment_details LIKE 'Paiement%' AND cashier_id = 'u1'";
        // Intake counts every repair, so the repeated Create below must still leave exactly one.
        QTest::newRow("intake") << "intake"
                                << "SELECT COUNT(*) FROM repairs";
    }
    void aWriteWhoseSaveFailsIsDoneAndStoredOnce() {
        QFETCH(QString, write);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        {
            Counter run(dir.path());
            SaveStatus status(run.f.database);
            SaveBanner banner(status);
            QVERIFY(banner.isHidden());
            QString repairId;
            if (write == QLatin1String("payment")) {
                LoyaltyRepository loyalty(run.f.database);
                CreateRepairData data;
                data.customer_name = QStringLiteral("Amel");
                data.device_type = QStringLiteral("Smartphone");
                data.defects = {
                    CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, 80.0, 30.0}};
                // The repair to be paid is created and saved while the disk still works, so only
                // the payment meets the fault.
                repairId = run.take(RepairRepository(run.f.database, loyalty).create(data)).id;
                run.take(run.f.database.whenSaved());
            }

            // From here, saves needing the main journal fail, while the writes themselves still
            // commit and resolve.
            setDiskFull(SQLITE_OPEN_MAIN_JOURNAL);
            QTest::ignoreMessage(QtWarningMsg, saveFailed);
            if (write == QLatin1String("sale")) {
                run.take(useCreateSale(run.services, counterSale()));
            } else if (write == QLatin1String("payment")) {
                run.take(useProcessRepairPayment(
                    run.services, repairId,
                    {{QStringLiteral("payment_method"), QStringLiteral("cash")},
                     {QStringLiteral("amount"), 80.0}}));
            } else {
                fillIntake(run.store);
                const RepairTicketData first = run.take(useCreateIntakeRepair(run.services));
                // The screen went away before its ticket showed and Create is pressed again
                // on the same entries: the same repair's ticket, no second repair.
                const RepairTicketData again = run.take(useCreateIntakeRepair(run.services));
                QCOMPARE(again.tracking_id, first.tracking_id);
            }
            // QTRY because the save runs after the write has resolved, so its failure shows only
            // later.
            QTRY_VERIFY(status.failing());
            QCOMPARE(status.problem(), SaveStatus::Problem::DiskFull);
            QVERIFY(!banner.isHidden());
            QVERIFY(banner.findChild<QLabel*>(QStringLiteral("saveBannerText"))
                        ->text()
                        .contains(QStringLiteral("Disk full")));
            // Counted in the open database while saving still fails: the write is present once.
            QCOMPARE(count(run.f, stored), 1);

            // Space returns; the user's retry stores it, and the banner goes.
            setDiskFull(0);
            // Calls retry directly, as the user's retry does.
            status.retry();
            QTRY_VERIFY(!status.failing());
            QVERIFY(banner.isHidden());
        }
        // A new Counter reopens the folder after the first is destroyed, so this count reflects
        // what reached disk.
        Counter restarted(dir.path());
        QCOMPARE(count(restarted.f, stored), 1);
    }

    // A write resolves at commit; whenSaved() is when it is on disk (benchmarks time it).
    void whenSavedWaitsForTheSave() {
        RepositoryFixture f;
        f.addCustomer(QStringLiteral("c1"));
        f.database.markDirty();
        // Starts a save of the marked change; whenSaved taken right after is not yet finished, and
        // it finishes without error once the database is no longer dirty.
        f.database.saveCommitted();
        QFuture<void> saved = f.database.whenSaved();
        QVERIFY(!saved.isFinished());
        QVERIFY(!settle(saved).has_value());
        QVERIFY(!f.database.isDirty());
    }

    // Failed saves are retried on their own, sooner at first, then at most once a minute.
    void savesAreRetriedOnABackOff() {
        // Attempt n waits 1000·2^n ms: 2 s, 4 s and 32 s for attempts 1, 2 and 5. From attempt 6
        // (64 s) the delay is held at 60 s, as it is at attempt 40.
        QCOMPARE(db::LocalDatabase::retryDelayMs(1), 2000);
        QCOMPARE(db::LocalDatabase::retryDelayMs(2), 4000);
        QCOMPARE(db::LocalDatabase::retryDelayMs(5), 32000);
        QCOMPARE(db::LocalDatabase::retryDelayMs(6), 60000);
        QCOMPARE(db::LocalDatabase::retryDelayMs(40), 60000);
    }
};

// Needs a widget application because SaveBanner is a widget.
QTEST_MAIN(TestCommittedWrites)
#include "tst_committedwrites.moc"
