/*
 * Tests the repair payment dialog from opening to a stored payment. A RepairFixture repair is read
 * back through useRepairOrder, as the interface reads it, and handed to openFor. Each row types an
 * amount, checks the warning and the confirm button, chooses card and confirms, then checks the
 * stored repair and the sales table. A second test deletes the repair before confirming, so the
 * write fails, and checks that the dialog keeps its state. The I18n instance is built once in
 * initTestCase and only its language changes per row, so it must exist before any test function
 * runs.
 */
#include "RepairFixture.h"

#include "components/repair/RepairFormat.h"
#include "components/repair/RepairPaymentModal.h"
#include "hooks/useRepairs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::test;
using repair::RepairPaymentModal;

class TestRepairPaymentModal : public QObject {
    Q_OBJECT

    std::unique_ptr<I18n> m_i18n;
    std::unique_ptr<SettingsStore> m_i18nSettings;
    QTemporaryDir m_dir;

    // Reads the order through the same query hook the dialog's callers use, and waits up to 5
    // seconds for a finished, successful read.
    static QJsonObject orderOf(RepairFixture& f, const QString& id) {
        QObject owner;
        hooks::QueryObserver* read = hooks::useRepairOrder(f.services, &owner, id);
        // A result cached by an earlier read may be served while it is read again.
        if (!QTest::qWaitFor([read] { return read->isSuccess() && !read->isFetching(); }, 5000)) {
            // qFatal ends the whole run rather than one row, since without a read there is no
            // order to open.
            qFatal("repair not read");
        }
        return read->data<QJsonObject>();
    }

private slots:
    // Test mode keeps QStandardPaths away from the user's real folders; the language settings live
    // in the temporary folder.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_i18nSettings =
            std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.json")));
        m_i18n = std::make_unique<I18n>(m_i18nSettings.get());
        m_i18n->init({QStringLiteral("en")});
    }

    // `typed` null keeps the preset amount; `stored` is the paid amount after confirming, or
    // -1 when "Encaisser" must stay disabled.
    void paymentCases_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("status");
        // With a total of 120 and 50 already paid, the preset amount is the 70 left, so accepting
        // it stores 120.
        QTest::newRow("the preset balance completes the repair")
            << "en" << QString() << false << 120.0 << "Completed";
        // 100 typed is above the 70 owed, so the warning shows; the stored 150 is the 50 advance
        // plus 100.
        QTest::newRow("an overpayment is allowed after its warning")
            << "en"
            << "100" << true << 150.0 << "Completed";
        QTest::newRow("a partial payment keeps the status")
            << "en"
            << "30" << false << 80.0 << "Pending Review";
        QTest::newRow("a decimal comma in French") << "fr"
                                                   << "12,5" << false << 62.5 << "Pending Review";
        QTest::newRow("a decimal comma in Arabic") << "ar"
                                                   << "12,5" << false << 62.5 << "Pending Review";
        // The same 12.5 written in Arabic-Indic digits with the Arabic decimal separator, stored
        // as 50 + 12.5.
        QTest::newRow("Arabic-Indic digits")
            << "ar" << QString::fromUtf8("١٢٫٥") << false << 62.5 << "Pending Review";
        QTest::newRow("an emptied field") << "en"
                                          << "" << false << -1.0 << "";
        QTest::newRow("zero") << "en"
                              << "0" << false << -1.0 << "";
        QTest::newRow("text that is not a number") << "fr"
                                                   << "douze" << false << -1.0 << "";
        QTest::newRow("two decimal points") << "en"
                                            << "12.5.1" << false << -1.0 << "";
        QTest::newRow("a negative amount") << "en"
                                           << "-5" << false << -1.0 << "";
        QTest::newRow("an exponent") << "en"
                                     << "1e3" << false << -1.0 << "";
    }
    void paymentCases() {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(bool, warning);
        QFETCH(double, stored);
        QFETCH(QString, status);
        m_i18n->setLanguage(language);
        RepairFixture f;
        // The figures below treat this as a repair of 120 with 50 already paid, leaving 70.
        const Repair created = f.addRepair(120, 50);
        QWidget window;
        window.resize(900, 700);
        window.show();
        RepairPaymentModal modal(f.services, &window);
        QSignalSpy paid(&modal, &RepairPaymentModal::paid);
        modal.openFor(orderOf(f, created.id));
        auto* amount = modal.findChild<QLineEdit*>(QStringLiteral("paymentAmount"));
        auto* confirm = modal.findChild<QPushButton*>(QStringLiteral("paymentConfirm"));
        QCOMPARE(amount->text(), QStringLiteral("70.00"));
        QCOMPARE(modal.findChild<QLabel*>(QStringLiteral("paymentBalance"))->text(),
                 QStringLiteral("70.00 TND"));
        QCOMPARE(modal.method(), QStringLiteral("cash"));
        // A null `typed` leaves the preset 70.00; otherwise the field is cleared and filled
        // through the widget's own editing calls.
        if (!typed.isNull()) {
            amount->selectAll();
            amount->del();
            amount->insert(typed);
        }
        QCOMPARE(modal.findChild<QLabel*>(QStringLiteral("paymentWarning"))->isVisible(), warning);
        // The button says "Encaisser" in French, and in the interface language otherwise.
        const QString collect = language == QLatin1String("fr")   ? QStringLiteral("Encaisser ")
                                : language == QLatin1String("ar") ? QStringLiteral("استلام ")
                                                                  : QStringLiteral("Collect ");
        // A refused amount disables the button, and it then shows 0.00 rather than the text typed.
        if (stored < 0) {
            QVERIFY(!confirm->isEnabled());
            QCOMPARE(confirm->text(), collect + QStringLiteral("0.00 TND"));
            return;
        }
        QVERIFY(confirm->isEnabled());
        // The button shows only what is collected now, the stored total minus the 50 advance: 150
        // stored gives "Collect 100.00 TND".
        QCOMPARE(confirm->text(),
                 collect + QString::number(stored - 50, 'f', 2) + QStringLiteral(" TND"));
        // Switching to card before confirming lets the sales check below tell this payment from
        // the advance.
        QTest::mouseClick(modal.findChild<QPushButton*>(QStringLiteral("paymentCard")),
                          Qt::LeftButton);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_COMPARE(paid.count(), 1);
        QVERIFY(!modal.isOpen());
        const Repair after = f.reread(created.id);
        QCOMPARE(after.paid_amount, stored);
        QCOMPARE(after.status, status);
        // Exactly one card sale for the amount collected now, e.g. 30.00 for the partial row.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE payment_method = "
                                        "'card' AND total = ?"),
                         {stored - 50}),
                 1);
        // After a partial payment of 30 the repair holds 80, so reopening presets 120 - 80 = 40.
        if (status != QLatin1String("Completed")) {
            // The next opening starts at what is left.
            modal.openFor(orderOf(f, created.id));
            QCOMPARE(amount->text(), repair::amountText(120 - stored));
        }
    }

    void failedPaymentKeepsTheDialogAndItsValues() {
        m_i18n->setLanguage(QStringLiteral("en"));
        RepairFixture f;
        const Repair created = f.addRepair(120, 50);
        // The order is read while the repair still exists, so the dialog opens normally and only
        // the confirm fails.
        const QJsonObject order = orderOf(f, created.id);
        KVERIFY_OK(f.repairs.remove(created.id));
        QWidget window;
        window.show();
        RepairPaymentModal modal(f.services, &window);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        modal.openFor(order);
        auto* amount = modal.findChild<QLineEdit*>(QStringLiteral("paymentAmount"));
        amount->setText(QStringLiteral("30"));
        QTest::mouseClick(modal.findChild<QPushButton*>(QStringLiteral("paymentConfirm")),
                          Qt::LeftButton);
        // QTRY because the failure arrives after the click; the notice carries the repository's
        // message.
        QTRY_VERIFY(postedTexts(notices).contains(QStringLiteral("Repair not found")));
        QVERIFY(modal.isOpen());
        QCOMPARE(amount->text(), QStringLiteral("30"));
        // The button is re-enabled after the failure, so the payment can be tried again.
        QTRY_VERIFY(modal.findChild<QPushButton*>(QStringLiteral("paymentConfirm"))->isEnabled());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM sales")), 1); // the advance only
    }
};

QTEST_MAIN(TestRepairPaymentModal)
#include "tst_repairpaymentmodal.moc"
