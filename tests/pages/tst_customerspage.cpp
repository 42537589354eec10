/*
 * Drives the customers page: a list of fifteen per page, newest first, search with page reset, the
 * two empty states, creating and editing in the form dialog, and the add button staying clickable
 * under a fresh notice. The I18n object is built once for the whole run, while init gives each
 * test a fresh database and query cache, which cleanup drops again. Services receives only the
 * database and the cache. Customers are inserted directly in SQL with numbered names and ordered
 * creation times. Screenshots are written only when KELVARO_SCREENSHOT_DIR is set.
 */
#include "../repositories/RepositoryFixture.h"

#include "components/ui/EmptyState.h"
#include "components/ui/Modal.h"
#include "components/ui/NoticeArea.h"
#include "components/ui/Pagination.h"
#include "components/ui/SearchInput.h"
#include "db/repositories/CustomerRepository.h"
#include "db/SqlValue.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "pages/customers/CustomerFormModal.h"
#include "pages/customers/CustomersPage.h"
#include "store/Notices.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QUuid>

using namespace kelvaro;
using namespace kelvaro::pages;

class TestCustomersPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RepositoryFixture> m_db;
    std::unique_ptr<hooks::QueryCache> m_cache;
    std::unique_ptr<I18n> m_i18n;
    Services m_services;

    void addCustomers(int count) {
        for (int i = 0; i < count; ++i) {
            m_db->db().run(
                QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no, email_id, "
                               "is_active, created_at) VALUES (?, ?, ?, ?, 1, ?)"),
                {QUuid::createUuid().toString(QUuid::WithoutBraces),
                 QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("+216 20 000 %1").arg(i, 3, 10, QLatin1Char('0')),
                 i % 2 ? QVariant(QStringLiteral("client%1@mail.tn").arg(i)) : db::sqlNull(),
                 QStringLiteral("2026-01-01T10:%1:00.000Z").arg(i, 2, 10, QLatin1Char('0'))});
        }
    }

    // Names come from every label named customerName on the page, in child order, which the tests
    // take as display order.
    static QStringList shownNames(QWidget* page) {
        QStringList names;
        for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("customerName"))) {
            names.append(label->text());
        }
        return names;
    }

    // A helper that returns void so QVERIFY may fail the calling test when the image cannot be
    // saved.
    void screenshot(QWidget& window, const QString& name) {
        const QString dir = qEnvironmentVariable("KELVARO_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
        }
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_i18n = std::make_unique<I18n>(nullptr);
        m_i18n->init({QStringLiteral("en")});
    }

    void init() {
        // The language is reset before each test because screenshots switches it to Arabic.
        m_i18n->setLanguage(QStringLiteral("en"));
        m_db = std::make_unique<test::RepositoryFixture>();
        m_cache = std::make_unique<hooks::QueryCache>();
        // Clearing Services first leaves every member this test does not set at its default.
        m_services = {};
        m_services.database = &m_db->database;
        m_services.queryCache = m_cache.get();
    }

    void cleanup() {
        // The cache is dropped before the database, the reverse of the order init builds them in.
        m_cache.reset();
        m_db.reset();
    }

    void listsPagesOfFifteenAndSearches() {
        addCustomers(20);
        CustomersPage page(m_services);
        page.resize(1000, 800);
        page.show();
        QTRY_COMPARE(shownNames(&page).size(), 15);
        // Twenty customers: fifteen on page one, led by the newest, Client 19, and five on page
        // two.
        QCOMPARE(shownNames(&page).first(), QStringLiteral("Client 19")); // newest first
        auto* pagination = page.findChild<ui::Pagination*>(QStringLiteral("customerPagination"));
        QCOMPARE(pagination->pageCount(), 2);
        emit pagination->pageChanged(2);
        QCOMPARE(shownNames(&page).size(), 5);

        auto* search = page.findChild<ui::SearchInput*>(QStringLiteral("customerSearch"));
        // "7@" matches only in emails: client7@ and client17@ give Client 07 and Client 17; even
        // rows have no email to match.
        QTest::keyClicks(search, QStringLiteral("7@"));
        QTRY_COMPARE(shownNames(&page), (QStringList{"Client 07", "Client 17"}));
        // A new search returns to page one, although page two was showing before.
        QCOMPARE(pagination->currentPage(), 1);

        search->clear();
        QTest::keyClicks(search, QStringLiteral("zz"));
        auto* empty = page.findChild<ui::EmptyState*>();
        QTRY_VERIFY(empty->isVisible());
        // An empty search result asks for a different term, while an empty shop asks for a first
        // customer.
        QCOMPARE(empty->findChild<QLabel*>(QStringLiteral("emptyStateDescription"))->text(),
                 QStringLiteral("Try a different search term"));
    }

    void createsAndEditsACustomer() {
        QWidget window;
        window.resize(1200, 800);
        // The window owns the page, so the page is deleted with the window when the test ends.
        auto* page = new CustomersPage(m_services, &window);
        page->resize(window.size());
        window.show();
        auto* empty = page->findChild<ui::EmptyState*>();
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->findChild<QLabel*>(QStringLiteral("emptyStateDescription"))->text(),
                 QStringLiteral("Add your first customer"));

        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addCustomerButton")),
                          Qt::LeftButton);
        CustomerFormModal* form = page->formModal();
        QVERIFY(form->isOpen());
        auto* submit = form->findChild<QPushButton*>(QStringLiteral("customerSubmitButton"));
        QVERIFY(!submit->isEnabled());
        auto* name = form->findChild<QLineEdit*>(QStringLiteral("customerNameField"));
        // A name of blanks alone keeps submit disabled; the field is cleared before the real name
        // is typed.
        QTest::keyClicks(name, QStringLiteral("   "));
        QVERIFY(!submit->isEnabled()); // blanks are no name
        name->clear();
        QTest::keyClicks(name, QStringLiteral("Salma Gharbi"));
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("customerPhoneField")),
                         QStringLiteral("+216 22 333 444"));
        screenshot(window, QStringLiteral("customers-new-en"));
        QVERIFY(submit->isEnabled());
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(!form->isOpen());
        // The same dialog object is reused, so its fields must be cleared after a save for the
        // next customer.
        QCOMPARE(name->text(), QString()); // cleared for the next one
        QTRY_COMPARE(shownNames(page), QStringList{"Salma Gharbi"});
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Customer created"));

        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("editCustomerButton")),
                          Qt::LeftButton);
        QVERIFY(form->isOpen());
        QCOMPARE(name->text(), QStringLiteral("Salma Gharbi"));
        auto* email = form->findChild<QLineEdit*>(QStringLiteral("customerEmailField"));
        QTest::keyClicks(email, QStringLiteral("salma@mail.tn"));
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(!form->isOpen());
        QTRY_COMPARE(page->findChildren<QToolButton*>(QStringLiteral("customerEmail")).size(), 1);
        // The stored email is shown as a tool button whose accessible name is the address itself.
        QCOMPARE(page->findChild<QToolButton*>(QStringLiteral("customerEmail"))->accessibleName(),
                 QStringLiteral("salma@mail.tn"));
        QCOMPARE(notices.last().at(1).toString(), QStringLiteral("Customer updated"));
        QCOMPARE(CustomerRepository(m_db->database).count(), 1);
    }

    // Right after a save closes the dialog, its notice lies over "Add Customer": a click there,
    // through the window as a person makes it, opens the dialog again at once.
    void addCustomerAnswersRightAfterASave() {
        QWidget window;
        window.resize(1200, 800);
        auto* page = new CustomersPage(m_services, &window);
        page->resize(window.size());
        // The notice area is a child of the window, so notices are drawn over the page.
        auto* notices = new ui::NoticeArea(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* add = page->findChild<QPushButton*>(QStringLiteral("addCustomerButton"));
        const QPoint addCentre = add->mapTo(&window, add->rect().center());
        // Clicks go to the window's handle at window coordinates, so they reach whatever widget is
        // on top at that point, as a person's click would.
        const auto clickAdd = [&] {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, addCentre);
        };

        CustomerFormModal* form = page->formModal();
        for (const QString& name : {QStringLiteral("Salma Gharbi"), QStringLiteral("Hedi Ayari")}) {
            clickAdd();
            QVERIFY(form->isOpen());
            QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("customerNameField")),
                             name);
            auto* submit = form->findChild<QPushButton*>(QStringLiteral("customerSubmitButton"));
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              submit->mapTo(&window, submit->rect().center()));
            QTRY_VERIFY(!form->isOpen());
            QVERIFY(notices->isVisible());
            // After each save the notice is visible and covers the centre of Add Customer, so the
            // next click must pass through it.
            QVERIFY(notices->geometry().contains(addCentre));
        }
        clickAdd();
        QVERIFY(form->isOpen());
        // Both saves went through, and the third click still opened the dialog.
        QCOMPARE(CustomerRepository(m_db->database).count(), 2);
    }

    void screenshots() {
        if (qEnvironmentVariableIsEmpty("KELVARO_SCREENSHOT_DIR")) {
            QSKIP("set KELVARO_SCREENSHOT_DIR to write the screenshots");
        }
        addCustomers(23);
        // Both languages are shot; the window takes the layout direction I18n reports for each
        // language.
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            m_i18n->setLanguage(language);
            QWidget window;
            window.setLayoutDirection(m_i18n->layoutDirection());
            window.resize(1200, 800);
            auto* page = new CustomersPage(m_services, &window);
            page->resize(window.size());
            window.show();
            QTRY_COMPARE(shownNames(page).size(), 15);
            screenshot(window, QStringLiteral("customers-list-") + language);
            // click() opens the dialog without an event loop pass, so the second shot shows the
            // new-customer form over the list.
            page->findChild<QPushButton*>(QStringLiteral("addCustomerButton"))->click();
            screenshot(window, QStringLiteral("customers-new-") + language);
        }
    }
};

QTEST_MAIN(TestCustomersPage)
#include "tst_customerspage.moc"
