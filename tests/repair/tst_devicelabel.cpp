/*
 * Checks the printed device label and intake ticket as a scanner and a printer would see them.
 * Each is saved as a PDF or painted as an image at 203 dpi, and command-line tools read it back.
 * pdfinfo and pdftotext give the PDF's page size, page count and texts, pdftoppm rasterises it,
 * and zbarimg decodes the CODE128 tracking id or the QR code from the images. A further check
 * compares which edge the text lines hug in left-to-right and right-to-left labels.
 */
#include "components/print/Receipt.h"
#include "components/repair/DeviceLabel.h"
#include "i18n/I18n.h"
#include "notices/CustomerNotice.h"
#include "pages/intake/IntakeTicket.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

namespace {

// What a program prints on its standard output, or a failure when it could not run.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished also returns false when the program cannot start, so both cases give the
    // marker text, which then fails the comparison with the tool's name in it.
    if (!process.waitForFinished(30000)) {
        return QStringLiteral("<%1 did not run>").arg(program);
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString scan(const QString& image, const QString& symbology) {
    // Every symbology is switched off and only the requested one on, so a QR code cannot answer a
    // CODE128 scan; --raw prints just the decoded data and trimmed drops its trailing newline.
    return run(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                QStringLiteral("-S%1.enable").arg(symbology), image})
        .trimmed();
}

repair::DeviceLabelData sample(const QString& trackingId) {
    return {trackingId,
            QStringLiteral("Amel <b>&amp;</b>"),
            QStringLiteral("+216 20 123 456"),
            QStringLiteral("Apple iPhone 13 Pro Max"),
            QStringLiteral("2026-03-05T14:30:00.000Z"),
            QStringLiteral("Urgent")};
}

} // namespace

