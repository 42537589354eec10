/*
 * Tests the repair ticket at two levels. The first is the receipt that repair::repairTicket builds
 * from a repair's JSON: its sections, row labels, plain text, title and direction. The second is
 * the RepairTicketModal dialog that shows the receipt and hands it to its print actions. Two
 * fixtures drive most checks, one with every optional field and one with only the required ones.
 * repairTicket takes no language argument, so it reads whatever language an I18n instance last
 * set. The barcode test renders the ticket to an image and runs an external barcode reader on it.
 */
#include "components/print/PrintActions.h"
#include "components/print/PrintView.h"
#include "components/repair/RepairTicket.h"
#include "components/repair/RepairTicketModal.h"
#include "i18n/I18n.h"

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

namespace {

// A repair in the repair-order form with every part of the ticket filled.
QJsonObject fullRepair() {
    return QJsonObject{
        {"name", "5f0c1e2a-8d3b-4c7e-9a10-2b3c4d5e6f70"},
        {"tracking_id", "REP-260305-0042"},
        {"customer_name", "Ali Ben Salah"},
        {"contact_number", "+216 20 123 456"},
        {"email", "ali@example.tn"},
        {"status", "In Progress"},
        {"priority", "Urgent"},
        {"booking_date", "2026-03-05T10:30:00.000Z"},
        {"estimated_completion", "2026-03-08"},
        {"brand", "Samsung"},
        {"device", "Galaxy S21"},
        {"serial_number", "SN-778"},
        {"device_password", "1234"},
        {"additional_notes", "<b>fragile</b> screen"},
        {"grand_total", 145.5},
        {"device_inspection",
         QJsonArray{QJsonObject{{"item_name", "Screen"}, {"status", "Fail"}},
                    QJsonObject{{"item_name", "Camera"}, {"status", "Not Tested"}},
                    QJsonObject{{"item_name", "Battery"}, {"status", "Pass"}}}},
        {"defects",
         QJsonArray{QJsonObject{{"defect_title", "Screen replacement"}, {"selling_price", 120.5}},
                    QJsonObject{{"defect", "Cleaning"}, {"selling_price", 0}}}},
        {"products",
         QJsonArray{QJsonObject{{"item_name", "Tempered glass"}, {"quantity", 2}, {"amount", 25}}}},
    };
}

// The same repair with only what every repair has.
QJsonObject bareRepair() {
    // tracking_id is empty and contact_number is null, and the tests treat both as absent. No
    // phone row prints, and the title and barcode fall back to the name id.
    return QJsonObject{{"name", "0a1b2c3d-0000-4000-8000-000000000001"},
                       {"tracking_id", ""},
                       {"customer_name", "Walk-in"},
                       {"contact_number", QJsonValue::Null},
                       {"status", "Pending Review"},
                       {"priority", "Normal"},
                       {"brand", "Apple"},
                       {"device", "iPhone 12"},
                       {"grand_total", 0},
                       {"device_inspection", QJsonArray{}},
                       {"defects", QJsonArray{}},
                       {"products", QJsonArray{}}};
}

// Collects section headings in print order and ignores every other block kind. A list comparison
// therefore checks both which sections exist and their order.
QStringList sectionsOf(const print::Receipt& receipt) {
    QStringList sections;
    for (const print::Receipt::Block& block : receipt.blocks()) {
        if (block.kind == print::Receipt::BlockKind::Section) {
            sections.append(block.text);
        }
    }
    return sections;
}

// Does the same walk for row blocks, whose text is the row's label.
QStringList rowLabelsOf(const print::Receipt& receipt) {
    QStringList labels;
    for (const print::Receipt::Block& block : receipt.blocks()) {
        if (block.kind == print::Receipt::BlockKind::Row) {
            labels.append(block.text);
        }
    }
    return labels;
}

} // namespace

