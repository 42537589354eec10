// The sales history: figures with split halves, filters and paging read from the database a
// page at a time, the CSV export of the whole selection, details and the reprint's customer.
#include "PosFixture.h"

#include "components/ui/ScriptedDialogs.h"
#include "db/repositories/CustomerRepository.h"
#include "db/repositories/SalesRepository.h"
#include "db/SqlValue.h"
#include "i18n/I18n.h"
#include "pages/sales/SaleDetailsWidget.h"
#include "pages/sales/SalesHistoryPage.h"
#include "pages/sales/SalesTreeModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

using namespace kelvaro;
using namespace kelvaro::pages;

// Drives SalesHistoryPage against the fixture database through its figures, paging, filters,
// search, CSV export, and the details and reprint of one sale. Each test gets a fresh PosFixture
// in init() and drops it in cleanup().
class TestSalesHistoryPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PosFixture> m_fx;
    // Created once with English, so the labels and notices checked below, such as "Cash + Card"
    // and "CSV export saved", are the English ones.
    std::unique_ptr<I18n> m_i18n;

    // A sale stored as the repositories store them, `daysAgo` days before now.
    void addSale(int i, const QString& method, double total, const QString& customer = {},
                 int daysAgo = 0, double discount = 0) {
        // Each sale is also moved back by i seconds, so within one day a higher i is older. With
        // daysAgo 0, i 0 is the newest row.
        const QString at = QDateTime::currentDateTimeUtc().addDays(-daysAgo).addSecs(-i).toString(
            Qt::ISODateWithMs);
        // Writes straight into the table. With the tax rate of 19, a total of 100 stores a
        // subtotal of 100 / 1.19 ≈ 84.03 and a tax of ≈ 15.97, and the paid amount always equals
        // the total. Transaction numbers pad i to four digits, so daysAgo 0 with i 7 gives
        // "POS-T-0-0007". An empty customer is passed as db::sqlNull().
        m_fx->db.db().run(
            QStringLiteral("INSERT INTO sales (id, transaction_id, customer_name, subtotal, "
                           "discount_amount, tax_rate, tax_amount, total, paid_amount, "
                           "payment_method, status, created_at) VALUES (?, ?, ?, ?, ?, 19, ?, ?, "
                           "?, ?, 'completed', ?)"),
            {QStringLiteral("sale-%1-%2").arg(daysAgo).arg(i),
             QStringLiteral("POS-T-%1-%2").arg(daysAgo).arg(i, 4, 10, QLatin1Char('0')),
             customer.isEmpty() ? db::sqlNull() : QVariant(customer), total / 1.19, discount,
             total - total / 1.19, total, total, method, at});
    }

    // Today there are 45 sales of 100, cycling cash, card and split (15 of each). Five of them
    // carry a name with % and _ (i 0, 9, 18, 27, 36), and the 22 odd i carry a discount of 5,
    // making 110. One loyalty sale of 10 is added today and three cash sales of 20 yesterday: 46
    // today, 49 over both days.
    void addMonth() {
        const QStringList methods{"cash", "card", "split"};
        for (int i = 0; i < 45; ++i) {
            addSale(i, methods.at(i % 3), 100, i % 9 == 0 ? QStringLiteral("Amira 50%_off") : "", 0,
                    i % 2 ? 5 : 0);
        }
        addSale(100, QStringLiteral("loyalty"), 10);
        for (int i = 0; i < 3; ++i) {
            addSale(200 + i, QStringLiteral("cash"), 20, {}, 1);
        }
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_i18n = std::make_unique<I18n>(nullptr);
        m_i18n->init({QStringLiteral("en")});
    }

    void init() { m_fx = std::make_unique<test::PosFixture>(); }
    void cleanup() { m_fx.reset(); }

    void figuresFiltersAndPages() {
        addMonth();
        SalesHistoryPage page(m_fx->services);
        // Checks the model's consistency on every reset and row change made below, reporting
        // failures through QtTest.
        QAbstractItemModelTester tester(page.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The first load is waited for. The default period holds only today's 46 sales, not
        // yesterday's three. The checks after each setter below are made at once, so the figures
        // must already be updated when the setter returns.
        QTRY_COMPARE(page.figures().count, qint64(46));
        // Split sales give half their total to each side; "loyalty" counts in the total only.
        QCOMPARE(QString::number(page.figures().total, 'f', 2), QStringLiteral("4510.00"));
        QCOMPARE(QString::number(page.figures().cash, 'f', 2), QStringLiteral("2250.00"));
        QCOMPARE(QString::number(page.figures().card, 'f', 2), QStringLiteral("2250.00"));
        QCOMPARE(QString::number(page.figures().discount, 'f', 2), QStringLiteral("110.00"));

        // A page holds 20 rows, so 46 sales make pages of 20, 20 and 6, numbered from 1.
        QCOMPARE(page.model()->rowCount(), 20);
        QCOMPARE(page.model()->sale(0).transactionId, QStringLiteral("POS-T-0-0000")); // newest
        page.setPage(3);
        QCOMPARE(page.model()->rowCount(), 6);
        // The last row of the last page is the oldest sale, the loyalty sale written 100 seconds
        // back.
        QCOMPARE(page.model()->sale(5).transactionId, QStringLiteral("POS-T-0-0100"));

        page.setPaymentFilter(QStringLiteral("split"));
        // Changing a filter goes back to page 1.
        QCOMPARE(page.page(), 1);
        QCOMPARE(page.figures().count, qint64(15));
        // 15 split sales × 50 gives 750 on the cash side.
        QCOMPARE(QString::number(page.figures().cash, 'f', 2), QStringLiteral("750.00"));
        page.setPaymentFilter(QString());

        // The text is found in the name or the number, whatever its case; % and _ are plain.
        page.setSearch(QStringLiteral("amira 50%_"));
        QCOMPARE(page.figures().count, qint64(5));
        page.setSearch(QStringLiteral("pos-t-0-001"));
        // Matches POS-T-0-0010 to POS-T-0-0019 only, which is 10 sales.
        QCOMPARE(page.figures().count, qint64(10));
        page.setSearch(QStringLiteral("%"));
        // As a wildcard, % would match all 46 sales; taken as plain text it matches only the 5
        // names that contain it.
        QCOMPARE(page.figures().count, qint64(5));
        page.setSearch(QString());

        page.setPeriod(sales::Period::Yesterday);
        // Yesterday holds only the three cash sales of 20, and a week holds all 49.
        QCOMPARE(page.figures().count, qint64(3));
        page.setPeriod(sales::Period::Week);
        QCOMPARE(page.figures().count, qint64(49));
        // An end before the start selects nothing.
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        // The start is today and the end is two days back.
        page.setCustomRange(
            today, QDateTime::currentDateTimeUtc().addDays(-2).date().toString(Qt::ISODate));
        QCOMPARE(page.figures().count, qint64(0));
        QCOMPARE(page.model()->rowCount(), 0);
    }

    void exportWritesTheWholeSelection() {
        addMonth();
        // A name that would run as a formula and break the columns.
        addSale(300, QStringLiteral("card"), 50, QStringLiteral("=cmd;\"x\""));
        SalesHistoryPage page(m_fx->services);
        QTRY_COMPARE(page.figures().count, qint64(47));
        // Page 2 is shown, so the line count below proves the export does not follow the page.
        page.setPage(2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ventes.csv"));
        ui::ScriptedDialogs dialogs;
        // Queues the answer for the save dialog that exportCsv() opens, so no real dialog appears.
        dialogs.answerFile(path);
        QSignalSpy finished(&page, &SalesHistoryPage::exportFinished);
        page.exportCsv();
        // The export finishes later. The signal's second argument reports success.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.first().at(1).toBool());
        QVERIFY(m_fx->noticed(QStringLiteral("CSV export saved")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        file.close();
        // The file starts with a UTF-8 byte order mark, then a header whose columns are separated
        // by semicolons.
        QVERIFY(csv.startsWith("\xEF\xBB\xBFTransaction;Date;Heure;Client;"));
        // Lines end with LF only.
        QVERIFY(!csv.contains('\r'));
        const QList<QByteArray> lines = csv.split('\n');
        // 1 header + 47 sales = 48 pieces after splitting, which also shows there is no trailing
        // newline.
        QCOMPARE(lines.size(), 48); // the header and every sale, not only the page shown
        // The name cell is quoted with its inner quotes doubled, so its ; stays in one cell, and a
        // leading ' keeps it from starting with =. The amount column may or may not follow
        // directly.
        QVERIFY(csv.contains(";\"'=cmd;\"\"x\"\"\";50.00") || csv.contains("\"'=cmd;\"\"x\"\"\";"));

        // The filtered selection, across the reading chunks; sales of the same instant are
        // neither lost nor repeated where a chunk ends.
        m_fx->db.db().run(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
            "INSERT INTO sales (id, transaction_id, subtotal, total, paid_amount, payment_method, "
            "status, created_at) SELECT 'bulk-' || i, 'BULK-' || i, 10, 10, 10, 'card', "
            "'completed', strftime('%Y-%m-%dT%H:%M:%fZ', 'now', '-1 minute') FROM n"));
        // The 1100 bulk rows share one timestamp a minute back. Card sales: 1100 + the 15 from
        // addMonth + the formula-name sale = 1116.
        page.setPaymentFilter(QStringLiteral("card"));
        QCOMPARE(page.figures().count, qint64(1100 + 15 + 1));
        // Each export uses up one scripted answer, so a new one is queued for the same path.
        dialogs.answerFile(path);
        page.exportCsv();
        // The selection is much larger here, so the wait is 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
        // The file was closed above, so opening it again reads the rewritten content.
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> cardLines = file.readAll().split('\n');
        // 1 header + 1116 rows.
        QCOMPARE(cardLines.size(), 1100 + 15 + 1 + 1);
        // The set shrinks only if a line is repeated. Together with the count, this means no row
        // was lost or written twice where a chunk ends among rows of the same instant.
        QCOMPARE(QSet<QByteArray>(cardLines.begin(), cardLines.end()).size(), cardLines.size());
    }

    void detailsAndReprint() {
        m_fx->db.addCustomer(QStringLiteral("c1"));
        LoyaltyRepository loyalty(m_fx->db.database);
        SalesRepository repo(m_fx->db.database, loyalty);
        CreateSaleData data;
        data.customerId = QStringLiteral("c1");
        data.customerName = QStringLiteral("Customer c1");
        // 35 × 2 with a 10 percentage discount gives 70 − 7 = 63.00, which is checked on the
        // reprint below.
        data.items.append({std::nullopt, QStringLiteral("product"), QStringLiteral("Chargeur"),
                           std::nullopt, 35, 2, QStringLiteral("percentage"), 10, std::nullopt});
        data.items.append({std::nullopt, QStringLiteral("service"), QStringLiteral("Diagnostic"),
                           std::nullopt, 20, 1, std::nullopt, 0, std::nullopt});
        data.paymentMethod = QStringLiteral("split");
        data.paidAmount = 100;
        data.notes = QStringLiteral("Garantie 3 mois");
        // test::settle yields nothing on success, so the negation requires the create to succeed.
        QVERIFY(!test::settle(repo.create(data)));
        // Renaming the customer after the sale makes the name stored with the sale differ from the
        // current one.
        QVERIFY(!test::settle(
            CustomerRepository(m_fx->db.database)
                .update(QStringLiteral("c1"),
                        {QStringLiteral("Amira Ben Salah"), {}, {}, {}, {}, {}, {}})));

        SalesHistoryPage page(m_fx->services);
        // Shown at a real size, so the details widget can become visible.
        page.resize(1100, 800);
        page.show();
        // The page loads its rows later, so the test waits for the single sale.
        QTRY_COMPARE(page.model()->rowCount(), 1);
        // The list keeps the name stored with the sale; the reprint names the customer now.
        QCOMPARE(page.model()->sale(0).customerName,
                 std::optional<QString>(QStringLiteral("Customer c1")));
        sales::ReceiptData receipt = page.reprintData(0);
        QCOMPARE(receipt.customerName, QStringLiteral("Amira Ben Salah"));
        // Printed in the interface language (English here; "Mixte" in French).
        QCOMPARE(receipt.methodLabel, QStringLiteral("Cash + Card"));
        QCOMPARE(sales::saleReceipt(receipt).documentTitle(),
                 QStringLiteral("Ticket - ") + page.model()->sale(0).transactionId);
        QCOMPARE(receipt.lines.size(), 2);
        QCOMPARE(QString::number(receipt.lines.first().amount, 'f', 2), QStringLiteral("63.00"));
        // The reprint leaves the loyalty block off even though the sale has a customer.
        QVERIFY(!receipt.loyaltyBlock);

        // Calling toggleDetails on the same row opens the details, and a second call closes them
        // again.
        page.toggleDetails(0);
        auto* details = page.findChild<sales::SaleDetailsWidget*>();
        QVERIFY(details);
        QTRY_VERIFY(details->isVisible());
        QCOMPARE(page.expandedSale(), page.model()->sale(0).id);
        // The notes label exists because this sale carries notes.
        QVERIFY(details->findChild<QLabel*>(QStringLiteral("saleNotesText")));
        // Shown in the interface language (English here).
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("saleMethod"))->text(),
                 QStringLiteral("Cash + Card"));
        page.toggleDetails(0);
        QVERIFY(page.expandedSale().isEmpty());

        // Once the customer is deleted, the reprint has no current name and drops the customer
        // line. It does not fall back to the name stored with the sale.
        m_fx->db.db().run(QStringLiteral("DELETE FROM customers WHERE id = 'c1'"));
        receipt = page.reprintData(0);
        QVERIFY(receipt.customerName.isEmpty());
        for (const QString& text : sales::receiptTexts(receipt)) {
            QVERIFY(!text.startsWith(QStringLiteral("Customer:")));
        }
    }
};

QTEST_MAIN(TestSalesHistoryPage)
#include "tst_saleshistorypage.moc"