class TestDeviceLabel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        // Each external tool must be on the PATH; without one, every later check would compare
        // against a did-not-run marker.
        for (const char* tool : {"zbarimg", "pdftoppm", "pdfinfo", "pdftotext"}) {
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(),
                     "zbar-tools and poppler-utils are needed: scripts/deps.sh installs them");
        }
    }

    // The label as a PDF, printed by a 203 dpi label printer (rasterised at 203 dpi), scans
    // back to the tracking id at every size, the smallest included, in both directions; the
    // page is the label's size and holds its texts.
    void labelScansBackFromPdf_data() {
        QTest::addColumn<QString>("size");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("trackingId");
        QTest::newRow("57x32") << "57x32" << Qt::LeftToRight << "REP-260305-0042";
        QTest::newRow("50x25") << "50x25" << Qt::LeftToRight << "REP-271231-9999";
        QTest::newRow("50x25, Arabic") << "50x25" << Qt::RightToLeft << "REP-260101-0007";
        QTest::newRow("62x29, Arabic") << "62x29" << Qt::RightToLeft << "REP-260305-0042";
    }
    void labelScansBackFromPdf() {
        QFETCH(QString, size);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, trackingId);
        notices::LabelSize labelSize;
        // The label is built from the app's own size table, so the page and image sizes checked
        // below follow the millimetres recorded there.
        for (const notices::LabelSize& s : notices::labelSizes()) {
            if (s.id == size) {
                labelSize = s;
            }
        }
        const print::Receipt label = repair::deviceLabel(sample(trackingId), labelSize, direction);
        const QString pdf = m_dir.filePath(size + QStringLiteral(".pdf"));
        QVERIFY(print::savePdf(label, pdf));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch page =
            QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                .match(info);
        QVERIFY2(page.hasMatch(), qPrintable(info));
        // Points per millimetre: a 57 x 32 mm label should give a page near 161.6 x 90.7 pt,
        // within half a point.
        const double points = 72 / 25.4;
        QVERIFY(qAbs(page.captured(1).toDouble() - labelSize.millimetres.width() * points) < 0.5);
        QVERIFY(qAbs(page.captured(2).toDouble() - labelSize.millimetres.height() * points) < 0.5);
        // The label must fit on one page; a second page would mean its content overflowed.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("+216 20 123 456")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Apple iPhone 13")), qPrintable(text));
        // The sample's date, 2026-03-05T14:30:00.000Z, must print as day, month and two-digit
        // year.
        QVERIFY2(text.contains(QStringLiteral("05/03/26")), qPrintable(text));

        // With -singlefile pdftoppm writes prefix.png, without a page number, at 203 dpi, the
        // printer's resolution, so thin bars are rendered as coarsely as on paper.
        const QString prefix = m_dir.filePath(size + QStringLiteral("-203"));
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("203"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, prefix});
        QCOMPARE(scan(prefix + QStringLiteral(".png"), QStringLiteral("code128")), trackingId);
        // Painted straight for a 203 dpi printer, it scans too, and is the label's size.
        const QImage image = print::renderImage(label, 203);
        // Pixel size is millimetres / 25.4 × 203, rounded: 50 x 25 mm gives 399.6 and 199.8, so
        // 400 x 200 px.
        QCOMPARE(image.width(), qRound(labelSize.millimetres.width() / 25.4 * 203));
        QCOMPARE(image.height(), qRound(labelSize.millimetres.height() / 25.4 * 203));
        const QString png = m_dir.filePath(size + QStringLiteral("-direct.png"));
        QVERIFY(image.save(png));
        QCOMPARE(scan(png, QStringLiteral("code128")), trackingId);
    }

    // Right to left in Arabic: the customer's line starts at the right edge.
    void arabicLabelRunsRightToLeft() {
        I18n i18n(nullptr);
        i18n.setLanguage(QStringLiteral("ar"));
        repair::DeviceLabelData data = sample(QStringLiteral("REP-260305-0042"));
        // Arabic name and device and no phone, so the label's text lines are in right-to-left
        // script.
        data.customerName = QStringLiteral("أمل");
        data.phone.clear();
        data.device = QStringLiteral("هاتف");
        const notices::LabelSize size = notices::labelSizes().first();
        const QImage ltr =
            print::renderImage(repair::deviceLabel(data, size, Qt::LeftToRight), 203);
        const QImage rtl =
            print::renderImage(repair::deviceLabel(data, size, Qt::RightToLeft), 203);
        // Below the barcode, the pixel rows whose ink touches only the left edge (4 mm) or
        // only the right one: lines aligned to the start. The date and priority row touches
        // both.
        const auto edges = [](const QImage& image) {
            // 4 mm at 203 dpi is 4 / 25.4 × 203 = 31.97, so a 32-pixel band at each side.
            const int zone = qRound(4 / 25.4 * 203);
            int leftOnly = 0;
            int rightOnly = 0;
            for (int y = image.height() / 2; y < image.height(); ++y) {
                bool left = false;
                bool right = false;
                for (int x = 0; x < image.width(); ++x) {
                    // Ink is any pixel darker than mid grey; a row counts for an edge when any ink
                    // falls in that edge's band.
                    if (qGray(image.pixel(x, y)) < 128) {
                        left = left || x < zone;
                        right = right || x >= image.width() - zone;
                    }
                }
                leftOnly += left && !right;
                rightOnly += right && !left;
            }
            return std::pair{leftOnly, rightOnly};
        };
        const auto [ltrLeft, ltrRight] = edges(ltr);
        const auto [rtlLeft, rtlRight] = edges(rtl);
        // Left to right must give some rows at the left edge and none at the right edge alone;
        // right to left must give the reverse.
        QVERIFY2(ltrLeft > 0 && ltrRight == 0,
                 qPrintable(QStringLiteral("%1 %2").arg(ltrLeft).arg(ltrRight)));
        QVERIFY2(rtlRight > 0 && rtlLeft == 0,
                 qPrintable(QStringLiteral("%1 %2").arg(rtlLeft).arg(rtlRight)));
    }

    // The intake ticket carries a QR code of the shop's WhatsApp chat, prefilled with the
    // tracking id, only when the shop has a WhatsApp number; the CODE128 still scans.
    void ticketQrCodeOpensTheShopsChat() {
        hooks::RepairTicketData ticket;
        ticket.name = QStringLiteral("5f0c1e2a-8d3b-4c7e-9a10-2b3c4d5e6f70");
        ticket.tracking_id = QStringLiteral("REP-260305-0042");
        ticket.customer_name = QStringLiteral("Amel");
        ticket.priority = QStringLiteral("Normal");
        ticket.date = QDateTime::currentDateTime();
        // The shop number +21671000000 becomes the chat address expected below, with the plus sign
        // dropped and the tracking id as the prefilled text.
        const QUrl chat = notices::whatsAppUrl(QStringLiteral("+21671000000"), ticket.tracking_id);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const QImage image = print::renderImage(
                pages::intake::intakeTicket(ticket, QString(), direction, chat), 203);
            // Both directions write the same file, each scanned before the next one overwrites it.
            const QString png = m_dir.filePath(QStringLiteral("ticket-qr.png"));
            QVERIFY(image.save(png));
            QCOMPARE(scan(png, QStringLiteral("qrcode")),
                     u"https://wa.me/21671000000?text=REP-260305-0042");
            // The QR code and the barcode share one image; each scan enables only its own
            // symbology, so both must decode from the same picture.
            QCOMPARE(scan(png, QStringLiteral("code128")), ticket.tracking_id);
        }
        const QImage plain = print::renderImage(
            pages::intake::intakeTicket(ticket, QString(), Qt::LeftToRight, QUrl()), 203);
        const QString png = m_dir.filePath(QStringLiteral("ticket-plain.png"));
        QVERIFY(plain.save(png));
        QCOMPARE(scan(png, QStringLiteral("qrcode")), QString());
    }
};

QTEST_MAIN(TestDeviceLabel)
#include "tst_devicelabel.moc"
