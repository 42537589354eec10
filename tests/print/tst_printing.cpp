/*
 * Checks the receipt printing path end to end: first the page-breaking rule on its own, then whole
 * tickets sent through printDocument into PDF files that poppler's pdftotext, pdftoppm and pdfinfo
 * and zbar's zbarimg read back. readPdf turns a PDF into each page's word boxes and laid-out text,
 * and onOneLine, through the test's printed lambda, checks that a row's label and value land on
 * one printed line. Every case writes into one temporary directory owned by the test object, and
 * initTestCase fails early when a needed tool is not installed. Other cases check PDF file names,
 * the save dialog's starting folder and the print job's title.
 */
#include "components/print/PrintActions.h"
#include "components/print/Printing.h"
#include "components/print/ReceiptPainter.h"
#include "components/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace kelvaro;
using namespace kelvaro::print;

namespace {

// PDF space has 72 points per inch and an inch is 25.4 mm, so 1 mm is about 2.835 points and an 80
// mm roll is about 226.8 points wide.
constexpr double PointsPerMm = 72.0 / 25.4;

// Runs a program to completion and returns its standard output decoded as UTF-8; standard error is
// dropped. If the program does not finish within 60 seconds, or cannot start, a marker text naming
// it comes back instead, and that text matches none of the patterns the checks look for.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        return QStringLiteral("<%1 did not run>").arg(program);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The ticket of a busy intake, as the intake prints it: three devices, forty inspection
// results and five services, then the totals and the footer.
Receipt longTicket() {
    Receipt receipt;
    receipt.setDocumentTitle(QStringLiteral("Ticket REP-261214-5798"));
    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addCentered(QStringLiteral("Repair Service Ticket"));
    receipt.addCentered(QStringLiteral("www.example.tn"));
    receipt.addRule();
    receipt.addBarcode(QStringLiteral("REP-261214-5798"));
    receipt.addSection(QStringLiteral("Order Details"));
    receipt.addRow(QStringLiteral("Order #:"), QStringLiteral("REP-261214-5798"));
    // A fine-print line with a long identifier; jobIsNamedAfterTheTitle checks that such a line
    // takes no more height than a one-word one.
    receipt.addFinePrint(QStringLiteral("ID 5f0c1e2a-8d3b-4c7e-9a10-2b3c4d5e6f70"));
    receipt.addRow(QStringLiteral("Date:"), QStringLiteral("14/12/2026"));
    receipt.addRule();
    receipt.addSection(QStringLiteral("Customer"));
    receipt.addRow(QStringLiteral("Name:"), QStringLiteral("Ali Ben Salah"));
    receipt.addRow(QStringLiteral("Phone:"), QStringLiteral("20 111 222"));
    receipt.addRule();
    // Both counters run across all devices, so numbering carries on from one device to the next
    // instead of restarting.
    int check = 0;
    int service = 0;
    const QList<int> checksPerDevice{14, 13, 13};
    const QList<int> servicesPerDevice{2, 2, 1};
    for (int d = 0; d < 3; ++d) {
        receipt.addSection(QStringLiteral("Device #%1").arg(d + 1));
        receipt.addRow(QStringLiteral("Brand:"), QStringLiteral("Apple"));
        receipt.addRow(QStringLiteral("Model:"), QStringLiteral("iPad %1").arg(d + 1));
        receipt.addText(QStringLiteral("Inspection Results:"));
        for (int i = 0; i < checksPerDevice.at(d); ++i) {
            ++check;
            // Check numbers are padded to two digits (Check 01 up to Check 40) and every third one
            // fails, so rows with both values are printed.
            receipt.addRow(QStringLiteral("Check %1").arg(check, 2, 10, QLatin1Char('0')),
                           check % 3 == 0 ? QStringLiteral("Fail") : QStringLiteral("Pass"));
        }
        receipt.addText(QStringLiteral("Services:"));
        for (int i = 0; i < servicesPerDevice.at(d); ++i) {
            ++service;
            // Service n costs 10 × n, so the five services cost 10 to 50 and add up to the 150.00
            // of the TOTAL row below.
            receipt.addRow(QStringLiteral("Service %1").arg(service),
                           QStringLiteral("%1.00 TND").arg(10 * service));
        }
        receipt.addRule();
    }
    receipt.addRow(QStringLiteral("TOTAL:"), QStringLiteral("150.00 TND"), true);
    receipt.addRow(QStringLiteral("ADVANCE PAYMENT:"), QStringLiteral("-50.00 TND"));
    receipt.addRow(QStringLiteral("REMAINING BALANCE:"), QStringLiteral("100.00 TND"), true);
    receipt.addRule();
    receipt.addCentered(QStringLiteral("Thank you for choosing Kelvaro!"));
    receipt.addCentered(QStringLiteral("Present this ticket when picking up your device"));
    receipt.addCentered(QStringLiteral("Tracking: REP-261214-5798"));
    return receipt;
}

// Notes longer than a short page: they can only break between their lines.
Receipt longNotes() {
    Receipt receipt;
    receipt.setDocumentTitle(QStringLiteral("Ticket REP-261214-0001"));
    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addBarcode(QStringLiteral("REP-261214-0001"));
    QStringList words;
    // The 220 words are joined by single spaces into one text block with no line breaks of its
    // own, so the painter has to wrap it and, on 60 mm paper, spread it over pages; the test later
    // looks up each word to show none is lost at a break.
    for (int i = 1; i <= 220; ++i) {
        words.append(QStringLiteral("word%1").arg(i));
    }
    receipt.addText(words.join(QLatin1Char(' ')));
    receipt.addCentered(QStringLiteral("Tracking: REP-261214-0001"));
    return receipt;
}

// One word as pdftotext -bbox reports it, with its box in page points.
struct Word {
    QString text;
    QRectF box;
};

struct PdfPage {
    QSizeF size; // points
    QList<Word> words;
    QString text; // as laid out, one printed line a line
};

// Each page's words with their boxes, and its text, as poppler reads the file.
QList<PdfPage> readPdf(const QString& path) {
    QList<PdfPage> pages;
    // With -bbox the tool writes HTML holding one page element per page and one word element per
    // word, and "-" sends it to standard output. The page pattern is non-greedy and lets the dot
    // match newlines, so each match ends at its own closing tag; when the tool fails no page
    // matches and the list comes back empty.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, "-"});
    const QRegularExpression pageTag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re"));
    for (auto page = pageTag.globalMatch(html); page.hasNext();) {
        const auto p = page.next();
        PdfPage read;
        // Width and height are read in points, so an 80 mm wide page reads about 226.8.
        read.size = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
        // Captures 1 to 4 are xMin, yMin, xMax and yMax, used as the box's two corners; capture 5
        // is the word's text.
        for (auto word = wordTag.globalMatch(p.captured(3)); word.hasNext();) {
            const auto w = word.next();
            read.words.append(
                {w.captured(5),
                 QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                        QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
        }
        // Pages are matched in file order, so the count so far plus one is this page's 1-based
        // number; a second run with -layout, limited by -f and -l to that page, gives its text
        // with each printed line on one text line, as onOneLine needs.
        const int number = int(pages.size()) + 1;
        read.text = run(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(number),
                         QStringLiteral("-l"), QString::number(number), path, "-"});
        pages.append(read);
    }
    return pages;
}

// Whether one printed line of a page holds all of `parts`, in order.
bool onOneLine(const PdfPage& page, const QStringList& parts) {
    // Each part is searched from the end of the previous one on the same line, so {"TOTAL:",
    // "150.00 TND"} passes on a line reading TOTAL: then spaces then 150.00 TND, but not when the
    // value wrapped onto the next line or stands before the label. An empty parts list matches the
    // first line.
    for (const QString& line : page.text.split(QLatin1Char('\n'))) {
        qsizetype at = 0;
        bool all = true;
        for (const QString& part : parts) {
            at = line.indexOf(part, at);
            if (at < 0) {
                all = false;
                break;
            }
            at += part.size();
        }
        if (all) {
            return true;
        }
    }
    return false;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Each tool is checked before any case runs, so a missing one fails here with an install
        // hint rather than later as a puzzling mismatch.
        for (const char* tool : {"pdftotext", "pdftoppm", "zbarimg"}) {
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     "poppler-utils and zbar-tools are needed: scripts/deps.sh installs them");
        }
    }

