#include "components/print/Printing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace kelvaro;
using namespace kelvaro::print;

// Real CUPS queues of a private cupsd whose output goes through cups-pdf: a roll queue
// ("80 × 297 mm roll" by default, any length accepted) and a sheet queue of the same paper
// without custom lengths. The test needs cupsd and cups-pdf (Debian: cups-daemon,
// printer-driver-cups-pdf) and root, as cups-pdf does; without them it skips.
namespace {

constexpr auto Backend = "/usr/lib/cups/backend/cups-pdf";

// What a program prints on its standard output (and its errors too when `exitCode` is asked).
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    if (exitCode != nullptr) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        return QStringLiteral("<%1 did not run>").arg(program);
    }
    if (exitCode != nullptr) {
        *exitCode = process.exitCode();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A PPD for a PostScript queue of 80 mm paper, 297 mm long by default; `customLength` lets it
// take a page of any length up to 5 m, as roll printers do.
QByteArray rollPpd(const QByteArray& name, bool customLength) {
    QByteArray ppd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ROLL80.PPD"
*Manufacturer: "Test"
*Product: "(Roll 80)"
*ModelName: "NAME"
*ShortNickName: "NAME"
*NickName: "NAME"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter: "application/vnd.cups-postscript 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: Roll80x297
*PageSize Roll80x297/80 x 297 mm roll: "<</PageSize[227 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: Roll80x297
*PageRegion Roll80x297/80 x 297 mm roll: "<</PageSize[227 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: Roll80x297
*ImageableArea Roll80x297/80 x 297 mm roll: "0 0 227 842"
*DefaultPaperDimension: Roll80x297
*PaperDimension Roll80x297/80 x 297 mm roll: "227 842"
)ppd";
    if (customLength) {
        ppd += R"ppd(*VariablePaperSize: True
*MaxMediaWidth: "227"
*MaxMediaHeight: "14173"
*HWMargins: 0 0 0 0
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 72 227
*ParamCustomPageSize Height: 2 points 72 14173
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
)ppd";
    }
    return ppd.replace("NAME", name);
}

// Where cups-pdf writes the files of a job of `user` (its "Out" setting).
QString cupsPdfOutput() {
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            if (line.startsWith("Out ")) {
                out = QString::fromUtf8(line.mid(4)).trimmed();
            }
        }
    }
    const passwd* user = getpwuid(geteuid());
    out.replace(QStringLiteral("${HOME}"),
                QString::fromLocal8Bit(user != nullptr ? user->pw_dir : "/root"));
    out.replace(QStringLiteral("${USER}"),
                QString::fromLocal8Bit(user != nullptr ? user->pw_name : "root"));
    return out;
}

// A ticket of two devices, as in a shop's first day: longer than the queue's default paper.
Receipt twoDevices(const QString& tracking) {
    Receipt receipt;
    receipt.setDocumentTitle(QStringLiteral("Ticket ") + tracking);
    receipt.addTitle(QStringLiteral("Kelvaro"));
    receipt.addCentered(QStringLiteral("Repair Service Ticket"));
    receipt.addRule();
    receipt.addBarcode(tracking);
    receipt.addSection(QStringLiteral("Order Details"));
    receipt.addRow(QStringLiteral("Order #:"), tracking);
    receipt.addRow(QStringLiteral("Name:"), QStringLiteral("Ali Ben Salah"));
    receipt.addRule();
    for (const char* model : {"iPhone 13", "iPad Air"}) {
        receipt.addSection(QStringLiteral("Device"));
        receipt.addRow(QStringLiteral("Model:"), QLatin1String(model));
        receipt.addText(QStringLiteral("Inspection Results:"));
        for (int i = 1; i <= 40; ++i) {
            receipt.addRow(QStringLiteral("Check %1").arg(i), QStringLiteral("Pass"));
        }
        receipt.addText(QStringLiteral("Services:"));
        receipt.addRow(QStringLiteral("Screen"), QStringLiteral("120.00 TND"));
        receipt.addRule();
    }
    receipt.addRow(QStringLiteral("TOTAL:"), QStringLiteral("240.00 TND"), true);
    receipt.addRow(QStringLiteral("REMAINING BALANCE:"), QStringLiteral("140.00 TND"), true);
    receipt.addRule();
    receipt.addCentered(QStringLiteral("Thank you for choosing Kelvaro!"));
    receipt.addCentered(QStringLiteral("Tracking: ") + tracking);
    return receipt;
}

} // namespace