class TestRepairTicketModal : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The texts these tests pin are the French ones.
    I18n m_french{nullptr};

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_french.setLanguage(QStringLiteral("fr"));
        // A failure in initTestCase skips every test of the class, so a missing scanner stops the
        // whole run here.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
                 "zbarimg (zbar-tools) is needed: scripts/deps.sh installs it");
    }

    // Notes, inspection results, services and parts print only when the repair has some;
    // inspection items never tested do not count as results.
    void sectionsFollowTheRepair_data() {
        QTest::addColumn<QJsonObject>("repair");
        QTest::addColumn<QStringList>("sections");
        const QStringList always{"Order Details", "Customer", "Device"};
        QTest::newRow("everything")
            << fullRepair()
            << always + QStringList{"Notes", "Inspection Results", "Services / Defects",
                                    "Pieces / Produits"};
        QTest::newRow("nothing optional") << bareRepair() << always;
        // Only untested statuses, "Not Tested" and an empty one, are present. They still count as
        // no results, so no inspection section prints.
        QJsonObject untested = bareRepair();
        untested.insert("device_inspection",
                        QJsonArray{QJsonObject{{"item_name", "Screen"}, {"status", "Not Tested"}},
                                   QJsonObject{{"item_name", "Camera"}, {"status", ""}}});
        QTest::newRow("only not tested") << untested << always;
    }
    void sectionsFollowTheRepair() {
        QFETCH(QJsonObject, repair);
        QFETCH(QStringList, sections);
        QCOMPARE(sectionsOf(repair::repairTicket(repair)), sections);
    }

    // Contact and device lines print only when present; tested items print their status,
    // untested ones do not; values print exactly as typed.
    void rowsAndValues() {
        const print::Receipt full = repair::repairTicket(fullRepair());
        const QStringList labels = rowLabelsOf(full);
        // The Fail and Pass items print and the Not Tested camera does not. A product's label
        // joins its name and quantity, for example "Tempered glass x2".
        for (const char* label : {"Phone:", "Email:", "S/N:", "Password:", "Screen", "Battery",
                                  "Screen replacement", "Cleaning", "Tempered glass x2"}) {
            QVERIFY2(labels.contains(QLatin1String(label)), label);
        }
        QVERIFY(!labels.contains("Camera"));
        const QString text = full.plainText();
        // The completion date prints as day/month/two-digit year. The total prints with two
        // decimals and the currency, so 145.5 becomes 145.50 TND.
        QVERIFY(text.contains("Expect: 08/03/26"));
        QVERIFY(text.contains("TOTAL 145.50 TND"));
        // Markup typed into the notes prints as literal text, tags included.
        QVERIFY(text.contains("<b>fragile</b> screen"));
        QVERIFY(text.contains("Tracking: REP-260305-0042"));
        QCOMPARE(full.documentTitle(), "Ticket REP-260305-0042");
        // The order number line shows the tracking id, with the repair's name id on the line
        // below.
        QVERIFY(text.contains("Order #: REP-260305-0042\nID 5f0c1e2a-8d3b-4c7e-9a10-2b3c4d5e6f70"));

        const print::Receipt bare = repair::repairTicket(bareRepair());
        for (const char* label : {"Phone:", "Email:", "S/N:", "Password:"}) {
            QVERIFY2(!rowLabelsOf(bare).contains(QLatin1String(label)), label);
        }
        // Without a tracking id, the order number falls back to the name id. A missing booking
        // date or completion date prints as a dash.
        QVERIFY(
            bare.plainText().contains("Order #: 0a1b2c3d-0000-4000-8000-000000000001\nDate: -"));
        QVERIFY(bare.plainText().contains("Expect: -"));
    }

    // The ticket prints in the interface language, its stored status and priority too, and
    // right to left in Arabic.
    void readsInTheInterfaceLanguage() {
        // A second I18n instance switching to French is enough for the receipt to follow it.
        I18n texts(nullptr);
        texts.setLanguage(QStringLiteral("fr"));
        const print::Receipt french = repair::repairTicket(fullRepair());
        QCOMPARE(french.direction(), Qt::LeftToRight);
        QVERIFY(french.plainText().contains("Status: En cours"));
        QVERIFY(french.plainText().contains("Pieces / Produits"));
        // The built-in checks and their results are stored in English and printed translated.
        QJsonObject checked = fullRepair();
        checked.insert(
            "device_inspection",
            QJsonArray{QJsonObject{{"item_name", "Battery charges properly"}, {"status", "Pass"}}});
        const QString checks = repair::repairTicket(checked).plainText();
        // Built-in inspection items and results stored in English are printed through their
        // translation keys, so the stored English text must not appear.
        QVERIFY2(checks.contains(texts.t("newRepair.inspection.items.batteryCharges")),
                 qPrintable(checks));
        QVERIFY2(checks.contains(texts.t("newRepair.inspection.pass")), qPrintable(checks));
        QVERIFY(!checks.contains("Battery charges properly"));

        // Switching to Arabic flips the receipt right to left and translates the section headings,
        // the stored status and the priority.
        texts.setLanguage(QStringLiteral("ar"));
        const print::Receipt arabic = repair::repairTicket(bareRepair());
        QCOMPARE(arabic.direction(), Qt::RightToLeft);
        QCOMPARE(sectionsOf(arabic), (QStringList{"تفاصيل الطلب", "الحريف", "الجهاز"}));
        const QString text = arabic.plainText();
        QVERIFY2(text.contains("الحالة: في انتظار الفحص"), qPrintable(text));
        QVERIFY2(text.contains("الأولوية: عادية"), qPrintable(text));
    }

    // The barcode painted at a thermal printer's resolution scans back to the tracking id, or
    // to the repair id for a repair without one.
    void barcodeScansBack_data() {
        QTest::addColumn<QJsonObject>("repair");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tracking id") << fullRepair() << "REP-260305-0042";
        QTest::newRow("no tracking id") << bareRepair() << "0a1b2c3d-0000-4000-8000-000000000001";
    }
    void barcodeScansBack() {
        QFETCH(QJsonObject, repair);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath(QStringLiteral("ticket.png"));
        // The ticket is rendered at a resolution of 203 and saved as a PNG for the external
        // reader.
        QVERIFY(print::renderImage(repair::repairTicket(repair), 203).save(path));
        QProcess zbar;
        // All symbologies are disabled and then Code 128 alone is re-enabled, with raw, quiet
        // output, so the trimmed output is just the decoded id.
        zbar.start(QStringLiteral("zbarimg"),
                   {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                    QStringLiteral("-Scode128.enable"), path});
        // The reader gets up to 30 seconds; a timeout fails the test.
        QVERIFY(zbar.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), expected);
    }

    // The dialog shows the ticket; "Print" opens the system print dialog itself, "Preview"
    // the print view beside the ticket (never over it), and "Close" closes both.
    void dialogPrintsPreviewsAndCloses() {
        QWidget window;
        window.resize(320, 520); // room for the preview beside it on the 800 px test screen
        window.move(0, 0);
        window.show();
        // Waiting for exposure gives the window a real on-screen geometry before positions are
        // compared.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* modal = new repair::RepairTicketModal(fullRepair(), &window);
        modal->open();
        QVERIFY(modal->isOpen());
        QCOMPARE(modal->title(), "Print Repair Ticket");
        auto* preview = modal->findChild<QLabel*>("ticketPreview");
        QVERIFY(preview && !preview->pixmap().isNull());
        QVERIFY(preview->accessibleDescription().contains("REP-260305-0042"));
        print::PrinterPaper paper;
        paper.printer = QStringLiteral("receipt80");
        paper.paperName = QStringLiteral("80 x 297 mm roll");
        paper.paperMm = QSizeF(80, 297);
        paper.customLength = true;
        // The printer lookups are replaced by lambdas that return one printer and a fixed roll
        // paper, so the test does not depend on the printers installed on the machine.
        modal->printActions()->setProbes([] { return QStringList{"receipt80"}; },
                                         [paper] { return paper; });

        auto* print = modal->findChild<QPushButton*>("printTicketButton");
        QCOMPARE(print->accessibleName(), "Print");
        QTest::mouseClick(print, Qt::LeftButton);
        // The system dialog appears as a child of window and is awaited by object name. No print
        // view exists yet, which shows that Print goes straight to the system dialog.
        QTRY_VERIFY(window.findChild<QPrintDialog*>("systemPrintDialog"));
        auto* system = window.findChild<QPrintDialog*>("systemPrintDialog");
        QCOMPARE(system->printer()->docName(), "Ticket REP-260305-0042");
        QVERIFY(!window.findChild<print::ReceiptPrintView*>());
        // Rejecting closes the system dialog without printing.
        system->reject();

        QTest::mouseClick(modal->printActions()->previewButton(), Qt::LeftButton);
        // QPointer becomes null once the view is deleted, and the final check relies on that.
        QPointer<print::ReceiptPrintView> view = modal->printActions()->previewView();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->mode(), print::ReceiptPrintView::Mode::Preview);
        QCOMPARE(view->windowTitle(), "Ticket REP-260305-0042");
        // The panel rectangle is built in global coordinates so it can be compared with the view's
        // frame, which is a top-level window geometry.
        const QRect panel(modal->panel()->mapToGlobal(QPoint(0, 0)), modal->panel()->size());
        // On failure, the message prints both rectangles as position and size.
        QVERIFY2(!view->frameGeometry().intersects(panel),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                .arg(view->x())
                                .arg(view->y())
                                .arg(view->width())
                                .arg(view->height())
                                .arg(panel.x())
                                .arg(panel.y())
                                .arg(panel.width())
                                .arg(panel.height())));

        // Swapping the repair rebuilds both the shown receipt and the document the print actions
        // print. That document's title now falls back to the name id.
        modal->setRepair(bareRepair());
        QVERIFY(!modal->receipt().plainText().contains("REP-260305-0042"));
        QCOMPARE(modal->printActions()->document().documentTitle(),
                 "Ticket 0a1b2c3d-0000-4000-8000-000000000001");
        QSignalSpy closed(modal, &ui::Modal::closed);
        QTest::mouseClick(modal->findChild<QPushButton*>("closeTicketButton"), Qt::LeftButton);
        // Close emits the modal's closed signal exactly once.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!modal->isOpen());
        QTRY_VERIFY(!view); // the preview goes with the ticket
    }
};

QTEST_MAIN(TestRepairTicketModal)
#include "tst_repairticketmodal.moc"
