/*
 * Drives the repair detail page as a user would, against a fixture database. It opens repairs by
 * id or tracking id, clicks the status, print, back, pay and contact buttons, and checks the
 * labels, visibility and stored records that follow. Widgets are found by object name through
 * child, which warns when one is missing, and status buttons by their shown text. Each test waits
 * with QTRY until the page's repair object has loaded, since loading finishes after the page is
 * shown. Link opening is swapped for a recorder, so no external program starts.
 */
#include "RepairFixture.h"

#include "components/marketplace/ExternalLinks.h"
#include "components/repair/AddPosItemModal.h"
#include "components/repair/RepairFormat.h"
#include "components/repair/RepairPaymentModal.h"
#include "components/repair/RepairTicketModal.h"
#include "components/ui/Badge.h"
#include "i18n/Money.h"
#include "pages/repairs/RepairDetailPage.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace kelvaro;
using namespace kelvaro::test;
using pages::RepairDetailPage;

class TestRepairDetailPage : public QObject {
    Q_OBJECT

    std::unique_ptr<I18n> m_i18n;

    template <typename T>
    static T* child(QWidget* parent, const char* name) {
        // Searches all descendants by object name; a missing widget logs its name so the failure
        // that follows can be traced.
        T* found = parent->findChild<T*>(QLatin1String(name));
        if (found == nullptr) {
            qWarning("no child %s", name);
        }
        return found;
    }

    static QPushButton* statusButton(RepairDetailPage& page, const QString& status) {
        // All status buttons share one object name, so a status is told apart by the button's
        // text, which is English because the tests run in English.
        for (QPushButton* b : page.findChildren<QPushButton*>(QStringLiteral("statusButton"))) {
            if (b->text() == status) {
                return b;
            }
        }
        return nullptr;
    }

    // Reads the status from the page's own repair object, which is what the page shows, not from
    // the database.
    static bool shows(RepairDetailPage& page, const QString& status) {
        return page.repair().value(QStringLiteral("status")).toString() == status;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_i18n = std::make_unique<I18n>(nullptr);
        // English texts, so labels and notices can be compared as literal strings.
        m_i18n->init({QStringLiteral("en")});
    }

    void unknownRepairShowsNotFound() {
        RepairFixture f;
        // A real repair exists, so the not-found state comes from the unknown id and not from an
        // empty table.
        f.addRepair(80);
        RepairDetailPage page(f.services, QStringLiteral("no-such-repair"));
        page.show();
        QTRY_VERIFY(page.isNotFound());
        QCOMPARE(child<QLabel>(&page, "repairNotFound")->text(),
                 QStringLiteral("Repair not found"));
        QVERIFY(page.repair().isEmpty());
    }

