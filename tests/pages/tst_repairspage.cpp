/*
 * Tests the repairs page at two levels: the pure narrowing rule repairs::passes against a table of
 * single records, and a shown RepairsPage backed by a real test database. Screen connects a
 * RepositoryFixture, a query cache and a router through Services, seeds repairs with plain SQL
 * inserts and builds sized, shown pages. Each widget test then drives the page through named
 * children (status filter, search field, date edits, pagination, view toggle, card lists). It
 * reads results back through shownRepairs, currentPage, router path and the views' models. QTRY_
 * checks wait where results only appear once the page has loaded.
 */
#include "../repositories/RepositoryFixture.h"

#include "components/repair/RepairTicketModal.h"
#include "components/ui/Badge.h"
#include "components/ui/Pagination.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "db/SqlValue.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "pages/repairs/RepairsLogic.h"
#include "pages/repairs/RepairsPage.h"
#include "store/Router.h"
#include "utils/Identifiers.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QHelpEvent>
#include <QListView>
#include <QShowEvent>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace kelvaro;
using namespace kelvaro::pages;
using namespace kelvaro::test;

namespace {

// One database, cache and router per test. The page built from it points at these members, so the
// page must be destroyed before the Screen; each test declares the page after the Screen for this
// reason.
struct Screen {
    RepositoryFixture f;
    hooks::QueryCache cache{nullptr};
    Router router;
    Services services;

    Screen() {
        services.database = &f.database;
        services.queryCache = &cache;
        services.router = &router;
    }

    // A repair booked `minutesAgo` minutes ago with one device and, unless told otherwise, one
    // defect; its tracking id is "REP-<n>".
    QString repair(int n, const QString& status, int minutesAgo,
                   const QString& estimatedCompletion = QString()) {
        // Each repair gets its own generated row id. The tracking id is only the display label;
        // tests compare against the returned row id.
        const QString id = newId();
        // Creation time runs back 60 seconds per minute asked for. For example, minutesAgo 10
        // gives a time 600 s before now in UTC, stored as both created_at and updated_at.
        const QString at = isoTimestamp(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
        // Priority and total are fixed; an empty estimatedCompletion is stored as SQL NULL, which
        // overdueFilter relies on for "no expected date".
        f.db().run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, status, "
                                  "priority, total_amount, estimated_completion, created_at, "
                                  "updated_at) VALUES (?, ?, ?, ?, 'Normal', 50, ?, ?, ?)"),
                   {id, QStringLiteral("REP-%1").arg(n), QStringLiteral("Customer %1").arg(n),
                    status,
                    estimatedCompletion.isEmpty() ? db::sqlNull() : QVariant(estimatedCompletion),
                    at, at});
        // Every seeded repair gets exactly one device whose password is '0000'; printFromCard
        // checks that this value reaches the ticket.
        f.db().run(QStringLiteral("INSERT INTO repair_devices (id, repair_id, brand, device_name, "
                                  "device_type, device_password) VALUES (?, ?, 'Apple', "
                                  "'iPhone 12', 'Smartphone', '0000')"),
                   {newId(), id});
        // Returns the row id, matched later against a record's "name" and the detail route.
        return id;
    }

    // Shown at a fixed size: isVisible on children is false until the window is shown, and
    // visualRect needs real geometry for the click and tooltip positions.
    std::unique_ptr<RepairsPage> page(const QString& query = {}) {
        auto page = std::make_unique<RepairsPage>(services, query);
        page->resize(1200, 800);
        page->show();
        return page;
    }
};

// A record shaped as the narrowing rule reads it, with "name" holding the repair id; the row
// "repair id" matches its middle "3c-uu".
QJsonObject booked(const QString& bookingDate, const QString& status = "In Progress") {
    return QJsonObject{{"name", "0f3c-uuid"},
                       {"tracking_id", "REP-260305-0042"},
                       {"customer_name", "Amel Gharbi"},
                       {"device", "Galaxy S21"},
                       {"status", status},
                       {"booking_date", bookingDate}};
}

