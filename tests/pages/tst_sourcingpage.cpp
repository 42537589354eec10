/*
 * Tests the sourcing page that lists the marketplace part orders of repairs. Each scenario builds
 * a Screen over a fixture database, seeds repairs and order lines with raw SQL, opens a
 * SourcingPage, and drives it through the search box, the status list, the painted action buttons
 * and the reception dialog. Checks read the page's model, polled with QTRY_* macros rather than
 * read once, and query the database directly for statuses, prices, repair products and totals. The
 * price parser and the status-to-action mapping are checked on their own with data rows.
 */
#include "../repositories/RepositoryFixture.h"

#include "components/ui/SearchInput.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/sourcing/ReceptionModal.h"
#include "pages/sourcing/SourcingPage.h"
#include "pages/sourcing/SourcingTable.h"
#include "store/Router.h"
#include "utils/Identifiers.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::pages;
using namespace kelvaro::test;

namespace {

// Owns every collaborator the page needs and hands them out through services. The fields are
// declared before services, so they are destroyed after it and the pointers set in the constructor
// never outlive what they point to.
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

    // Seeds a repair waiting for parts, with the tracking id "REP-" plus id. `total` is the
    // starting total_amount, which receptions raise: 100 becomes 172.5 after a part received at
    // 72.5.
    void repair(const QString& id, double total) {
        const QString now = isoTimestamp();
        f.db().run(QStringLiteral("INSERT INTO repairs (id, tracking_id, customer_name, status, "
                                  "total_amount, created_at, updated_at) VALUES (?, ?, 'Amel', "
                                  "'Waiting for Parts', ?, ?, ?)"),
                   {id, QString(QStringLiteral("REP-") + id), total, now, now});
    }

    // Seeds one order line and returns its generated id. The supplier price is derived as price /
    // 1.5, so 60 gives 40. ordered_at is minutesAgo minutes in the past, which sets the
    // newest-first order: a line at 10 minutes comes before one at 30.
    QString line(const QString& repairId, const QString& name, const QString& status, double price,
                 int minutesAgo) {
        const QString id = newId();
        f.db().run(QStringLiteral("INSERT INTO repair_marketplace_orders (id, repair_id, item_id, "
                                  "item_name, supplier_price, selling_price, status, ordered_at) "
                                  "VALUES (?, ?, 'offer-1', ?, ?, ?, ?, ?)"),
                   {id, repairId, name, price / 1.5, price, status,
                    isoTimestamp(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo))});
        return id;
    }

    int products(const QString& repairId) {
        return f
            .scalar(QStringLiteral("SELECT COUNT(*) FROM repair_products WHERE repair_id = ?"),
                    {repairId})
            .toInt();
    }
    double total(const QString& repairId) {
        return f.scalar(QStringLiteral("SELECT total_amount FROM repairs WHERE id = ?"), {repairId})
            .toDouble();
    }
    // The column name is placed in the query text while the line id is bound, so `name` must be a
    // column of repair_marketplace_orders.
    QVariant column(const QString& lineId, const char* name) {
        return f.scalar(QStringLiteral("SELECT ") + QLatin1String(name) +
                            QStringLiteral(" FROM repair_marketplace_orders WHERE id = ?"),
                        {lineId});
    }

    // The page is sized and shown so the table lays out its rows. press() relies on visualRect
    // returning real cell geometry.
    std::unique_ptr<SourcingPage> page() {
        auto page = std::make_unique<SourcingPage>(services);
        page->resize(1200, 800);
        page->show();
        return page;
    }
};