    // Pages break between blocks only; a section's title goes with its first line; a block
    // taller than a page has a page of its own.
    void pagesBreakBetweenBlocks_data() {
        // Each row gives the block heights, optional keep-with-next flags (an empty list means
        // none), the room on one page, and the expected index of the first block of each page.
        QTest::addColumn<QList<double>>("heights");
        QTest::addColumn<QList<bool>>("keepWithNext");
        QTest::addColumn<double>("room");
        QTest::addColumn<QList<qsizetype>>("starts");
        QTest::newRow("fits") << QList<double>{10, 10, 10} << QList<bool>{} << 30.0
                              << QList<qsizetype>{0};
        // With room 25, blocks 0 and 1 fill 20 and block 2 would reach 30, so the second page
        // starts at block 2 and the third at block 4.
        QTest::newRow("breaks before the block that would cross")
            << QList<double>{10, 10, 10, 10, 10} << QList<bool>{} << 25.0
            << QList<qsizetype>{0, 2, 4};
        // Block 1 (height 5) keeps with block 2; adding block 2 would make 25 > 20, so the break
        // moves back to before block 1, giving starts {0, 1}.
        QTest::newRow("section stays with its first line")
            << QList<double>{10, 5, 10} << QList<bool>{false, true, false} << 20.0
            << QList<qsizetype>{0, 1};
        // The block of 50 cannot fit on any page of 30, so it gets page two to itself and the
        // block after it starts page three.
        QTest::newRow("taller than a page")
            << QList<double>{10, 50, 10} << QList<bool>{} << 30.0 << QList<qsizetype>{0, 1, 2};
        // No blocks still yields one page starting at 0.
        QTest::newRow("nothing") << QList<double>{} << QList<bool>{} << 30.0 << QList<qsizetype>{0};
    }
    void pagesBreakBetweenBlocks() {
        QFETCH(QList<double>, heights);
        QFETCH(QList<bool>, keepWithNext);
        QFETCH(double, room);
        QFETCH(QList<qsizetype>, starts);
        QCOMPARE(breakIntoPages(heights, keepWithNext, room), starts);
    }