// Card lists of the board columns not hidden, in findChildren order; a status filter shows up as a
// shorter list.
QList<QListView*> visibleColumns(RepairsPage& page) {
    QList<QListView*> views;
    for (QWidget* column : page.findChildren<QWidget*>("boardColumn")) {
        if (column->isVisible()) {
            views.append(column->findChild<QListView*>("columnCards"));
        }
    }
    return views;
}

// Same walk, returning each visible column's "status" property so tests compare which columns
// remain.
QStringList visibleColumnStatuses(RepairsPage& page) {
    QStringList statuses;
    for (QWidget* column : page.findChildren<QWidget*>("boardColumn")) {
        if (column->isVisible()) {
            statuses.append(column->property("status").toString());
        }
    }
    return statuses;
}

} // namespace

class TestRepairsPage : public QObject {
    Q_OBJECT

private slots:
    // Test mode points standard paths at test locations, so the run stays clear of the user's own
    // data folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The three narrowing rules on one repair booked on 5 March 2026 at 10:30 local time.
    void narrowing_data() {
        QTest::addColumn<QJsonObject>("repair");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("shown");
        // Built in local time so that "within the days" holds in any time zone.
        const QString march5 =
            isoTimestamp(QDateTime(QDate(2026, 3, 5), QTime(10, 30), Qt::LocalTime));
        const QJsonObject repair = booked(march5);
        // A null date means that bound is not set.
        const QDate none;
        QTest::newRow("nothing set") << repair << ""
                                     << "" << none << none << true;
        QTest::newRow("customer, any case") << repair << "aMEL"
                                            << "" << none << none << true;
        QTest::newRow("device") << repair << "s21"
                                << "" << none << none << true;
        QTest::newRow("tracking id") << repair << "0042"
                                     << "" << none << none << true;
        QTest::newRow("repair id") << repair << "3c-uu"
                                   << "" << none << none << true;
        QTest::newRow("text elsewhere") << repair << "iphone"
                                        << "" << none << none << false;
        QTest::newRow("same status") << repair << ""
                                     << "In Progress" << none << none << true;
        QTest::newRow("other status") << repair << ""
                                      << "Completed" << none << none << false;
        QTest::newRow("within the days") << repair << ""
                                         << "" << QDate(2026, 3, 5) << QDate(2026, 3, 5) << true;
        QTest::newRow("before the range") << repair << ""
                                          << "" << QDate(2026, 3, 6) << QDate(2026, 3, 9) << false;
        // A reversed range covers the days between its ends: 5 back to 1 and 9 back to 5 both
        // contain 5 March.
        QTest::newRow("reversed, booked on the later day")
            << repair << ""
            << "" << QDate(2026, 3, 5) << QDate(2026, 3, 1) << true;
        QTest::newRow("reversed, booked on the earlier day")
            << repair << ""
            << "" << QDate(2026, 3, 9) << QDate(2026, 3, 5) << true;
        // A start date with no end narrows nothing, even one after the booking.
        QTest::newRow("start date alone") << repair << ""
                                          << "" << QDate(2026, 3, 9) << none << true;
        // A record with no booking date passes any range; one with an unreadable date passes none.
        QTest::newRow("no booking date") << booked("") << ""
                                         << "" << QDate(2026, 3, 9) << QDate(2026, 3, 10) << true;
        QTest::newRow("unreadable booking date")
            << booked("someday") << ""
            << "" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << false;
        // The database form carries no zone and is read as UTC, so the expected result follows the
        // machine's zone. At UTC+11 it is 21:30 on the 5th and shown; at UTC-11 it is 23:30 on the
        // 4th and hidden.
        QTest::newRow("database form, UTC")
            << booked("2026-03-05 10:30:00") << ""
            << "" << QDate(2026, 3, 5) << QDate(2026, 3, 5)
            << (QDateTime(QDate(2026, 3, 5), QTime(10, 30), Qt::UTC).toLocalTime().date() ==
                QDate(2026, 3, 5));
    }
    void narrowing() {
        QFETCH(QJsonObject, repair);
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, shown);
        // The filter is brace-built in the order search, status, start, end.
        QCOMPARE(repairs::passes(repair, {search, status, start, end}), shown);
    }

    // Choosing a status leaves that status's column alone, even when it is empty; clearing the
    // filter brings every column back with its count.
    void boardColumnsUnderStatusFilter() {
        Screen s;
        s.repair(1, "Pending Review", 10);
        s.repair(2, "Pending Review", 20);
        s.repair(3, "In Progress", 30);
        auto page = s.page();
        // With no status chosen all eight status columns are shown, empty ones included.
        QTRY_COMPARE(visibleColumnStatuses(*page).size(), 8);
        const auto countOf = [&](const QString& status) {
            for (QWidget* column : page->findChildren<QWidget*>("boardColumn")) {
                if (column->property("status") == status) {
                    return column->findChild<ui::Badge*>("columnCount")->text();
                }
            }
            return QString();
        };
        // Counts are compared as badge text; an empty column still reads "0".
        QCOMPARE(countOf("Pending Review"), "2");
        QCOMPARE(countOf("Cancelled"), "0");
        // Checks every non-empty column's model for consistency; the tester runs its checks when
        // constructed, so the loop body needs nothing else.
        for (QListView* view : visibleColumns(*page)) {
            // An empty column hides its view, which then holds no model (see
            // ui::hideRowsWhileHidden).
            if (view->model() != nullptr) {
                QAbstractItemModelTester tester(view->model());
            }
        }

        auto* filter = page->findChild<QComboBox*>("statusFilter");
        // Entries are found by their item data, which holds the status; index 0 is the entry that
        // clears the filter.
        filter->setCurrentIndex(filter->findData("In Progress"));
        QCOMPARE(visibleColumnStatuses(*page), QStringList{"In Progress"});
        QCOMPARE(visibleColumns(*page).first()->model()->rowCount(), 1);
        filter->setCurrentIndex(filter->findData("Cancelled"));
        QCOMPARE(visibleColumnStatuses(*page), QStringList{"Cancelled"});
        filter->setCurrentIndex(0);
        QCOMPARE(visibleColumnStatuses(*page).size(), 8);
    }

    // Of 60 repairs the list holds the 50 newest, ten a page; narrowing from page 3 to fewer
    // than 11 repairs returns to page 1.
    void pagingFromPageThree() {
        Screen s;
        for (int n = 1; n <= 60; ++n) {
            // Repair n was made n minutes ago, so REP-1 is newest and REP-60 oldest; even numbers
            // are Completed and odd ones On Hold.
            s.repair(n, n % 2 == 0 ? "Completed" : "On Hold", n);
        }
        auto page = s.page();
        // Only the 50 newest, REP-1 to REP-50, are loaded.
        QTRY_COMPARE(page->shownRepairs().size(), 50);
        QTest::mouseClick(page->findChild<QAbstractButton*>("listViewButton"), Qt::LeftButton);
        QCOMPARE(page->view(), RepairsPage::View::List);
        auto* pagination = page->findChild<ui::Pagination*>("repairPagination");
        QCOMPARE(pagination->pageCount(), 5);
        // Changing the page by signal instead of a click; page 3 starts at the 21st newest,
        // REP-21.
        emit pagination->pageChanged(3);
        QCOMPARE(page->currentPage(), 3);
        auto* list = page->findChild<QListView*>("repairList");
        QAbstractItemModelTester tester(list->model());
        QCOMPARE(list->model()->rowCount(), 10);
        QCOMPARE(list->model()
                     ->index(0, 0)
                     .data(ui::RecordListModel::RecordRole)
                     .toJsonObject()
                     .value("tracking_id"),
                 "REP-21");

        // An older repair is not among the 50.
        auto* search = page->findChild<ui::SearchInput*>("repairSearch");
        // REP-55 is among the ten oldest that were never loaded, so nothing matches and the empty
        // state shows.
        QTest::keyClicks(search, "rep-55");
        QVERIFY(page->shownRepairs().isEmpty());
        QVERIFY(page->findChild<QWidget*>("repairsEmpty")->isVisible());

        search->clear();
        // After clearing, the empty value is emitted by hand so the page sees the search end.
        emit search->valueChanged(QString());
        QCOMPARE(page->shownRepairs().size(), 50);
        emit pagination->pageChanged(3);
        auto* filter = page->findChild<QComboBox*>("statusFilter");
        // On Hold is the odd numbers among REP-1 to REP-50, 25 repairs; a filter change from page
        // 3 returns to page 1.
        filter->setCurrentIndex(filter->findData("On Hold"));
        QCOMPARE(page->shownRepairs().size(), 25);
        QCOMPARE(page->currentPage(), 1);
        emit pagination->pageChanged(3);
        // Page 3 of 25 holds items 21 to 25, so 5 rows.
        QCOMPARE(list->model()->rowCount(), 5);
        page->findChild<QDateEdit*>("startDate")->setDate(QDate::currentDate());
        QCOMPARE(page->shownRepairs().size(), 25); // a start date alone narrows nothing
        QCOMPARE(page->currentPage(), 1);          // but any change returns to page 1
        emit pagination->pageChanged(3);
        // Start today and end yesterday make a reversed range. It covers both days, so repairs
        // made in the last hour stay shown even just after midnight.
        page->findChild<QDateEdit*>("endDate")->setDate(QDate::currentDate().addDays(-1));
        QCOMPARE(page->currentPage(), 1);
        QCOMPARE(page->shownRepairs().size(), 25); // reversed: yesterday and today

        // One page of results: no pagination.
        QTest::keyClicks(search, "REP-1");
        QCOMPARE(page->shownRepairs().size(), 6); // REP-1, REP-11 ... REP-49 that are on hold
        QVERIFY(!pagination->isVisible());
    }

    // The dashboard's link: the open repairs past their expected completion, then all again
    // when only the query changes.
    void overdueFilter() {
        Screen s;
        const QString past = isoTimestamp(QDateTime::currentDateTimeUtc().addDays(-1));
        const QString future = isoTimestamp(QDateTime::currentDateTimeUtc().addDays(1));
        // Only this one is open and past its expected date. REP-2 is Delivered, REP-3 is due
        // tomorrow and REP-4 has no expected date.
        const QString late = s.repair(1, "In Progress", 10, past);
        s.repair(2, "Delivered", 20, past);
        s.repair(3, "In Progress", 30, future);
        s.repair(4, "Pending Review", 40);
        auto page = s.page("filter=overdue");
        QTRY_COMPARE(page->shownRepairs().size(), 1);
        QCOMPARE(page->shownRepairs().first().value("name").toString(), late);
        QVERIFY(page->findChild<QWidget*>("overdueBanner")->isVisible());
        // Changing only the route query drops the overdue filter and hides its banner; setting it
        // again brings the filter back.
        page->setRouteQuery(QString());
        QTRY_COMPARE(page->shownRepairs().size(), 4);
        QVERIFY(!page->findChild<QWidget*>("overdueBanner")->isVisible());
        page->setRouteQuery("filter=overdue");
        QTRY_COMPARE(page->shownRepairs().size(), 1);
    }

    // Printing reads the whole repair (its password included) and opens the reprint dialog;
    // an unknown repair only logs; a card press elsewhere opens the detail screen.
    void printFromCard() {
        Screen s;
        const QString id = s.repair(7, "Pending Review", 5);
        auto page = s.page();
        QTRY_VERIFY(!visibleColumns(*page).isEmpty());
        QCOMPARE(visibleColumns(*page).first()->model()->rowCount(), 1);
        QListView* cards = visibleColumns(*page).first();
        const QModelIndex card = cards->model()->index(0, 0);
        // The print button is painted, so its rectangle comes from the delegate's own layout for
        // this card and direction.
        const QRect print = repairs::RepairCardDelegate::printRect(cards->visualRect(card),
                                                                   cards->layoutDirection());
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, print.center());
        // Printing is flagged at once and cleared only after the full repair has loaded and the
        // modal has opened.
        QVERIFY(page->isPrinting(id));
        QTRY_VERIFY(page->ticketModal() && page->ticketModal()->isOpen());
        QVERIFY(!page->isPrinting(id));
        QCOMPARE(page->ticketModal()->repair().value("device_password").toString(), "0000");
        QVERIFY(page->ticketModal()->receipt().plainText().contains("REP-7"));
        page->ticketModal()->close();
        // Closing the modal releases it, so ticketModal returns null again.
        QTRY_VERIFY(!page->ticketModal());

        // The warning is declared in advance; QTest fails the test if it is not emitted.
        QTest::ignoreMessage(QtWarningMsg, "Error loading repair for print: Repair not found");
        page->printRepair("no-such-repair");
        QTRY_VERIFY(!page->isPrinting("no-such-repair"));
        QVERIFY(!page->ticketModal());

        // A press 20 px into the card, away from the print button, navigates to the repair's
        // detail route.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {},
                          cards->visualRect(card).topLeft() + QPoint(20, 20));
        QCOMPARE(s.router.path(), QString("/repairs/" + id));
    }

    // The painted print buttons show their tooltip like real buttons and are named on their
    // list for screen readers.
    void paintedPrintButtonsAreNamed() {
        Screen s;
        s.repair(7, "Pending Review", 5);
        auto page = s.page();
        QTRY_VERIFY(!visibleColumns(*page).isEmpty());
        QListView* cards = visibleColumns(*page).first();
        // Sends a ToolTip help event straight to the viewport, as hovering would, and reads back
        // the shown tip; it gives an empty string when no tip appears.
        const auto tipAt = [](QListView* view, const QPoint& at) {
            QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(view->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        const QRect card = cards->visualRect(cards->model()->index(0, 0));
        QCOMPARE(
            tipAt(cards,
                  repairs::RepairCardDelegate::printRect(card, cards->layoutDirection()).center()),
            QStringLiteral("Print"));
        // The view's accessible description names the painted button for screen readers.
        QVERIFY(cards->accessibleDescription().startsWith(QStringLiteral("Print: ")));

        // The list view paints its own print button, with the longer label "Print Ticket".
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("listViewButton")),
                          Qt::LeftButton);
        auto* list = page->findChild<QListView*>(QStringLiteral("repairList"));
        QTRY_COMPARE(list->model()->rowCount(), 1);
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QCOMPARE(
            tipAt(list,
                  repairs::RepairRowDelegate::printRect(row, list->layoutDirection()).center()),
            QStringLiteral("Print Ticket"));
        QVERIFY(list->accessibleDescription().startsWith(QStringLiteral("Print Ticket: ")));
    }

    // An empty date field's calendar opens on the current month.
    void emptyDatePickersOpenOnToday() {
        Screen s;
        auto page = s.page();
        auto* start = page->findChild<QDateEdit*>(QStringLiteral("startDate"));
        // The calendar as its popup shows it (a popup does not open on the offscreen platform).
        QShowEvent shown;
        // The popup cannot open on the offscreen platform, so a show event is sent to the calendar
        // to run its show handling directly.
        QCoreApplication::sendEvent(start->calendarWidget(), &shown);
        QCOMPARE(start->calendarWidget()->yearShown(), QDate::currentDate().year());
        QCOMPARE(start->calendarWidget()->monthShown(), QDate::currentDate().month());
        // The date stays at the minimum date, meaning the field is still empty after the calendar
        // moved to today.
        QCOMPARE(start->date(), start->minimumDate()); // still no date chosen
    }
};

// Builds the application and runs every private slot in order; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestRepairsPage)
#include "tst_repairspage.moc"