// Presses a line's painted button in the actions column.
bool press(SourcingPage& page, const QString& lineId, sourcing::Action action) {
    auto* table = page.findChild<QTableView*>("sourcingTable");
    for (int row = 0; row < page.model()->rowCount(); ++row) {
        const QJsonObject line = page.model()->line(row);
        if (line.value("id").toString() != lineId) {
            continue;
        }
        // Button rectangles come from the delegate's own layout, given the cell rect, font and
        // direction used for painting, so the click lands where the button is drawn. The result is
        // false when the line is absent or the action is not offered, which lets tests assert that
        // a button has gone.
        const QModelIndex cell = page.model()->index(row, sourcing::SourcingTableModel::Actions);
        for (const auto& [found, rect] : sourcing::SourcingDelegate::buttons(
                 line, table->visualRect(cell), table->font(), table->layoutDirection())) {
            if (found == action) {
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The private slots run in declaration order. initTestCase runs first, so every later text
// comparison sees the French strings.
class TestSourcingPage : public QObject {
    Q_OBJECT
    kelvaro::I18n m_french{nullptr};

private slots:
    // The texts these tests pin are the French ones.
    void initTestCase() {
        // Standard paths point at test locations, keeping the fixture's files away from real user
        // data.
        QStandardPaths::setTestModeEnabled(true);
        m_french.setLanguage(QStringLiteral("fr"));
    }

    // Prices typed the French (or Arabic) way; anything else is refused, never taken as 0.
    void readPrice_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("price");
        QTest::newRow("comma") << "12,5" << true << 12.5;
        QTest::newRow("point") << "12.50" << true << 12.5;
        QTest::newRow("Arabic digits and mark") << "١٢٫٥" << true << 12.5;
        QTest::newRow("emptied") << "  " << true << 0.0;
        QTest::newRow("words") << "douze" << false << 0.0;
        QTest::newRow("trailing text") << "12 TND" << false << 0.0;
        QTest::newRow("negative") << "-3" << false << 0.0;
    }
    void readPrice() {
        QFETCH(QString, typed);
        QFETCH(bool, readable);
        QFETCH(double, price);
        // In Optional mode a blank field reads as 0, while unreadable text yields no amount at
        // all. The "emptied" and "words" rows tell these two cases apart.
        const std::optional<double> read = money::read(typed, money::Optional).amount;
        QCOMPARE(read.has_value(), readable);
        if (readable) {
            QCOMPARE(*read, price);
        }
    }

    // "Réceptionner" until a line is received or cancelled; "Expédié" only while ordered.
    void actionsByStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("ordered") << "Ordered" << QStringList{"Réceptionner", "Expédié"};
        QTest::newRow("shipped") << "Shipped" << QStringList{"Réceptionner"};
        QTest::newRow("received") << "Received" << QStringList{};
        QTest::newRow("cancelled") << "Cancelled" << QStringList{};
    }
    void actionsByStatus() {
        QFETCH(QString, status);
        QFETCH(QStringList, actions);
        QStringList texts;
        // Only the status field is given, so the offered actions depend on nothing else in a line.
        for (sourcing::Action action : sourcing::actionsFor(QJsonObject{{"status", status}})) {
            texts.append(sourcing::actionText(action));
        }
        QCOMPARE(texts, actions);
    }

    // Newest first; the search looks in the part's name and the repair id in any case, the
    // status list narrows; nothing left shows the empty state.
    void searchAndStatus() {
        Screen s;
        s.repair("abc-123", 100);
        s.repair("xyz-789", 100);
        s.line("abc-123", "Écran OLED (OEM)", "Ordered", 60, 30);
        s.line("xyz-789", "Batterie (PREMIUM)", "Shipped", 30, 10);
        auto page = s.page();
        QTRY_COMPARE(page->model()->rowCount(), 2);
        // The tester watches the model through the filter changes below and fails on inconsistent
        // row signals.
        QAbstractItemModelTester tester(page->model());
        // Batterie was ordered 10 minutes ago and Écran 30, so Batterie is row 0.
        QCOMPARE(page->model()->line(0).value("item_name").toString(), "Batterie (PREMIUM)");
        QCOMPARE(page->model()->index(1, sourcing::SourcingTableModel::Repair).data().toString(),
                 "#abc-123");
        auto* search = page->findChild<ui::SearchInput*>("sourcingSearch");
        // Upper-case "ABC" still matches the repair id "abc-123".
        QTest::keyClicks(search, "ABC");
        QTRY_COMPARE(page->model()->rowCount(), 1);
        search->clear();
        // setText bypasses key events. Lower-case "écran" must still match "Écran", whose accented
        // capital differs.
        search->setText(QStringLiteral("écran")); // typed through an input method
        QTRY_COMPARE(page->model()->rowCount(), 1);
        QCOMPARE(page->model()->line(0).value("item_name").toString(), "Écran OLED (OEM)");
        search->clear();
        // The empty value is emitted so the page drops the search filter before the status filter
        // is tested.
        emit search->valueChanged(QString());
        auto* status = page->findChild<QComboBox*>("sourcingStatus");
        status->setCurrentIndex(status->findData("Cancelled"));
        QTRY_COMPARE(page->model()->rowCount(), 0);
        QTRY_VERIFY(page->findChild<QWidget*>("sourcingEmpty")->isVisible());
        status->setCurrentIndex(status->findData("Shipped"));
        QTRY_COMPARE(page->model()->rowCount(), 1);
    }

    // A shop with years of parts reads a page of them at a time, newest first; "Show more"
    // adds the next page and goes once nothing is left.
    void longHistoryReadsAPageAtATime() {
        Screen s;
        s.repair("abc-123", 100);
        // minutesAgo is 300 - i, so Part 204 is the newest line and Part 0 the oldest.
        for (int i = 0; i < 205; ++i) {
            s.line("abc-123", QStringLiteral("Part %1").arg(i), "Received", 10, 300 - i);
        }
        auto page = s.page();
        // The first read stops at 200 of the 205 lines.
        QTRY_COMPARE(page->model()->rowCount(), 200);
        QCOMPARE(page->model()->line(0).value("item_name").toString(), "Part 204");
        auto* more = page->findChild<QPushButton*>("sourcingMore");
        QVERIFY(more->isVisible());
        QCOMPARE(more->accessibleName(), more->text());
        more->click();
        // The next page brings the remaining 5, leaving nothing further, so the button hides.
        QTRY_COMPARE(page->model()->rowCount(), 205);
        QVERIFY(!more->isVisible());
        QCOMPARE(page->model()->line(204).value("item_name").toString(), "Part 0");
    }

    // "Expédié" ships the line at its price; the screen reads the lines again.
    void shipping() {
        Screen s;
        s.repair("r1", 100);
        const QString id = s.line("r1", "Écran", "Ordered", 60, 5);
        auto page = s.page();
        QTRY_COMPARE(page->model()->rowCount(), 1);
        QVERIFY(press(*page, id, sourcing::Action::Ship));
        QTRY_COMPARE(page->model()->line(0).value("status").toString(), "Shipped");
        // Shipping changes only the status. The selling price stays at the seeded 60.
        QCOMPARE(s.column(id, "selling_price").toDouble(), 60.0);
        // Once the line is Shipped, Ship is no longer offered, so press finds no button.
        QVERIFY(!press(*page, id, sourcing::Action::Ship));
    }

    // A cancelled dialog writes nothing; a price typed with a comma is stored as typed; text
    // that is not a price blocks the confirmation; the part joins the repair once, however many
    // receptions follow.
    void receptionAddsThePartOnce() {
        Screen s;
        s.repair("r1", 100);
        const QString id = s.line("r1", "Écran OLED (OEM)", "Shipped", 60, 5);
        auto page = s.page();
        QTRY_COMPARE(page->model()->rowCount(), 1);

        QVERIFY(press(*page, id, sourcing::Action::Receive));
        QTRY_VERIFY(page->receptionModal() && page->receptionModal()->isOpen());
        QTest::mouseClick(page->receptionModal()->findChild<QPushButton*>("cancelReception"),
                          Qt::LeftButton);
        // The page drops its dialog pointer once the dialog closes, whether it was cancelled or
        // confirmed.
        QTRY_VERIFY(!page->receptionModal());
        QCOMPARE(s.column(id, "status").toString(), "Shipped");
        QCOMPARE(s.products("r1"), 0);

        QVERIFY(press(*page, id, sourcing::Action::Receive));
        QTRY_VERIFY(page->receptionModal());
        sourcing::ReceptionModal* dialog = page->receptionModal();
        auto* price = dialog->findChild<QLineEdit*>("receptionPrice");
        auto* confirm = dialog->findChild<QPushButton*>("confirmReception");
        // The field is prefilled from the line's selling price with two decimals.
        QCOMPARE(price->text(), "60.00");
        // Unreadable text disables the confirmation and shows the error label rather than falling
        // back to 0.
        price->setText("soixante");
        QVERIFY(!confirm->isEnabled());
        QVERIFY(dialog->findChild<QLabel*>("receptionPriceError")->isVisible());
        price->setText("72,5");
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!page->receptionModal());
        QCOMPARE(s.column(id, "status").toString(), "Received");
        QCOMPARE(s.column(id, "selling_price").toDouble(), 72.5);
        QCOMPARE(s.products("r1"), 1);
        // The repair's total grows by the received price: 100 + 72.5 = 172.5.
        QCOMPARE(s.total("r1"), 172.5);
        QTRY_COMPARE(page->model()->line(0).value("status").toString(), "Received");
        QVERIFY(!press(*page, id, sourcing::Action::Receive));

        // Cancelled and ordered again elsewhere, then received here once more.
        QVERIFY(!settle(hooks::useUpdateMarketplaceOrder(s.services, id, "Cancelled")));
        QVERIFY(!settle(hooks::useUpdateMarketplaceOrder(s.services, id, "Ordered")));
        QTRY_COMPARE(page->model()->line(0).value("status").toString(), "Ordered");
        QVERIFY(press(*page, id, sourcing::Action::Receive));
        QTRY_VERIFY(page->receptionModal());
        QTest::mouseClick(page->receptionModal()->findChild<QPushButton*>("confirmReception"),
                          Qt::LeftButton);
        QTRY_VERIFY(!page->receptionModal());
        QCOMPARE(s.column(id, "status").toString(), "Received");
        // The second reception marks the line Received again, but the product count stays 1 and
        // the total 172.5, so the part is not added twice.
        QCOMPARE(s.products("r1"), 1);
        QCOMPARE(s.total("r1"), 172.5);
    }

    // An emptied price field stores 0 and adds the part at 0.
    void emptiedPriceStoresZero() {
        Screen s;
        s.repair("r1", 100);
        const QString id = s.line("r1", "Nappe (ECONOMY)", "Ordered", 15, 5);
        auto page = s.page();
        QTRY_COMPARE(page->model()->rowCount(), 1);
        // The dialog is opened directly with the line's data rather than through the painted
        // button.
        page->openReception(page->model()->line(0));
        // A cleared field reads as 0, as the "emptied" row of readPrice shows.
        page->receptionModal()->findChild<QLineEdit*>("receptionPrice")->clear();
        QTest::mouseClick(page->receptionModal()->findChild<QPushButton*>("confirmReception"),
                          Qt::LeftButton);
        QTRY_VERIFY(!page->receptionModal());
        QCOMPARE(s.column(id, "selling_price").toDouble(), 0.0);
        QCOMPARE(s.f.scalar("SELECT amount FROM repair_products WHERE repair_id = 'r1'").toDouble(),
                 0.0);
        // A part added at 0 leaves the total at 100.
        QCOMPARE(s.total("r1"), 100.0);
    }
};

// Creates the application object that the widgets need and runs every private slot.
QTEST_MAIN(TestSourcingPage)
#include "tst_sourcingpage.moc"