    // A long ticket printed on short paper after a print dialog that turned the page and set
    // wide margins: every row, the barcode and the footer come out, whole, inside the roll's
    // 5 mm margins, on one page of the ticket's length or on as many pages as it needs.
    void longTicketPrintsWhole_data() {
        // The fixture column picks the receipt builder, paperMm is the paper the dialog left,
        // length is the page length mode and last is the text that must print at the end.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QSizeF>("paperMm");
        QTest::addColumn<PageLength>("length");
        QTest::addColumn<QString>("last");
        const QString footer = QStringLiteral("Tracking: REP-261214-5798");
        // On the same 80 × 100 mm paper, Own prints the ticket as one page of its own length,
        // while PrinterPaper splits it into pages of the paper's length.
        QTest::newRow("own length") << "ticket" << QSizeF(80, 100) << PageLength::Own << footer;
        QTest::newRow("roll paper")
            << "ticket" << QSizeF(80, 100) << PageLength::PrinterPaper << footer;
        QTest::newRow("A4 paper") << "ticket" << QSizeF(210, 297) << PageLength::PrinterPaper
                                  << footer;
        // A 60 mm page, less its margins, is shorter than the notes' text block, so that block
        // must break between its lines.
        QTest::newRow("notes longer than a page")
            << "notes" << QSizeF(80, 60) << PageLength::PrinterPaper
            << QStringLiteral("Tracking: REP-261214-0001");
    }
    void longTicketPrintsWhole() {
        QFETCH(QString, fixture);
        QFETCH(QSizeF, paperMm);
        QFETCH(PageLength, length);
        QFETCH(QString, last);
        const Receipt ticket = fixture == QLatin1String("ticket") ? longTicket() : longNotes();
        // Each data row writes its own PDF, named after its data tag, so rows do not overwrite
        // each other's output.
        const QString path = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // What a print dialog may leave: its own paper, turned, with wide margins.
        printer.setFullPage(false);
        // Landscape with 20 mm margins on every side, and setFullPage(false) so those margins
        // would apply to painting; the checks below expect printDocument to undo all of it.
        printer.setPageLayout(QPageLayout(QPageSize(paperMm, QPageSize::Millimeter),
                                          QPageLayout::Landscape, QMarginsF(20, 20, 20, 20),
                                          QPageLayout::Millimeter));
        const PrintOutcome outcome = printDocument(ticket, printer, length);
        QVERIFY(outcome.printed);
        // ownLength says whether the single page of own length was used, so it must follow the
        // requested mode.
        QCOMPARE(outcome.ownLength, length == PageLength::Own);

        const QList<PdfPage> pages = readPdf(path);
        // The page count printDocument reports must equal the pages poppler reads from the file.
        QCOMPARE(pages.size(), outcome.pages);
        if (length == PageLength::Own) {
            QCOMPARE(outcome.pages, 1);
            // The page height is the receipt height rounded up to whole millimetres, within 1.5
            // points: a receipt of 412.3 mm, for example, gives a 413 mm page of about 1170.7
            // points.
            QVERIFY(std::abs(pages.first().size.height() -
                             std::ceil(receiptHeightMm(ticket)) * PointsPerMm) < 1.5);
        } else {
            QVERIFY2(outcome.pages > 1, qPrintable(QString::number(outcome.pages)));
            // pageCount for the paper's width and height must predict the same count that was
            // printed.
            QCOMPARE(outcome.pages, pageCount(ticket, paperMm.width(), paperMm.height()));
        }
        // 5 mm is about 14.17 points; taking one point off, about 13.17, leaves room for rounding
        // in the boxes poppler reports.
        const double margin = 5 * PointsPerMm - 1;
        for (const PdfPage& page : pages) {
            // Upright, the dialog's paper width kept.
            QVERIFY(std::abs(page.size.width() - paperMm.width() * PointsPerMm) < 1.5);
            for (const Word& word : page.words) {
                // Within the roll's margins, never the dialog's, never over an edge.
                QVERIFY2(word.box.left() >= margin &&
                             word.box.right() <= 80 * PointsPerMm - margin &&
                             word.box.top() >= margin &&
                             word.box.bottom() <= page.size.height() - margin,
                         qPrintable(word.text));
            }
        }
        const auto left = std::min_element(
            pages.first().words.cbegin(), pages.first().words.cend(),
            [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        // The leftmost word on the first page must start within 7 mm, about 19.8 points, so
        // content sits at the roll's 5 mm margin and not at the dialog's 20 mm one.
        QVERIFY(left->box.left() < 7 * PointsPerMm);

        // Every line comes out whole, on one page: rows keep label and value on one line.
        const auto printed = [&](const QStringList& parts) {
            return std::any_of(pages.cbegin(), pages.cend(),
                               [&](const PdfPage& page) { return onOneLine(page, parts); });
        };
        // Every Row block is checked as its label followed by its value on one line; the footer,
        // notes and barcode checks below cover the rest.
        for (const Receipt::Block& block : ticket.blocks()) {
            if (block.kind == Receipt::BlockKind::Row) {
                QVERIFY2(printed({block.text, block.value}), qPrintable(block.text));
            }
        }
        QVERIFY2(printed({last}), qPrintable(pages.last().text));
        // For the notes, each of the 220 generated words must appear on some page, which shows
        // that wrapping and page breaks drop none of them.
        for (int i = 1; fixture == QLatin1String("notes") && i <= 220; ++i) {
            QVERIFY(printed({QStringLiteral("word%1").arg(i)}));
        }

        // The barcode is whole: it scans back from the first page printed at 300 dpi.
        const QString image = m_dir.filePath(QStringLiteral("page"));
        // With -singlefile only the first page is rendered, written to the given name plus ".png",
        // which zbarimg then reads.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-singlefile"), QStringLiteral("-r"), QStringLiteral("300"),
             QStringLiteral("-png"), path, image});
        // -Sdisable turns every symbology off and -Scode128.enable turns Code 128 back on, so only
        // that kind is decoded; --raw prints the data alone followed by a newline, hence the trim.
        const QString decoded =
            run(QStringLiteral("zbarimg"),
                {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                 QStringLiteral("-Scode128.enable"), image + ".png"});
        // Each of the two fixtures adds one barcode block, so this search finds it.
        const auto barcode = std::find_if(
            ticket.blocks().cbegin(), ticket.blocks().cend(),
            [](const Receipt::Block& b) { return b.kind == Receipt::BlockKind::Barcode; });
        QCOMPARE(decoded.trimmed(), barcode->text);
    }

