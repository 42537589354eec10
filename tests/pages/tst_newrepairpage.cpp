/*
 * Widget tests for the new-repair intake wizard, whose four steps (Customer, Device, Inspection,
 * Services and products) end with Next turning into Create Repair. Each test starts from a fresh
 * database seeded with one brand, one model, one defect priced 180 and one customer. A
 * RemoteServices with no server is also built, so lists come from that local catalogue. The page
 * reaches everything through a Services struct of non-owning pointers and keeps its entries in the
 * RepairStore, which outlives any one page. Tests prefill the store and click Next up to a step,
 * or drive the page by keyboard. They then check the store, notices, table row counts and ticket
 * text.
 */
#include "../repositories/RepositoryFixture.h"

#include "api/RemoteServices.h"
#include "components/ui/SearchInput.h"
#include "db/repositories/CustomerRepository.h"
#include "db/repositories/DefectRepository.h"
#include "db/repositories/DeviceBrandRepository.h"
#include "db/repositories/DeviceModelRepository.h"
#include "db/repositories/LoyaltyRepository.h"
#include "db/repositories/RepairRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "pages/intake/IntakeTicket.h"
#include "pages/intake/IntakeTicketModal.h"
#include "pages/intake/NewRepairPage.h"
#include "pages/intake/RecordListView.h"
#include "pages/intake/ServicesStep.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/RepairStore.h"
#include "store/Router.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>

using namespace kelvaro;
using namespace kelvaro::pages;
using intake::RecordListView;

using Setup = std::function<void(RepairStore&)>;
// Registers the setup callback type so it can be a QTest data column and be read back by QFETCH.
Q_DECLARE_METATYPE(Setup)

namespace {

// Types `text` as a keyboard would, Arabic-Indic digits included (keyClicks sends Latin-1 only).
void typeText(QWidget* field, const QString& text) {
    // Each character goes out as its own key click carrying the character as text, so the field
    // receives it through normal key handling whatever its script.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QJsonObject model(const char* name) {
    // A minimal model record with the same value under name and device_name and a fixed smartphone
    // type, enough for the store to treat a model as chosen.
    return {{"name", name}, {"device_name", name}, {"device_type", "smartphone"}};
}

} // namespace

class TestNewRepairPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RepositoryFixture> m_db;
    std::unique_ptr<hooks::QueryCache> m_cache;
    std::unique_ptr<I18n> m_i18n;
    std::unique_ptr<api::RemoteServices> m_remote;
    std::unique_ptr<RepairStore> m_store;
    std::unique_ptr<Router> m_router;
    // Rebuilt in every init; it owns none of its pointees, so each must outlive any page built
    // from it.
    Services m_services;

    // The table name is pasted into the SQL, so only literal table names are passed here.
    qint64 count(const char* table) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toLongLong();
    }

    template <typename T>
    static T* child(QWidget* parent, const char* name) {
        // A missing child only logs a warning and yields nullptr, leaving the failure to the
        // caller's next use of it.
        T* found = parent->findChild<T*>(QLatin1String(name));
        if (found == nullptr) {
            qWarning("no child %s", name);
        }
        return found;
    }

    // Moves the list's current row to the record whose title is `title`, by keyboard.
    static bool pickByKeyboard(RecordListView* list, const QString& title) {
        list->setFocus();
        // Compares each row's display text with title; the first exact match is made current and
        // confirmed with Return, the way a user picks a record. Returns false when no row matches,
        // for example before the list has loaded.
        for (int row = 0; row < list->records()->rowCount(); ++row) {
            if (list->records()->index(row).data().toString() == title) {
                list->setCurrentIndex(list->records()->index(row));
                QTest::keyClick(list, Qt::Key_Return);
                return true;
            }
        }
        return false;
    }

    // The first device gets a customer, type, brand and model, so it is complete; addDevice then
    // appends a second, empty device. Callers that add defects first call setCurrentDevice(0) to
    // put them on the complete one.
    void fillWithTwoDevices() {
        m_store->setCustomer({{"name", "c-1"}, {"customer_name", "Amira"}});
        m_store->setDeviceType(QStringLiteral("Smartphone"));
        m_store->setSelectedBrand(QStringLiteral("Apple"));
        m_store->setSelectedDevice(model("iPhone 13"));
        m_store->addDevice();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Translations are set up once for the whole run, with no settings object, and stay in
        // English.
        m_i18n = std::make_unique<I18n>(nullptr);
        m_i18n->init({QStringLiteral("en")});
    }

    void init() {
        m_db = std::make_unique<test::RepositoryFixture>();
        m_cache = std::make_unique<hooks::QueryCache>();
        // The remote side without any server: the lists fall back to the local catalogue.
        m_remote = std::make_unique<api::RemoteServices>(m_db->settings,
                                                         std::make_unique<MemoryCredentialVault>());
        m_store = std::make_unique<RepairStore>();
        m_router = std::make_unique<Router>(QStringLiteral("/repairs/new"));
        // Cleared first so a pointer set by an earlier test, such as localAuth, cannot carry over.
        m_services = {};
        m_services.settings = &m_db->settings;
        m_services.database = &m_db->database;
        m_services.queryCache = m_cache.get();
        m_services.backends = &m_remote->backends();
        m_services.offline = &m_remote->offline();
        m_services.remoteAuth = &m_remote->auth();
        m_services.repairStore = m_store.get();
        m_services.router = m_router.get();

        DeviceBrandRepository brands(m_db->database);
        KVERIFY_OK(brands.create(QStringLiteral("Apple")));
        // The model needs the brand's id, read back by name after creation.
        const QString apple = brands.findByName(QStringLiteral("Apple"))->id;
        KVERIFY_OK(DeviceModelRepository(m_db->database)
                       .create(apple, QStringLiteral("iPhone 13"), QStringLiteral("smartphone")));
        CreateDefectData screen;
        screen.name = QStringLiteral("Remplacement écran");
        screen.defaultPrice = 180;
        KVERIFY_OK(DefectRepository(m_db->database).create(screen));
        CreateCustomerData customer;
        // Markup in the name checks that it reaches the ticket as literal text rather than being
        // rendered.
        customer.customer_name = QStringLiteral("<b>Ali</b>");
        customer.mobile_no = QStringLiteral("+216 20 111 222");
        KVERIFY_OK(CustomerRepository(m_db->database).create(customer));
    }

    void cleanup() {
        m_cache.reset();
        m_remote.reset();
        m_db.reset();
    }

    // Rows give a store setup, the step to stand on and whether Next should be enabled there. A
    // new customer needs both a name and a phone that are not blank after trimming. The device
    // step needs a chosen model on at least one device. The last two rows show the inspection and
    // services steps passing with only a device chosen.
    void nextFollowsTheStepConditions_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing chosen") << Setup([](RepairStore&) {}) << 0 << false;
        QTest::newRow("existing customer") << Setup([](RepairStore& s) {
            s.setCustomer({{"name", "c-1"}});
        }) << 0 << true;
        QTest::newRow("new customer, name only") << Setup([](RepairStore& s) {
            s.setIsNewCustomer(true);
            s.setCustomerName(QStringLiteral("Ali"));
        }) << 0 << false;
        QTest::newRow("new customer, blank name") << Setup([](RepairStore& s) {
            s.setIsNewCustomer(true);
            s.setCustomerName(QStringLiteral("   "));
            s.setCustomerPhone(QStringLiteral("20 111 222"));
        }) << 0 << false;
        QTest::newRow("new customer, blank phone") << Setup([](RepairStore& s) {
            s.setIsNewCustomer(true);
            s.setCustomerName(QStringLiteral("Ali"));
            s.setCustomerPhone(QStringLiteral(" "));
        }) << 0 << false;
        QTest::newRow("new customer, name and phone") << Setup([](RepairStore& s) {
            s.setIsNewCustomer(true);
            s.setCustomerName(QStringLiteral("Ali"));
            s.setCustomerPhone(QStringLiteral("20 111 222"));
        }) << 0 << true;
        QTest::newRow("no device with a model") << Setup([](RepairStore& s) {
            s.setCustomer({{"name", "c-1"}});
            s.setDeviceType(QStringLiteral("Smartphone"));
            s.setSelectedBrand(QStringLiteral("Apple"));
        }) << 1 << false;
        QTest::newRow("one of two devices complete") << Setup([](RepairStore& s) {
            s.setCustomer({{"name", "c-1"}});
            s.setDeviceType(QStringLiteral("Smartphone"));
            s.setSelectedBrand(QStringLiteral("Apple"));
            s.setSelectedDevice(model("iPhone 13"));
            s.addDevice();
        }) << 1 << true;
        QTest::newRow("inspection is optional") << Setup([](RepairStore& s) {
            s.setCustomer({{"name", "c-1"}});
            s.setDeviceType(QStringLiteral("Tablet"));
            s.setSelectedBrand(QStringLiteral("Apple"));
            s.setSelectedDevice(model("iPad"));
        }) << 2 << true;
        QTest::newRow("diagnosis only") << Setup([](RepairStore& s) {
            s.setCustomer({{"name", "c-1"}});
            s.setDeviceType(QStringLiteral("Tablet"));
            s.setSelectedBrand(QStringLiteral("Apple"));
            s.setSelectedDevice(model("iPad"));
        }) << 3 << true;
    }
    void nextFollowsTheStepConditions() {
        QFETCH(Setup, setup);
        QFETCH(int, step);
        QFETCH(bool, enabled);
        // Every earlier step is passable, so the page can walk up to `step`.
        m_store->setCustomer({{"name", "c-1"}});
        m_store->setDeviceType(QStringLiteral("Smartphone"));
        m_store->setSelectedBrand(QStringLiteral("Apple"));
        m_store->setSelectedDevice(model("iPhone 13"));
        NewRepairPage page(m_services);
        page.show();
        auto* next = child<QPushButton>(&page, "nextButton");
        for (int i = 0; i < step; ++i) {
            QTest::mouseClick(next, Qt::LeftButton);
        }
        // Compared as int because the data rows carry plain step numbers.
        QCOMPARE(int(page.step()), step);
        // The store is emptied and refilled by the row only after walking, so Next's state
        // reflects the row's setup alone and the page must follow store changes while staying on
        // its step.
        m_store->reset();
        setup(*m_store);
        QCOMPARE(next->isEnabled(), enabled);
        // On the last step the button's label switches to Create Repair.
        QCOMPARE(next->text(),
                 step == 3 ? QStringLiteral("Create Repair") : QStringLiteral("Next"));
    }

    // A shop with no brand of the chosen type is told what to do, may load the starter
    // catalogue, and can always type a device in, brand or not, and go on.
    void anEmptyBrandListSaysWhatToDoAndADeviceCanBeTypedIn() {
        // A local admin is signed in and handed to the page through m_services.localAuth; the
        // pointer is cleared at the end because this store is a local that dies with the test.
        LocalAuthStore auth(m_db->settings);
        LocalUser admin;
        admin.id = QStringLiteral("u-1");
        admin.role = UserRole::Admin;
        auth.setLocalUser(admin, QStringLiteral("s-1"));
        m_services.localAuth = &auth;
        m_store->setCustomer({{"name", "c-1"}});
        m_store->setDeviceType(QStringLiteral("Laptop")); // the shop has no laptop brand
        NewRepairPage page(m_services);
        page.show();
        auto* next = child<QPushButton>(&page, "nextButton");
        // Next is enabled at this point only because the customer is set.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(page.step(), NewRepairPage::Device);
        auto* hint = child<QWidget>(&page, "noBrandsHint");
        QTRY_VERIFY(hint->isVisible());
        QCOMPARE(child<QLabel>(&page, "noBrandsText")->text(),
                 QStringLiteral("No brands yet: load the starter catalogue or add a brand."));
        // Without a brand there is no model to pick, so the device step cannot be passed yet.
        QVERIFY(!next->isEnabled());

        // Typed in with no brand: this repair's device, nothing added to the catalogue.
        QTest::mouseClick(child<QPushButton>(&page, "addBrandButton"), Qt::LeftButton);
        auto* brand = child<QLineEdit>(&page, "newModelBrand");
        // Emptied so the typed-in device has no brand at all.
        brand->clear();
        child<QLineEdit>(&page, "newModelName")->setText(QStringLiteral("ThinkPad E14"));
        QTest::mouseClick(child<QPushButton>(&page, "createModelButton"), Qt::LeftButton);
        QCOMPARE(m_store->getCurrentDevice().device->value("device_name").toString(),
                 QStringLiteral("ThinkPad E14"));
        QVERIFY(m_store->getCurrentDevice().brand.isEmpty());
        QVERIFY(next->isEnabled());
        // Still one row, the seeded model, so a typed-in device is not written to the catalogue.
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM device_models")).toInt(), 1);

        // The starter catalogue fills the list in place.
        QTest::mouseClick(child<QPushButton>(&page, "loadStarterCatalogueButton"), Qt::LeftButton);
        auto* brands = child<RecordListView>(&page, "brandList");
        // The starter catalogue loads asynchronously, hence QTRY; at least seven laptop brands are
        // expected.
        QTRY_VERIFY(brands->records()->rowCount() >= 7); // Apple, Dell, HP, Lenovo ...
        QVERIFY(!hint->isVisible());
        QVERIFY(brands->isVisible());
        m_services.localAuth = nullptr;
    }

    // A whole intake without the mouse: customer, device, inspection, a service, Create, the
    // ticket, and closing it.
    void wholeIntakeFromTheKeyboard() {
        NewRepairPage page(m_services);
        page.resize(1000, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* next = child<QPushButton>(&page, "nextButton");

        auto* customers = child<RecordListView>(&page, "customerList");
        // The tester checks that the list model's signals and indexes stay consistent while its
        // rows change during the test.
        QAbstractItemModelTester tester(customers->records());
        // Rows arrive asynchronously from the local catalogue; the seeded customer is the only
        // one.
        QTRY_COMPARE(customers->records()->rowCount(), 1);
        QVERIFY(pickByKeyboard(customers, QStringLiteral("<b>Ali</b>")));
        QVERIFY(next->isEnabled());
        // Space on the Next button presses it, keeping the whole flow on the keyboard.
        QTest::keyClick(next, Qt::Key_Space);
        QCOMPARE(page.step(), NewRepairPage::Device);

        // Choosing the type fills the brand list and choosing the brand fills the model list,
        // hence the waits between picks.
        QTest::keyClick(child<QPushButton>(&page, "deviceType_Smartphone"), Qt::Key_Space);
        auto* brands = child<RecordListView>(&page, "brandList");
        QTRY_VERIFY(brands->records()->rowCount() > 0);
        QVERIFY(pickByKeyboard(brands, QStringLiteral("Apple")));
        auto* models = child<RecordListView>(&page, "modelList");
        QTRY_VERIFY(models->records()->rowCount() > 0);
        QVERIFY(pickByKeyboard(models, QStringLiteral("iPhone 13")));
        auto* serial = child<QLineEdit>(&page, "serialNumber");
        serial->setFocus();
        QTest::keyClicks(serial, QStringLiteral("IMEI-42"));
        QTest::keyClick(next, Qt::Key_Space);
        QCOMPARE(page.step(), NewRepairPage::Inspection);

        QTRY_VERIFY(!page.findChildren<QWidget*>(QStringLiteral("inspectionRow")).isEmpty());
        // All-pass sets the inspection statuses; only the first item is checked here.
        QTest::keyClick(child<QPushButton>(&page, "allPassButton"), Qt::Key_Space);
        QCOMPARE(m_store->getCurrentDevice().inspectionItems.first().status,
                 QStringLiteral("Pass"));
        QTest::keyClick(next, Qt::Key_Space);
        QCOMPARE(page.step(), NewRepairPage::ServicesAndProducts);

        auto* services = child<RecordListView>(&page, "serviceList");
        QTRY_VERIFY(services->records()->rowCount() > 0);
        QVERIFY(pickByKeyboard(services, QStringLiteral("Remplacement écran")));
        // The subtotal comes from the seeded defect's default price of 180.
        QCOMPARE(m_store->getSubtotal(), 180.0);
        // On the last step this press is Create: the repair is stored and the ticket modal opens.
        QTest::keyClick(next, Qt::Key_Space);
        QTRY_VERIFY(page.ticketModal()->isOpen());
        QCOMPARE(count("repairs"), 1);
        const QString plain = page.ticketModal()->receipt().plainText();
        // On failure QVERIFY2 prints the whole receipt text.
        QVERIFY2(plain.contains(QStringLiteral("Name: <b>Ali</b>")), qPrintable(plain));
        QVERIFY(plain.contains(QStringLiteral("S/N: IMEI-42")));
        // Behind the ticket the wizard has started afresh: no second "Create Repair".
        QCOMPARE(page.step(), NewRepairPage::Customer);
        QCOMPARE(next->text(), QStringLiteral("Next"));
        QVERIFY(!m_store->state().customer);
        // After the reset one empty device remains, so a new intake can start at once.
        QCOMPARE(m_store->state().devices.size(), 1);
        QVERIFY(!m_store->state().devices.first().isComplete());

        QTest::keyClick(child<QPushButton>(page.ticketModal(), "closeTicketButton"), Qt::Key_Space);
        // Closing the ticket goes to the repairs list without storing a second repair.
        QCOMPARE(m_router->path(), QStringLiteral("/repairs"));
        QCOMPARE(count("repairs"), 1);
    }

    // Typed searches answer in stretches; the list always ends on the last text's matches, and
    // clearing the text brings the newest customers back.
    void customerSearchFollowsTheTypedText() {
        CreateCustomerData other;
        other.customer_name = QStringLiteral("Salma Gharbi");
        other.mobile_no = QStringLiteral("+216 98 765 432");
        KVERIFY_OK(CustomerRepository(m_db->database).create(other));
        NewRepairPage page(m_services);
        page.show();
        auto* customers = child<RecordListView>(&page, "customerList");
        QTRY_COMPARE(customers->records()->rowCount(), 2);
        auto* search = child<ui::SearchInput>(&page, "customerSearch");
        search->setFocus();
        // Typing "98 7", deleting the 7 and typing it again ends on the same text, so the list
        // must settle on that text's results; only the second customer's phone matches.
        QTest::keyClicks(search, QStringLiteral("98 7"));
        QTest::keyClick(search, Qt::Key_Backspace);
        QTest::keyClicks(search, QStringLiteral("7"));
        QTRY_COMPARE(customers->records()->rowCount(), 1);
        QCOMPARE(customers->records()->index(0).data().toString(), QStringLiteral("Salma Gharbi"));
        search->selectAll();
        // selectAll makes this typing replace the text; the match ignores case, and only the
        // seeded customer's name contains those letters.
        QTest::keyClicks(search, QStringLiteral("ALI"));
        QTRY_COMPARE(customers->records()->index(0).data().toString(),
                     QStringLiteral("<b>Ali</b>"));
        QCOMPARE(customers->records()->rowCount(), 1);
        // Appended to the current text, giving a search that matches nothing, which shows the
        // empty-list label.
        QTest::keyClicks(search, QStringLiteral("zz"));
        QTRY_VERIFY(child<QLabel>(&page, "noCustomers")->isVisible());
        search->selectAll();
        // Clearing the search lists both customers again.
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_COMPARE(customers->records()->rowCount(), 2);
    }

    // Leaving the screen keeps the entries; the wizard opens again on step 1.
    void entriesOutliveTheScreen() {
        // New-customer mode is set in the store before any page exists, so the page opens on the
        // new-customer fields.
        m_store->setIsNewCustomer(true);
        {
            NewRepairPage page(m_services);
            page.show();
            QTest::keyClicks(child<QLineEdit>(&page, "newCustomerName"), QStringLiteral("Ali"));
            QTest::keyClicks(child<QLineEdit>(&page, "newCustomerPhone"), QStringLiteral("20"));
            QTest::mouseClick(child<QPushButton>(&page, "nextButton"), Qt::LeftButton);
            QCOMPARE(page.step(), NewRepairPage::Device);
        }
        NewRepairPage again(m_services);
        again.show();
        QCOMPARE(again.step(), NewRepairPage::Customer);
        QCOMPARE(child<QLineEdit>(&again, "newCustomerName")->text(), QStringLiteral("Ali"));
        QCOMPARE(child<QLineEdit>(&again, "newCustomerPhone")->text(), QStringLiteral("20"));
    }

    // Refused amounts show their message where they are typed and create nothing.
    void refusedAmountsCreateNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("errorLabel");
        // Rows give the field to type into, the refused text and the label that must show the
        // message.
        QTest::newRow("negative advance") << "advanceAmount"
                                          << "-10"
                                          << "advanceError";
        QTest::newRow("advance not a number") << "advanceAmount"
                                              << "dix"
                                              << "advanceError";
        QTest::newRow("negative price") << "servicePrice"
                                        << "-5"
                                        << "priceError";
    }
    void refusedAmountsCreateNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, errorLabel);
        // Three Next clicks reach the services step: the customer and first device are complete
        // and that device has one defect, so no step blocks.
        fillWithTwoDevices();
        m_store->setCurrentDevice(0);
        m_store->addDefect({{"name", "Screen"}, {"defect_title", "Screen"}, {"selling_price", 50}});
        NewRepairPage page(m_services);
        page.show();
        auto* next = child<QPushButton>(&page, "nextButton");
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(next, Qt::LeftButton);
        }
        auto* edit = page.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        // Typed over the selected text, so the field holds only the refused value.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QVERIFY(page.findChild<QLabel*>(errorLabel)->isVisible());
        // A refused advance leaves the stored advance at 0, and a refused price never drives the
        // subtotal negative.
        QCOMPARE(m_store->state().advancePayment, 0.0);
        QVERIFY(m_store->getSubtotal() >= 0);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // This click is Create; it must post one error notice and neither store a repair nor open
        // the ticket.
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).value<NoticeKind>(), NoticeKind::Error);
        QCOMPARE(count("repairs"), 0);
        QVERIFY(!page.ticketModal()->isOpen());
    }

    // Amounts typed the French or Arabic way are read as such; text is refused with a message,
    // never stored as 0.
    void typedAmountsAreRead_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("advance");
        QTest::addColumn<bool>("refused");
        QTest::newRow("price with a decimal comma") << "servicePrice"
                                                    << "150,00" << 150.0 << 0.0 << false;
        QTest::newRow("price in Arabic-Indic digits")
            << "servicePrice" << QStringLiteral("١٥٠٫٥") << 150.5 << 0.0 << false;
        QTest::newRow("price emptied") << "servicePrice"
                                       << "" << 0.0 << 0.0 << false;
        // Emptied first (a free service, 0), then refused: the line keeps that 0 and creating
        // waits for the row.
        QTest::newRow("price as text") << "servicePrice"
                                       << "abc" << 0.0 << 0.0 << true;
        // Advance rows leave the subtotal at the defect's selling price of 50.
        QTest::newRow("advance with a decimal comma") << "advanceAmount"
                                                      << "12,5" << 50.0 << 12.5 << false;
        QTest::newRow("advance in Arabic-Indic digits")
            << "advanceAmount" << QStringLiteral("٢٠") << 50.0 << 20.0 << false;
    }
    void typedAmountsAreRead() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(double, subtotal);
        QFETCH(double, advance);
        QFETCH(bool, refused);
        fillWithTwoDevices();
        m_store->setCurrentDevice(0);
        m_store->addDefect({{"name", "Screen"}, {"defect_title", "Screen"}, {"selling_price", 50}});
        NewRepairPage page(m_services);
        page.show();
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(child<QPushButton>(&page, "nextButton"), Qt::LeftButton);
        }
        auto* edit = page.findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->selectAll();
        // Emptying the field is itself an edit, so "price emptied" types nothing and ends at 0,
        // and "price as text" is refused while the price keeps that 0.
        QTest::keyClick(edit, Qt::Key_Backspace);
        // typeText rather than keyClicks so digits outside Latin-1 arrive too.
        typeText(edit, text);
        QCOMPARE(m_store->getSubtotal(), subtotal);
        QCOMPARE(m_store->state().advancePayment, advance);
        // A refused value shows up as a non-empty input error on the services step.
        QCOMPARE(!page.servicesStep()->inputError().isEmpty(), refused);
    }

    // Each service row keeps its own refusal: a valid price on another row does not clear it,
    // and creating waits until that row is put right.
    void eachServiceRowKeepsItsRefusal() {
        fillWithTwoDevices();
        m_store->setCurrentDevice(0);
        m_store->addDefect({{"name", "Screen"}, {"defect_title", "Screen"}, {"selling_price", 50}});
        m_store->addDefect(
            {{"name", "Battery"}, {"defect_title", "Battery"}, {"selling_price", 30}});
        NewRepairPage page(m_services);
        page.show();
        auto* next = child<QPushButton>(&page, "nextButton");
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(next, Qt::LeftButton);
        }
        // One price field per defect; the first is taken as the first defect's, which the error
        // text below confirms.
        const QList<QLineEdit*> prices =
            page.findChildren<QLineEdit*>(QStringLiteral("servicePrice"));
        QCOMPARE(prices.size(), 2);
        auto* error = child<QLabel>(&page, "priceError");
        // Clears the field with select-all and Backspace, then types the new text.
        const auto type = [](QLineEdit* edit, const QString& text) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
        };
        type(prices.at(0), QStringLiteral("-5"));
        QVERIFY(error->isVisible());
        // A valid price on the second row leaves the first row's refusal in place, and the message
        // still names that row's service.
        type(prices.at(1), QStringLiteral("40"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Screen cannot be negative"));
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(next, Qt::LeftButton);
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).value<NoticeKind>(), NoticeKind::Error);
        QCOMPARE(count("repairs"), 0);
        // Once the first row holds 45 no row is refused, and the subtotal is 45 + 40 = 85.
        type(prices.at(0), QStringLiteral("45"));
        QVERIFY(error->isHidden());
        QVERIFY(page.servicesStep()->inputError().isEmpty());
        QCOMPARE(m_store->getSubtotal(), 85.0);
    }

    // Adding the same offer twice keeps one product line at quantity 1; the second add posts an
    // already-in-the-list notice instead of a second added notice.
    void sameMarketplaceOfferTwiceIsOneLine() {
        fillWithTwoDevices();
        NewRepairPage page(m_services);
        page.show();
        // The notices quote the canonical part's name from the offer.
        const QJsonObject offer{{"id", "offer-7"},
                                {"price", 80},
                                {"quality", "OEM"},
                                {"canonicalPart", QJsonObject{{"name", "Écran iPhone 13"}}}};
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        page.servicesStep()->addMarketplaceOffer(offer);
        page.servicesStep()->addMarketplaceOffer(offer);
        QCOMPARE(m_store->state().selectedProducts.size(), 1);
        QCOMPARE(m_store->state().selectedProducts.first().quantity, 1);
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("Part added: Écran iPhone 13"));
        QCOMPARE(notices.at(1).at(1).toString(),
                 QStringLiteral("This part is already in the list: Écran iPhone 13"));
    }

    // Walks all four steps, requiring on each an accessible name for every visible, focusable
    // button, line edit or item view, except widgets whose object name starts with qt_. A failure
    // names the step, object name and class.
    void everyControlHasAnAccessibleName() {
        fillWithTwoDevices();
        m_store->setCurrentDevice(0);
        m_store->addDefect({{"name", "Screen"}, {"defect_title", "Screen"}, {"selling_price", 50}});
        // A product is added so the product rows and their controls exist to be checked.
        m_store->addProduct({{"name", "p-1"}, {"item_name", "Glass"}, {"standard_rate", 10}});
        NewRepairPage page(m_services);
        page.show();
        for (int step = 0; step < 4; ++step) {
            // Processed first so widgets shown by the previous Next click count as visible.
            QCoreApplication::processEvents();
            for (QWidget* widget : page.findChildren<QWidget*>()) {
                const bool control = qobject_cast<QAbstractButton*>(widget) ||
                                     qobject_cast<QLineEdit*>(widget) ||
                                     qobject_cast<QAbstractItemView*>(widget);
                if (control && widget->isVisible() && widget->focusPolicy() != Qt::NoFocus &&
                    !widget->objectName().startsWith(QLatin1String("qt_"))) {
                    QVERIFY2(!widget->accessibleName().isEmpty(),
                             qPrintable(QStringLiteral("step %1: %2 (%3)")
                                            .arg(step + 1)
                                            .arg(widget->objectName(),
                                                 widget->metaObject()->className())));
                }
            }
            if (step < 3) { // not Create: this test stores nothing
                QTest::mouseClick(child<QPushButton>(&page, "nextButton"), Qt::LeftButton);
            }
        }
    }

    void ticketContent_data() {
        QTest::addColumn<qint64>("points");
        QTest::addColumn<bool>("withPart");
        QTest::newRow("new customer, no part") << qint64(0) << false;
        // The points line is printed only when positive; the second row also adds a pending
        // marketplace part.
        QTest::newRow("points and a marketplace part") << qint64(235) << true;
    }
    void ticketContent() {
        QFETCH(qint64, points);
        QFETCH(bool, withPart);
        // The ticket is built by hand and rendered directly, with no page or database involved.
        hooks::RepairTicketData ticket;
        ticket.name = QStringLiteral("id-1");
        ticket.tracking_id = QStringLiteral("REP-260305-0042");
        ticket.customer_name = QStringLiteral("<b>Ali</b>");
        ticket.contact_number = QStringLiteral("20 111 222");
        // Two devices, each with one Screen defect at 100, give 200 in services.
        for (const char* name : {"iPhone 13", "Galaxy A54"}) {
            ticket.devices.append({QStringLiteral("Apple"),
                                   QLatin1String(name),
                                   QStringLiteral("Smartphone"),
                                   QString(),
                                   {{QStringLiteral("Screen"), 100}},
                                   {}});
        }
        InspectionItem fail;
        fail.item_name = QStringLiteral("Charging port works");
        fail.status = QStringLiteral("Fail");
        // One failed inspection item on the first device, printed with a cross mark.
        ticket.devices[0].inspection.append(fail);
        // Two at 10 give 20, so the base total is 220; the final false keeps this product out of
        // the pending parts.
        ticket.products.append({QStringLiteral("p"), QStringLiteral("Glass"), 2, 10, 20, false});
        if (withPart) {
            ticket.products.append(
                {QStringLiteral("o"), QStringLiteral("Écran (OEM)"), 1, 80, 80, true});
        }
        ticket.priority = QStringLiteral("Normal");
        // 300 with the part; the receipt then prints 300 - 80 = 220 as the total excluding pending
        // parts. Both rows show 220 - 300 advance = -80 as remaining balance.
        ticket.total = 220 + (withPart ? 80 : 0);
        ticket.advance_payment = 300;
        ticket.loyalty_points = points;
        ticket.date = QDateTime(QDate(2026, 3, 5), QTime(9, 0));
        const print::Receipt receipt =
            intake::intakeTicket(ticket, QStringLiteral("www.example.tn"), Qt::LeftToRight);
        // The print job, the print view and the PDF carry the tracking id.
        QCOMPARE(receipt.documentTitle(), QStringLiteral("Ticket REP-260305-0042"));
        const QStringList lines = receipt.plainText().split(QLatin1Char('\n'));
        for (const QString& expected :
             {QStringLiteral("Kelvaro"), QStringLiteral("www.example.tn"),
              QStringLiteral("REP-260305-0042"), QStringLiteral("Order #: REP-260305-0042"),
              QStringLiteral("ID id-1"), QStringLiteral("Date: 05/03/2026"),
              QStringLiteral("Name: <b>Ali</b>"), QStringLiteral("Device #1"),
              QStringLiteral("Device #2"), QStringLiteral("Charging port works ✗"),
              QStringLiteral("Screen 100.00 TND"),
              QStringLiteral("Glass x2 40.00 TND")
                  .replace(QStringLiteral("40"), QStringLiteral("20")),
              QStringLiteral("ADVANCE PAYMENT: -300.00 TND"),
              QStringLiteral("REMAINING BALANCE: -80.00 TND"),
              QStringLiteral("Tracking: REP-260305-0042")}) {
            // On failure the message shows the missing line followed by the whole receipt.
            QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" in\n") +
                                                          lines.join(QLatin1Char('\n'))));
        }
        QCOMPARE(lines.contains(QStringLiteral("Total Points: 235 pts")), points > 0);
        // The total's wording depends on whether a pending part is present, while the amount stays
        // 220.
        QCOMPARE(lines.contains(QStringLiteral("TOTAL: 220.00 TND")), !withPart);
        QCOMPARE(lines.contains(QStringLiteral("TOTAL (excludes pending parts): 220.00 TND")),
                 withPart);
        QCOMPARE(lines.contains(QStringLiteral("Écran (OEM) x1 Pending")), withPart);
    }
};

QTEST_MAIN(TestNewRepairPage)
#include "tst_newrepairpage.moc"
