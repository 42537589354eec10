/*
 * Tests receipt rendering and the print view: tickets rendered to images must scan back with
 * zbarimg, rows must mirror with the layout direction, saved PDFs must keep typed text as plain
 * text on one 80 mm page, and ReceiptPrintView must report a missing printer, name the printer's
 * paper and warn when the ticket needs several pages. The view is handed functions that return the
 * printer list and the paper, so each case decides what the machine appears to have without a real
 * printer. The ticket helper builds the shared fixture, and all output goes into one temporary
 * directory.
 */
#include "components/print/PrintView.h"
#include "components/print/Receipt.h"
#include "components/print/ReceiptPainter.h"
#include "components/ui/ScriptedDialogs.h"
#include "i18n/I18n.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::print;

namespace {

// What a program prints on its standard output, or a failure when it could not run.
QString run(const QString& program, const QStringList& arguments) {
    // Waits at most 30 seconds; a timeout or a failed start returns a marker text instead of
    // output.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        return QStringLiteral("<%1 did not run>").arg(program);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

Receipt ticket(const QString& trackingId, Qt::LayoutDirection direction) {
    Receipt receipt;
    // The direction applies to the whole receipt; the right-to-left variant also carries an Arabic
    // subtitle, so right-to-left text gets painted too.
    receipt.setDirection(direction);
    receipt.setDocumentTitle(QStringLiteral("Repair Ticket - ") + trackingId);
    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addCentered(direction == Qt::RightToLeft ? QStringLiteral("وصل خدمة الإصلاح")
                                                     : QStringLiteral("Repair Service Ticket"));
    receipt.addRule();
    // The barcode encodes the tracking id as passed, which barcodeScansBack compares with what the
    // decoder reads.
    receipt.addBarcode(trackingId);
    receipt.addSection(QStringLiteral("Order Details"));
    receipt.addRow(QStringLiteral("Tracking:"), trackingId);
    receipt.addRow(QStringLiteral("Name:"), QStringLiteral("Ali Ben Salah"));
    receipt.addRule();
    receipt.addRow(QStringLiteral("TOTAL:"), QStringLiteral("120.50 TND"), true);
    return receipt;
}

// Dark pixels of a row of the image, counted in its left and right halves.
std::pair<int, int> darkHalves(const QImage& image) {
    // Every row of the image is scanned; a pixel counts as dark when its gray level is below 128
    // of 255, and the middle column counts for the right half: for a width of 639, columns 0 to
    // 318 are the left half.
    int left = 0;
    int right = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                (x < image.width() / 2 ? left : right) += 1;
            }
        }
    }
    return {left, right};
}

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
                 "zbarimg (zbar-tools) is needed: scripts/deps.sh installs it");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) is needed: scripts/deps.sh installs it");
    }

    // The ticket painted at a thermal printer's resolution by the printing code scans back to
    // the tracking id with a real decoder, in both directions.
    void barcodeScansBack_data() {
        // Each row gives the id to encode, the layout direction and the resolution in dots per
        // inch.
        QTest::addColumn<QString>("trackingId");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<double>("dpi");
        QTest::newRow("203 dpi") << "REP-260305-0042" << Qt::LeftToRight << 203.0;
        QTest::newRow("203 dpi, Arabic") << "REP-271231-9999" << Qt::RightToLeft << 203.0;
        QTest::newRow("300 dpi") << "REP-260101-0007" << Qt::LeftToRight << 300.0;
        // The 36-character identifier is the longest payload, so it makes the narrowest bars at
        // the lowest resolution tried.
        QTest::newRow("repair id")
            << "5f0c1e2a-8d3b-4c7e-9a10-2b3c4d5e6f70" << Qt::LeftToRight << 203.0;
    }
    void barcodeScansBack() {
        QFETCH(QString, trackingId);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(double, dpi);
        const QImage image = renderImage(ticket(trackingId, direction), dpi);
        // The image spans 80 mm at the given resolution: 80 / 25.4 × 203 ≈ 639.4, rounded to 639
        // pixels; at 300 dpi, 944.9 rounds to 945.
        QCOMPARE(image.width(), qRound(80.0 / 25.4 * dpi));
        const QString path = m_dir.filePath(QStringLiteral("ticket.png"));
        QVERIFY(image.save(path));
        const QString decoded =
            run(QStringLiteral("zbarimg"),
                {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                 QStringLiteral("-Scode128.enable"), path});
        // -q silences zbarimg's summary and --raw leaves only the data and a newline, hence the
        // trim.
        QCOMPARE(decoded.trimmed(), trackingId);
    }

    // A row's label stands at the start of the line and its value at the end; Arabic mirrors.
    void rowEndsFollowDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void rowEndsFollowDirection() {
        QFETCH(Qt::LayoutDirection, direction);
        Receipt receipt;
        receipt.setDirection(direction);
        // A wide label of twelve M's against a one-character value makes the label's side far
        // darker, so the factor of 3 shows which end holds the label.
        receipt.addRow(QStringLiteral("MMMMMMMMMMMM"), QStringLiteral("1"));
        const auto [left, right] = darkHalves(renderImage(receipt));
        QVERIFY(left > 0 && right > 0);
        if (direction == Qt::LeftToRight) {
            QVERIFY2(left > 3 * right, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        } else {
            QVERIFY2(right > 3 * left, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        }
    }

    // Names print exactly as typed, markup included; the PDF keeps text as text on one page
    // 80 mm wide (227 points).
    void pdfHoldsTheTextAsTyped() {
        Receipt receipt = ticket(QStringLiteral("REP-260305-0042"), Qt::LeftToRight);
        receipt.addRow(QStringLiteral("Name:"), QStringLiteral("<b>Ali</b>"));
        // The text holds tags and an entity; pdftotext must return them verbatim, so none was read
        // as markup or unescaped.
        receipt.addText(QStringLiteral("<i>fragile</i> &amp; <script>x</script>"));
        const QString path = m_dir.filePath(QStringLiteral("ticket.pdf"));
        QVERIFY(savePdf(receipt, path));
        const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("<b>Ali</b>")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("<i>fragile</i> &amp; <script>x</script>")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Repair Service Ticket")));
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        // 80 mm is about 226.8 points, which pdfinfo shows as 227; the page count check expects
        // the whole short ticket on a single page.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+227 x"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
    }

    // With no printer installed the view says so in plain words, and the PDF still works.
    void withoutPrinterThePreviewAndPdfStillWork() {
        // English strings are loaded so labels can be compared with English text and with i18n.t.
        I18n i18n(nullptr);
        i18n.init({QStringLiteral("en")});
        QWidget window;
        window.show();
        // The printer list function returns no printers and the paper function a default
        // PrinterPaper, which is how this case stands for a machine with no printer installed.
        auto* view = new ReceiptPrintView(
            ticket(QStringLiteral("REP-260305-0042"), Qt::LeftToRight), &window,
            ReceiptPrintView::Mode::Print, [] { return QStringList(); },
            [] { return PrinterPaper(); });
        // Both spies are attached before open and startPrinting so neither signal can be missed;
        // QTRY_COMPARE then runs the event loop until each has fired once.
        QSignalSpy found(view->actions(), &PrintActions::printersFound);
        QSignalSpy paper(view, &ReceiptPrintView::paperFound);
        view->open();
        view->startPrinting();
        QTRY_COMPARE(found.size(), 1);
        QTRY_COMPARE(paper.size(), 1);
        auto* message = view->findChild<QLabel*>(QStringLiteral("printMessage"));
        QVERIFY(message->isVisible());
        QCOMPARE(message->text(), i18n.t(QStringLiteral("print.noPrinter")));
        QVERIFY(view->findChild<QLabel*>(QStringLiteral("printPaper"))
                    ->text()
                    .startsWith(QStringLiteral("No printer is installed.")));
        QVERIFY(!view->findChild<QLabel*>(QStringLiteral("printPreview"))->pixmap().isNull());
        QCOMPARE(view->windowTitle(), QStringLiteral("Repair Ticket - REP-260305-0042"));

        ui::ScriptedDialogs dialogs;
        const QString path = m_dir.filePath(QStringLiteral("saved"));
        // The scripted dialog answers the save dialog with a path that has no extension; the
        // signal must report it with ".pdf" added, and that file must hold the ticket's tracking
        // id.
        dialogs.answerFile(path);
        QSignalSpy saved(view->actions(), &PrintActions::pdfSaved);
        QTest::mouseClick(view->findChild<QPushButton*>(QStringLiteral("savePdfButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), path + QStringLiteral(".pdf"));
        QVERIFY(
            run(QStringLiteral("pdftotext"), {path + QStringLiteral(".pdf"), QStringLiteral("-")})
                .contains(QStringLiteral("REP-260305-0042")));
        QVERIFY(view->isVisible()); // saving keeps the view open for printing later
    }

    // The view names the printer's paper; a printer without pages of the ticket's length
    // gets a warning with the number of pages, and the preview shows them.
    void viewNamesThePaperAndWarnsOfPages_data() {
        QTest::addColumn<bool>("customLength");
        QTest::addColumn<bool>("warned");
        QTest::newRow("roll printer") << true << false;
        QTest::newRow("fixed paper") << false << true;
    }
    void viewNamesThePaperAndWarnsOfPages() {
        QFETCH(bool, customLength);
        QFETCH(bool, warned);
        I18n i18n(nullptr);
        i18n.init({QStringLiteral("en")});
        QWidget window;
        window.show();
        Receipt receipt = ticket(QStringLiteral("REP-260305-0042"), Qt::LeftToRight);
        // Thirty more rows make the ticket longer than the 120 mm sheet, as the lengthMm check
        // below requires.
        for (int i = 0; i < 30; ++i) {
            receipt.addRow(QStringLiteral("Check %1").arg(i), QStringLiteral("Pass"));
        }
        // Only customLength varies between rows; when true, the view's plan must use one page of
        // the ticket's own length and show no warning, as the ownLength check below confirms.
        const auto paper = [customLength] {
            PrinterPaper p;
            p.printer = QStringLiteral("receipt80");
            p.paperName = QStringLiteral("80 x 120 mm roll");
            p.paperMm = QSizeF(80, 120);
            p.customLength = customLength;
            return p;
        };
        auto* view = new ReceiptPrintView(
            receipt, &window, ReceiptPrintView::Mode::Preview, [] { return QStringList(); }, paper);
        QSignalSpy found(view, &ReceiptPrintView::paperFound);
        view->show();
        QTRY_COMPARE(found.size(), 1);
        const QString line = view->findChild<QLabel*>(QStringLiteral("printPaper"))->text();
        // The paper line names the printer and the paper, followed by the paper's size in
        // millimetres.
        QVERIFY2(line.contains(QStringLiteral("receipt80")) &&
                     line.contains(QStringLiteral("80 x 120 mm roll (80 × 120 mm)")),
                 qPrintable(line));
        auto* warning = view->findChild<QLabel*>(QStringLiteral("printPagesWarning"));
        QCOMPARE(warning->isVisible(), warned);
        QCOMPARE(view->plan().ownLength, customLength);
        QVERIFY(view->plan().lengthMm > 120);
        if (warned) {
            QVERIFY(view->plan().pages >= 2);
            QVERIFY2(warning->text().contains(QStringLiteral("%1 pages").arg(view->plan().pages)),
                     qPrintable(warning->text()));
            const QPixmap preview =
                view->findChild<QLabel*>(QStringLiteral("printPreview"))->pixmap();
            // mmToPixels(120, 96) is one 120 mm page at 96 dpi, about 453.5 pixels; with 2 pages
            // the preview must be taller than about 907 pixels, so every page is drawn and not
            // only the first.
            QVERIFY(preview.height() > view->plan().pages * mmToPixels(120, 96));
        } else {
            QVERIFY(line.contains(QStringLiteral("one page of its own length")));
        }
        // A preview only shows: the printing is the window's that opened it.
        QVERIFY(!view->findChild<QPushButton*>(QStringLiteral("printButton")));
        // Deleting the view while the window still lives is fine, because Qt removes a destroyed
        // child from its parent, so the window does not delete it again.
        delete view;
    }
};

// Creates the application object and runs each private slot of TestReceipt, feeding each test the
// rows of its _data slot.
QTEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