    void pdfNamesAreOneWordAndSaveDialogsStartInDocuments_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file");
        // The rows expect spaces to become underscores, a lone " - " separator to collapse into
        // one underscore, the "../" parts of a path-like title to be dropped, and an empty title
        // to give "ticket.pdf".
        QTest::newRow("repair") << "Ticket REP-261214-5798"
                                << "Ticket_REP-261214-5798.pdf";
        QTest::newRow("sale") << "Ticket - V-20261214-0001"
                              << "Ticket_V-20261214-0001.pdf";
        QTest::newRow("path-like") << "Ticket ../../etc/x"
                                   << "Ticket_etc_x.pdf";
        QTest::newRow("untitled") << ""
                                  << "ticket.pdf";
    }
    void pdfNamesAreOneWordAndSaveDialogsStartInDocuments() {
        QFETCH(QString, title);
        QFETCH(QString, file);
        Receipt receipt;
        receipt.setDocumentTitle(title);
        QCOMPARE(pdfFileName(receipt), file);

        // No documents folder: the home folder.
        QTemporaryDir home;
        // saveFolder is read under a temporary HOME: first with no Documents folder, when it must
        // be the home folder itself, then after one is made, when it must be that folder; the
        // previous HOME is put back at the end.
        const QByteArray previous = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        QCOMPARE(ui::dialogs::saveFolder(), home.path());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        QCOMPARE(ui::dialogs::saveFolder(), home.filePath(QStringLiteral("Documents")));
        qputenv("HOME", previous);
    }

    // The job and the PDF file are named after the document's title, whatever the dialog
    // had; the repair id's fine print stays on one line.
    void jobIsNamedAfterTheTitle() {
        const Receipt ticket = longTicket();
        QCOMPARE(pdfFileName(ticket), QStringLiteral("Ticket_REP-261214-5798.pdf"));
        const QString path = m_dir.filePath(QStringLiteral("job.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // This name stands for whatever a dialog left; printDocument must replace it with the
        // receipt's title.
        printer.setDocName(QStringLiteral("what the dialog had"));
        QVERIFY(printDocument(ticket, printer).printed);
        QCOMPARE(printer.docName(), QStringLiteral("Ticket REP-261214-5798"));
        // pdfinfo prints a Title line from the PDF's metadata; the pattern requires the whole
        // title and nothing after it on that line.
        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(
                     QRegularExpression(QStringLiteral("Title:\\s+Ticket REP-261214-5798\\n"))),
                 qPrintable(info));
        // Fine print holding a long identifier must measure the same height as fine print holding
        // one word, so the identifier is not wrapped onto a second line.
        Receipt idLine;
        idLine.addFinePrint(QStringLiteral("ID 5f0c1e2a-8d3b-4c7e-9a10-2b3c4d5e6f70"));
        Receipt oneLine;
        oneLine.addFinePrint(QStringLiteral("ID"));
        QCOMPARE(receiptHeightMm(idLine), receiptHeightMm(oneLine));
    }
};

// Creates the application object and runs each private slot of TestPrinting in order, each _data
// slot first supplying its test's rows.
QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
