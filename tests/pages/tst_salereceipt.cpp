// What a counter receipt says, in order, and that its PDF carries the text (a receipt saved as
// PDF can be searched for its transaction number).
#include "i18n/I18n.h"
#include "pages/sales/SaleReceipt.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::sales;

namespace {

// Builds one fully filled counter sale, so that every optional receipt line is due. Each call
// returns a fresh copy, and tests that need fewer lines start from it and clear fields.
ReceiptData counterSale() {
    ReceiptData data;
    data.transactionId = QStringLiteral("POS-20260114-0930-AB12");
    data.moment = QDateTime(QDate(2026, 1, 14), QTime(9, 30, 5));
    // The name holds markup characters on purpose. Both the text list and the PDF must show them
    // literally, never as bold text or as an entity.
    data.customerName = QStringLiteral("<b>Amira</b> & Co");
    // The third value of each line is printed as it stands beside the quantity. So 63.0 with
    // quantity 2 reads "x2 63.00 TND", not a doubled amount.
    data.lines = {{QStringLiteral("Chargeur USB-C"), 2, 63.0},
                  {QStringLiteral("Diagnostic"), 1, 20}};
    data.subtotal = 83;
    data.discount = 12;
    data.tax = 14.82;
    data.total = 92.82;
    // The label comes from the function the page itself uses, so it follows the language set when
    // counterSale() is called. Each test calls it after choosing its language.
    data.methodLabel = receiptMethodLabel(QStringLiteral("cash"), true);
    data.paid = 100;
    // Paid 100 against a total of 92.82 leaves 7.18, which gives the change line.
    data.change = 7.18;
    // The loyalty block is on, with points used, points earned and a balance, so all three loyalty
    // lines print.
    data.loyaltyBlock = true;
    data.pointsUsed = 500;
    data.pointsEarned = 92;
    data.balance = 1092;
    return data;
}

} // namespace

// Checks the receipt built from counterSale() in three ways: its texts in reading order and its
// direction in each language, the optional lines left out when nothing is due, and a saved PDF
// whose text can still be extracted.
class TestSaleReceipt : public QObject {
    Q_OBJECT