class TestCupsQueue : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_socket;
    QString m_output;

    QString lpadmin(const QStringList& arguments) {
        int code = -1;
        const QString out = run(QStringLiteral("lpadmin"),
                                QStringList{QStringLiteral("-h"), m_socket} + arguments, &code);
        return code == 0 ? QString() : out + QStringLiteral(" (exit %1)").arg(code);
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")};
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), sbin);
        if (cupsd.isEmpty() || !QFileInfo::exists(QLatin1String(Backend)) ||
            QStandardPaths::findExecutable(QStringLiteral("lpadmin"), sbin).isEmpty()) {
            QSKIP("cupsd and cups-pdf are not installed (Debian: cups-daemon and "
                  "printer-driver-cups-pdf): the test with a real CUPS queue is skipped");
        }
        if (geteuid() != 0) {
            QSKIP("cups-pdf only runs under a cupsd started as root: the test with a real CUPS "
                  "queue is skipped");
        }
        QVERIFY(m_dir.isValid());
        const QDir root(m_dir.path());
        for (const char* sub : {"etc/ppd", "state", "cache", "spool/tmp", "log"}) {
            QVERIFY(root.mkpath(QLatin1String(sub)));
        }
        // The filters run as lp: they read the spooled jobs.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther |
                                                QFile::ReadGroup | QFile::ExeGroup);
        m_socket = root.filePath(QStringLiteral("cups.sock"));
        QFile conf(root.filePath(QStringLiteral("cupsd.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("Listen %1\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                                  "DefaultAuthType None\n<Location />\nOrder allow,deny\n"
                                  "Allow all\n</Location>\n<Policy default>\n<Limit All>\n"
                                  "Order deny,allow\n</Limit>\n</Policy>\n")
                       .arg(m_socket)
                       .toUtf8());
        conf.close();
        QFile files(root.filePath(QStringLiteral("cups-files.conf")));
        QVERIFY(files.open(QIODevice::WriteOnly));
        files.write(QStringLiteral("ServerRoot %1/etc\nStateDir %1/state\nCacheDir %1/cache\n"
                                   "RequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                   "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                   "PageLog %1/log/page_log\nPrintcap %1/printcap\n")
                        .arg(m_dir.path())
                        .toUtf8());
        files.close();
        m_cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), conf.fileName(),
                              QStringLiteral("-s"), files.fileName()});
        QVERIFY(m_cupsd.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_socket), 20000);
        // This process's print support talks to the private cupsd only.
        qputenv("CUPS_SERVER", m_socket.toUtf8());

        for (const auto& [name, custom] :
             {std::pair{"kelvaro-roll", true}, std::pair{"kelvaro-sheet", false}}) {
            QFile ppd(root.filePath(QStringLiteral("%1.ppd").arg(QLatin1String(name))));
            QVERIFY(ppd.open(QIODevice::WriteOnly));
            ppd.write(rollPpd(name, custom));
            ppd.close();
            const QString error =
                lpadmin({QStringLiteral("-p"), QLatin1String(name), QStringLiteral("-E"),
                         QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                         ppd.fileName()});
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        const QString error = lpadmin({QStringLiteral("-d"), QStringLiteral("kelvaro-roll")});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_output = cupsPdfOutput();
    }

    void cleanupTestCase() {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            m_cupsd.waitForFinished(10000);
        }
    }

    // The print view's paper: the roll queue's default paper, and that it takes any length.
    void paperOfTheDefaultQueue() {
        const PrinterPaper paper = defaultPrinterPaper();
        QCOMPARE(paper.printer, QStringLiteral("kelvaro-roll"));
        QVERIFY2(std::abs(paper.paperMm.height() - 297) < 1, qPrintable(paper.paperName));
        QVERIFY(paper.customLength);
    }

    // A ticket longer than the queue's default paper, printed after the dialog left that paper
    // on the printer: the roll queue gets one page of the ticket's length, the sheet queue as
    // many pages of its paper as needed; the footer is printed and the barcode scans.
    void ticketLongerThanTheDefaultPaper_data() {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("ownLength");
        QTest::addColumn<QString>("tracking");
        QTest::newRow("roll queue") << "kelvaro-roll" << true << "REP-261214-5798";
        QTest::newRow("sheet queue") << "kelvaro-sheet" << false << "REP-261214-5799";
    }
    void ticketLongerThanTheDefaultPaper() {
        QFETCH(QString, queue);
        QFETCH(bool, ownLength);
        QFETCH(QString, tracking);
        const Receipt ticket = twoDevices(tracking);
        QVERIFY(receiptHeightMm(ticket) > 297);
        // cups-pdf names the file after the job's title: a file of an earlier run goes first.
        const QString pattern = QStringLiteral("*%1*.pdf").arg(tracking);
        for (const QString& stale : QDir(m_output).entryList({pattern}, QDir::Files)) {
            QFile::remove(QDir(m_output).filePath(stale));
        }

        QPrinter printer(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
        QCOMPARE(printer.printerName(), queue);
        // As the dialog leaves it: the queue's default paper.
        printer.setPageSize(QPrinterInfo::printerInfo(queue).defaultPageSize());
        const PrintOutcome outcome = printDocument(ticket, printer);
        QVERIFY(outcome.printed);
        QCOMPARE(outcome.ownLength, ownLength);
        QCOMPARE(outcome.pages > 1, !ownLength);

        QString file;
        const auto produced = [&] {
            for (const QFileInfo& info : QDir(m_output).entryInfoList({pattern}, QDir::Files)) {
                if (info.size() > 0) {
                    file = info.filePath();
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(produced(), qPrintable(m_output), 90000);
        QTest::qWait(1000); // cups-pdf writes the file, then closes it
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        QVERIFY2(info.contains(QRegularExpression(
                     QStringLiteral("Title:\\s+\\(?Ticket %1\\)?\\n").arg(tracking))),
                 qPrintable(info));
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(outcome.pages))),
            qPrintable(info));
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Page size:\\s+22[67](\\.\\d+)? x"))),
            qPrintable(info));

        // cups-pdf goes through PostScript and loses the text's encoding, but not its lines:
        // every line of the same print to a PDF file is there.
        const QString reference = m_dir.filePath(QStringLiteral("reference.pdf"));
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(reference);
        pdf.setPageSize(QPageSize(QSizeF(80, 297), QPageSize::Millimeter));
        QCOMPARE(printDocument(ticket, pdf, ownLength ? PageLength::Own : PageLength::PrinterPaper)
                     .pages,
                 outcome.pages);
        const auto printedLines = [](const QString& path) {
            return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, "-"})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .filter(QRegularExpression(QStringLiteral("\\S")))
                .size();
        };
        QVERIFY(printedLines(reference) > 80);
        QCOMPARE(printedLines(file), printedLines(reference));

        const QString image = m_dir.filePath(QStringLiteral("cups-page"));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-singlefile"), QStringLiteral("-r"), QStringLiteral("300"),
             QStringLiteral("-png"), file, image});
        QCOMPARE(run(QStringLiteral("zbarimg"),
                     {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                      QStringLiteral("-Scode128.enable"), image + QStringLiteral(".png")})
                     .trimmed(),
                 tracking);
        QFile::remove(file);
    }
};

QTEST_MAIN(TestCupsQueue)
#include "tst_cupsqueue.moc"