    // Opened by tracking id, the page follows the repair's id, so a status change made there
    // is shown again at once.
    void trackingIdOpensTheSameRepair() {
        RepairFixture f;
        const Repair created = f.addRepair(80);
        RepairDetailPage page(f.services, created.tracking_id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        // The page's repair object keeps the record id under "name".
        QCOMPARE(page.repair().value(QStringLiteral("name")).toString(), created.id);
        // Titled by the tracking id the shop knows; the record's id stays in the details.
        QCOMPARE(child<QLabel>(&page, "repairTitle")->text(), created.tracking_id);
        QCOMPARE(child<QLabel>(&page, "repairId")->text(), created.id);
        // The button of the current status is disabled: a new repair starts in Pending Review, and
        // after the click On Hold takes its place.
        QVERIFY(!statusButton(page, QStringLiteral("Pending Review"))->isEnabled());
        QTest::mouseClick(statusButton(page, QStringLiteral("On Hold")), Qt::LeftButton);
        QTRY_VERIFY(shows(page, QStringLiteral("On Hold")));
        QCOMPARE(child<ui::Badge>(&page, "repairStatusBadge")->text(), QStringLiteral("On Hold"));
        QVERIFY(!statusButton(page, QStringLiteral("On Hold"))->isEnabled());
        QVERIFY(statusButton(page, QStringLiteral("Pending Review"))->isEnabled());

        // The ticket printed from here must carry the status just set, not the one loaded first.
        QTest::mouseClick(child<QToolButton>(&page, "repairPrint"), Qt::LeftButton);
        QVERIFY(page.ticketModal() != nullptr && page.ticketModal()->isOpen());
        QCOMPARE(page.ticketModal()->repair().value(QStringLiteral("status")).toString(),
                 QStringLiteral("On Hold"));
    }

    // The back arrow returns to the screen the repair was opened from; opened first (after a
    // start or a reload), it goes to the repair list.
    void backArrowReturnsToThePreviousScreen() {
        RepairFixture f;
        const Repair created = f.addRepair(80);
        const QString address = QStringLiteral("/repairs/") + created.id;
        // History is /, /customers, then this repair, so going back lands on /customers with /
        // still behind it.
        f.router.navigate(QStringLiteral("/"));
        f.router.navigate(QStringLiteral("/customers"));
        f.router.navigate(address);
        RepairDetailPage page(f.services, created.id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        QTest::mouseClick(child<QToolButton>(&page, "repairBack"), Qt::LeftButton);
        QCOMPARE(f.router.address(), QStringLiteral("/customers"));
        QVERIFY(f.router.canGoBack());

        // A router that holds only this repair's address, as after a start or reload, so there is
        // nothing to go back to.
        Router fresh(address);
        f.services.router = &fresh;
        RepairDetailPage first(f.services, created.id);
        first.show();
        QTest::mouseClick(child<QToolButton>(&first, "repairBack"), Qt::LeftButton);
        QCOMPARE(fresh.address(), QStringLiteral("/repairs"));
        // Points the services back at the fixture's router, so the bundle no longer refers to
        // fresh, which goes away at the end of this test.
        f.services.router = &f.router;
    }

    // Two phones share most checks: each device's items are shown under it, in the
    // checklist's order, whatever order they were stored in.
    void inspectionIsGroupedByDevice() {
        RepairFixture f;
        CreateRepairData data;
        data.customer_name = QStringLiteral("Amel Ben Salah");
        data.devices = {{QStringLiteral("Apple"),
                         QStringLiteral("iPhone 13"),
                         QStringLiteral("smartphone"),
                         {},
                         {},
                         {}},
                        {QStringLiteral("Samsung"),
                         QStringLiteral("Galaxy S21"),
                         QStringLiteral("smartphone"),
                         {},
                         {},
                         {}}};
        const QString screen = QStringLiteral("Touch screen responds accurately across all areas");
        const QString body = QStringLiteral("No physical damage to body");
        const auto item = [](qsizetype device, const QString& name, const QString& status) {
            CreateInspectionItem i;
            i.device_index = device;
            i.item_name = name;
            i.status = status;
            i.is_defective = status == QLatin1String("Fail");
            return i;
        };
        // Stored out of order: the second phone's screen check first, then both of the first
        // phone's checks, then the second phone's body check. The page must still group them per
        // device, screen before body.
        data.device_inspection = {
            item(1, screen, QStringLiteral("Pass")), item(0, screen, QStringLiteral("Fail")),
            item(0, body, QStringLiteral("Pass")), item(1, body, QStringLiteral("Pass"))};
        QFuture<Repair> created = f.repairs.create(data);
        QVERIFY(!settle(created));

        RepairDetailPage page(f.services, created.result().id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        QStringList shown;
        const auto* card = child<QWidget>(&page, "inspectionCard");
        for (const QLabel* label : card->findChildren<QLabel*>()) {
            if (label->objectName() == QLatin1String("inspectionDevice") ||
                label->objectName() == QLatin1String("inspectionName")) {
                shown.append(label->text());
            }
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Apple iPhone 13"), screen, body,
                                     QStringLiteral("Samsung Galaxy S21"), screen, body}));
        // Only the single item with status Fail is marked defective, so exactly one defect marker
        // appears.
        QCOMPARE(card->findChildren<QWidget*>(QStringLiteral("inspectionDefect")).size(), 1);

        // A repair with one device needs no device headings.
        RepairDetailPage single(f.services, f.addRepair(80).id);
        QTRY_VERIFY(!single.repair().isEmpty());
        QVERIFY(single.findChildren<QLabel*>(QStringLiteral("inspectionDevice")).isEmpty());
    }

    void actualCompletionFollowsTheStatus() {
        RepairFixture f;
        const Repair created = f.addRepair(80);
        RepairDetailPage page(f.services, created.id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        auto* actual = child<QLabel>(&page, "actualCompletion");
        // Hidden while the repair is not delivered.
        QVERIFY(!actual->isVisible());
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(statusButton(page, QStringLiteral("Delivered")), Qt::LeftButton);
        QTRY_VERIFY(shows(page, QStringLiteral("Delivered")));
        QVERIFY(actual->isVisible());
        QVERIFY(!actual->text().isEmpty());
        QVERIFY(postedTexts(notices).contains(QStringLiteral("Status updated")));
        QTest::mouseClick(statusButton(page, QStringLiteral("In Progress")), Qt::LeftButton);
        QTRY_VERIFY(shows(page, QStringLiteral("In Progress")));
        QVERIFY(!actual->isVisible());
        // Moving back out of Delivered clears the stored completion time too, not only the label.
        QCOMPARE(f.reread(created.id).completed_at, std::nullopt);
    }

    void typedTextsShowAsTyped() {
        RepairFixture f;
        // Markup, an ampersand and an image tag must show as typed, so the label has to be plain
        // text rather than rich text.
        const QString notes = QStringLiteral("<b>fragile</b> & <i>écran</i> <img src=x>");
        const Repair created =
            f.addRepair(80, 0, notes, QStringLiteral("+216 20 111 222?subject=x&body=y"),
                        QStringLiteral("amel@example.tn?cc=other@example.tn"));
        RepairDetailPage page(f.services, created.id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        auto* shown = child<QLabel>(&page, "customerNotes");
        QCOMPARE(shown->text(), notes);
        QCOMPARE(shown->textFormat(), Qt::PlainText);

        // Call and mail links carry the whole typed value, encoded, and no query part.
        QList<QUrl> opened;
        // The opener records each address instead of launching a program; it is reset afterwards
        // so later tests get the default again.
        marketplace::links::setOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QTest::mouseClick(child<QPushButton>(&page, "customerPhone"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(&page, "customerEmail"), Qt::LeftButton);
        marketplace::links::setOpener({});
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).scheme(), QStringLiteral("tel"));
        QCOMPARE(opened.at(1).scheme(), QStringLiteral("mailto"));
        for (const QUrl& url : opened) {
            QVERIFY2(!url.hasQuery(), qPrintable(url.toString()));
        }
        QCOMPARE(opened.at(0).path(), QStringLiteral("+216 20 111 222?subject=x&body=y"));
        QCOMPARE(opened.at(1).path(), QStringLiteral("amel@example.tn?cc=other@example.tn"));
    }

    // 40.30 + 9.80 pays 50.10 in full, though the sum of the doubles falls short of it.
    void paidInFullAtCurrencyPrecision() {
        RepairFixture f;
        // A total of 50.10 with 40.30 paid in advance leaves 9.80, which the payment dialog
        // prefills.
        const Repair created = f.addRepair(50.10, 40.30);
        RepairDetailPage page(f.services, created.id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        auto* pay = child<QPushButton>(&page, "repairPay");
        QVERIFY(pay->isVisible());
        QTest::mouseClick(pay, Qt::LeftButton);
        auto* modal = page.paymentModal();
        QVERIFY(modal->isOpen());
        auto* amount = child<QLineEdit>(modal, "paymentAmount");
        QCOMPARE(amount->text(), QStringLiteral("9.80"));
        QTest::mouseClick(child<QPushButton>(modal, "paymentConfirm"), Qt::LeftButton);
        // Paying the whole balance moves the repair to Completed and hides the pay button.
        QTRY_VERIFY(shows(page, QStringLiteral("Completed")));
        QVERIFY(!pay->isVisible());
        QCOMPARE(child<QLabel>(&page, "paidAmount")->text(), QStringLiteral("50.10 TND"));
        QVERIFY(child<QLabel>(&page, "actualCompletion")->isVisible());
        // The balance is taken at currency precision, so it is exactly zero here.
        QCOMPARE(repair::balanceOf(page.repair()), 0.0);
        QCOMPARE(money::format(50.10 - (40.30 + 9.80)), QStringLiteral("0.00 TND"));
    }

    // Each button shown says what it does: its text, or an icon button's tooltip.
    void everyButtonIsNamed() {
        RepairFixture f;
        const Repair created =
            f.addRepair(120, 20, QStringLiteral("Coque à garder"), QStringLiteral("20 111 222"),
                        QStringLiteral("amel@example.tn"));
        // The page sits in a sized window so that its buttons are laid out and visible, since only
        // visible buttons are checked.
        QWidget window;
        window.resize(1200, 800);
        auto* layout = new QVBoxLayout(&window);
        auto* page = new RepairDetailPage(f.services, created.id);
        layout->addWidget(page);
        window.show();
        QTRY_VERIFY(!page->repair().isEmpty());
        const auto unnamed = [&window] {
            QStringList names;
            for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
                // A button's accessible name comes from its text or, for an icon button, its
                // tooltip; a button with neither is reported by its object name.
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
                if (b->isVisible() &&
                    (a == nullptr || a->text(QAccessible::Name).trimmed().isEmpty())) {
                    names.append(b->objectName());
                }
            }
            return names;
        };
        QCOMPARE(unnamed(), QStringList());
        QTest::mouseClick(child<QPushButton>(page, "repairPay"), Qt::LeftButton);
        QVERIFY(page->paymentModal()->isOpen());
        QCOMPARE(unnamed(), QStringList());
        // The payment dialog is closed first, so the next check covers the item picker's buttons
        // without it.
        page->paymentModal()->close();
        QTest::mouseClick(child<QPushButton>(page, "addPosService"), Qt::LeftButton);
        QVERIFY(page->itemPicker()->isOpen());
        QCOMPARE(unnamed(), QStringList());
    }

    void repairWithoutTotalOffersNoPayment() {
        RepairFixture f;
        // A total of 0 stores no defect line, so there is nothing to pay; with no notes given, the
        // notes card stays hidden too.
        const Repair created = f.addRepair(0);
        RepairDetailPage page(f.services, created.id);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());
        QVERIFY(!child<QPushButton>(&page, "repairPay")->isVisible());
        QVERIFY(!child<QWidget>(&page, "marketplaceOrders")->isVisible());
        QVERIFY(!child<QWidget>(&page, "notesCard")->isVisible());
    }
};

QTEST_MAIN(TestRepairDetailPage)
#include "tst_repairdetailpage.moc"