    std::unique_ptr<I18n> m_i18n;

private slots:
    // Test mode points standard paths at test locations. The single I18n object lives for the
    // whole run, and each test only switches its language.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_i18n = std::make_unique<I18n>(nullptr);
    }
    // Puts French back before every test, so a language chosen by a data row does not carry into
    // the next test. optionalLinesOnlyWhenDue relies on it for its French prefixes.
    void init() { m_i18n->setLanguage(QStringLiteral("fr")); }

    // Printed in the interface language, and right to left in Arabic.
    void counterReceiptReadsInOrder_data() {
        // Each row gives the expected texts in order and the layout direction as an int, matching
        // the cast made when the result is compared.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("direction");
        QTest::newRow("fr") << "fr"
                            << QStringList{"Kelvaro",
                                           "Réparation & Accessoires",
                                           "N° Transaction: POS-20260114-0930-AB12",
                                           "Date: 14/01/2026",
                                           "Heure: 09:30:05",
                                           "Client: <b>Amira</b> & Co",
                                           "Chargeur USB-C x2 63.00 TND",
                                           "Diagnostic x1 20.00 TND",
                                           "Sous-total 83.00 TND",
                                           "Remise -12.00 TND",
                                           "TVA (19%) 14.82 TND",
                                           "TOTAL 92.82 TND",
                                           "Espèces 100.00 TND",
                                           "Monnaie 7.18 TND",
                                           "Points utilisés: -500",
                                           "Points gagnés: +92",
                                           "Solde total: 1092 pts",
                                           "Merci de votre visite!",
                                           "Conservez ce ticket"}
                            << int(Qt::LeftToRight);
        // Between languages only the labels change. Item names, amounts, the currency code and the
        // date and time formats stay the same.
        QTest::newRow("en") << "en"
                            << QStringList{"Kelvaro",
                                           "Repairs & Accessories",
                                           "Transaction #: POS-20260114-0930-AB12",
                                           "Date: 14/01/2026",
                                           "Time: 09:30:05",
                                           "Customer: <b>Amira</b> & Co",
                                           "Chargeur USB-C x2 63.00 TND",
                                           "Diagnostic x1 20.00 TND",
                                           "Subtotal 83.00 TND",
                                           "Discount -12.00 TND",
                                           "VAT (19%) 14.82 TND",
                                           "TOTAL 92.82 TND",
                                           "Cash 100.00 TND",
                                           "Change 7.18 TND",
                                           "Points used: -500",
                                           "Points earned: +92",
                                           "Total balance: 1092 pts",
                                           "Thank you for your visit!",
                                           "Keep this receipt"}
                            << int(Qt::LeftToRight);
        // Arabic keeps the same order of texts and the same Latin digits; only the document
        // direction turns to right to left.
        QTest::newRow("ar") << "ar"
                            << QStringList{"Kelvaro",
                                           "إصلاح وإكسسوارات",
                                           "رقم العملية: POS-20260114-0930-AB12",
                                           "التاريخ: 14/01/2026",
                                           "الساعة: 09:30:05",
                                           "الحريف: <b>Amira</b> & Co",
                                           "Chargeur USB-C x2 63.00 TND",
                                           "Diagnostic x1 20.00 TND",
                                           "المجموع الفرعي 83.00 TND",
                                           "التخفيض -12.00 TND",
                                           "الأداء على القيمة المضافة (19%) 14.82 TND",
                                           "المجموع 92.82 TND",
                                           "نقدًا 100.00 TND",
                                           "الباقي 7.18 TND",
                                           "النقاط المستعملة: -500",
                                           "النقاط المكتسبة: +92",
                                           "الرصيد الجملي: 1092 نقطة",
                                           "شكرًا على زيارتكم!",
                                           "احتفظوا بهذا الوصل"}
                            << int(Qt::RightToLeft);
    }

    // The language is switched before the sale is built, so both the payment label and the receipt
    // labels use it. Comparing the whole lists reports the first text that differs.
    void counterReceiptReadsInOrder() {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        QFETCH(int, direction);
        m_i18n->setLanguage(language);
        QCOMPARE(receiptTexts(counterSale()), texts);
        QCOMPARE(int(saleReceipt(counterSale()).direction()), direction);
    }

    // Clears every field that drives an optional line: the name, the discount, the change, the
    // points used and earned, and the balance. The loyalty flag stays on, so the loyalty lines
    // must also depend on their own values.
    void optionalLinesOnlyWhenDue() {
        ReceiptData data = counterSale();
        data.customerName.clear();
        data.discount = 0;
        data.change = 0;
        data.pointsUsed = 0;
        data.pointsEarned = 0;
        data.balance.reset();
        const QStringList texts = receiptTexts(data);
        // These are the French labels, because init() set French. "Points" covers both the used
        // and the earned lines, and "Solde" covers the balance line. A failure prints the
        // offending text.
        for (const char* absent : {"Client:", "Remise", "Monnaie", "Points", "Solde"}) {
            for (const QString& text : texts) {
                QVERIFY2(!text.startsWith(QLatin1String(absent)), qPrintable(text));
            }
        }
    }

    // Needs pdftotext on the path, and fails rather than skips when it is missing.
    void pdfHoldsTheTransactionNumberAsText() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext missing: scripts/deps.sh installs poppler-utils");
        // The temporary folder and the PDF inside it are removed when the test returns.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
        QVERIFY(print::savePdf(saleReceipt(counterSale()), pdf));
        QProcess extract;
        // "-layout" keeps the printed line layout, and "-" sends the text to standard output,
        // which is read back below.
        extract.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Waits at most 20 seconds, so a hung extractor fails the test instead of blocking the
        // run.
        QVERIFY(extract.waitForFinished(20000));
        const QString text = QString::fromUtf8(extract.readAllStandardOutput());
        // Finding the number in the extracted text shows the PDF draws it as text. A failure
        // prints everything that was extracted.
        QVERIFY2(text.contains(QStringLiteral("POS-20260114-0930-AB12")), qPrintable(text));
        // Stored names are printed as typed, never read as markup.
        QVERIFY2(text.contains(QStringLiteral("<b>Amira</b> & Co")), qPrintable(text));
    }
};

QTEST_MAIN(TestSaleReceipt)
#include "tst_salereceipt.moc"
