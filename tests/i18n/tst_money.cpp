/*
 * Checks the money helpers under each interface language: read parses typed amounts, refusalText
 * words a rejection, format displays an amount and plain writes it for requests. Each reading row
 * pairs a language, a field rule and the typed text with either the amount read or a Refusal. The
 * local Field enum names each money::Rule so rows can carry it in a QTest column, and ruleOf maps
 * it back before read is called. Formatting rows set the language on a local I18n, then fix the
 * currency display mode and the number of decimals.
 */
#include "i18n/I18n.h"
#include "i18n/Money.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace Qt::StringLiterals;

namespace {

enum class Field { Optional, Required, Positive, Signed };

// Three rules are presets from money; Signed is built here: an empty text is not read as 0, and
// zero and negative amounts are both accepted.
money::Rule ruleOf(Field field) {
    switch (field) {
    case Field::Optional:
        return money::Optional;
    case Field::Required:
        return money::Required;
    case Field::Positive:
        return money::Positive;
    case Field::Signed:
        return {.emptyIsZero = false, .zero = true, .negative = true};
    }
    // Unreachable for the four enumerators; it only gives the function a return on every path.
    return {};
}

} // namespace

// Registers both enums with the meta-type system so QTest::addColumn and QFETCH accept them.
Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(money::Refusal)

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void reads_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // when read
        QTest::addColumn<money::Refusal>("refusal");

        using R = money::Refusal;
        // Appends one row; refusal defaults to None, meaning the text must be read as amount.
        const auto row = [](const char* name, const char* language, Field field,
                            const QString& text, double amount, R refusal = R::None) {
            QTest::newRow(name) << QString::fromLatin1(language) << field << text << amount
                                << refusal;
        };
        const Field opt = Field::Optional;
        // Decimal marks, in every language.
        row("en point", "en", opt, "12.5", 12.5);
        // English accepts both marks as decimal: "12,5" reads 12.5.
        row("en comma", "en", opt, "12,5", 12.5);
        row("fr comma", "fr", opt, "150,00", 150);
        row("fr point", "fr", opt, "150.00", 150);
        row("ar comma", "ar", opt, "12,5", 12.5);
        row("ar Arabic decimal mark", "ar", opt, u"١٢٫٥"_s, 12.5);
        row("ar Arabic-Indic digits", "ar", opt, u"١٥٠"_s, 150);
        // Arabic-Indic digits are accepted in French as well, not only in Arabic.
        row("fr Arabic-Indic digits", "fr", opt, u"١٥٠,٥"_s, 150.5);
        row("extended Arabic-Indic digits", "ar", opt, u"۱۲"_s, 12);
        row("leading mark", "en", opt, ".5", 0.5);
        row("trailing mark", "fr", opt, "12,", 12);
        row("blanks around", "fr", opt, "  12,5 ", 12.5);
        // Each language's own grouping, and only its own.
        row("en grouped", "en", opt, "1,234.50", 1234.5);
        row("en grouped, no decimals", "en", opt, "1,234,567", 1234567);
        // A lone comma before three digits is still a decimal mark in English, so "1,234" reads
        // 1.234, while "1,234,567", with two groups, reads 1234567.
        row("en lone comma is the decimal mark", "en", opt, "1,234", 1.234);
        // The second group has two digits, so "12,34.5" is refused rather than guessed.
        row("en badly grouped", "en", opt, "12,34.5", 0, R::NotANumber);
        row("en blank is foreign", "en", opt, "1 234", 0, R::NotANumber);
        row("fr grouped with a blank", "fr", opt, "1 234,50", 1234.5);
        row("fr grouped with a narrow blank", "fr", opt, u"1\u202F234,5"_s, 1234.5);
        // French groups only with blanks, the ordinary space or U+202F; a point or a comma used as
        // a separator is refused.
        row("fr point group is foreign", "fr", opt, "1.234,50", 0, R::NotANumber);
        row("fr comma group is foreign", "fr", opt, "1,234.50", 0, R::NotANumber);
        // A blank must be followed by a full three-digit group, so "12 5" is refused.
        row("fr blank inside a group", "fr", opt, "12 5", 0, R::NotANumber);
        row("ar Arabic group", "ar", opt, u"١٬٢٣٤٫٥"_s, 1234.5);
        row("ar comma group is foreign", "ar", opt, "1,234.5", 0, R::NotANumber);
        // Not amounts.
        row("text", "fr", opt, "abc", 0, R::NotANumber);
        row("text after digits", "en", opt, "12abc", 0, R::NotANumber);
        // Only a leading minus is allowed: a plus sign, exponents and the words inf and nan are
        // refused.
        row("plus sign", "en", opt, "+12", 0, R::NotANumber);
        row("exponent", "en", opt, "1e3", 0, R::NotANumber);
        row("infinity", "en", opt, "inf", 0, R::NotANumber);
        row("not a number", "en", opt, "nan", 0, R::NotANumber);
        row("two marks", "fr", opt, "1,2,3", 0, R::NotANumber);
        row("mark alone", "fr", opt, ",", 0, R::NotANumber);
        row("minus inside", "en", opt, "1-2", 0, R::NotANumber);
        // Each field's rules.
        row("optional: empty is 0", "fr", opt, "", 0);
        row("optional: 0", "fr", opt, "0,00", 0);
        row("optional: negative", "fr", opt, "-5", 0, R::Negative);
        // "-0" reads 0 and is not refused as negative.
        row("optional: minus zero is 0", "en", opt, "-0", 0);
        // A text of blanks counts as empty for a required field.
        row("required: empty", "en", Field::Required, " ", 0, R::Empty);
        row("required: 0", "en", Field::Required, "0", 0);
        // Positive refuses zero; here the zero is written with an Arabic-Indic digit.
        row("positive: 0", "ar", Field::Positive, u"٠"_s, 0, R::Zero);
        row("positive: empty", "ar", Field::Positive, "", 0, R::Empty);
        row("positive: negative", "en", Field::Positive, "-1", 0, R::Negative);
        row("positive: amount", "en", Field::Positive, "0.01", 0.01);
        row("signed: negative", "fr", Field::Signed, "-12,5", -12.5);
        // U+2212 is read like the ASCII minus.
        row("signed: typographic minus", "fr", Field::Signed, u"\u221212,5"_s, -12.5);
    }
    void reads() {
        QFETCH(QString, language);
        QFETCH(Field, field);
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(money::Refusal, refusal);

        const money::Reading reading = money::read(text, ruleOf(field), language);
        QCOMPARE(reading.refusal, refusal);
        // ok() must agree with a refusal of None; the amount is compared only when the reading
        // succeeds.
        QCOMPARE(reading.ok(), refusal == money::Refusal::None);
        if (reading.ok()) {
            QCOMPARE(*reading.amount, amount);
        }
    }

    // With no language given, the interface's grouping applies.
    void readsInTheInterfaceLanguage() {
        // With no language argument, read follows this I18n's current language, as the two
        // switches below show.
        I18n i18n(nullptr);
        i18n.setLanguage(QStringLiteral("fr-FR"));
        QCOMPARE(money::read(QStringLiteral("1 234,5")).amount, 1234.5);
        QVERIFY(!money::read(QStringLiteral("1,234.5")).ok());
        i18n.setLanguage(QStringLiteral("en"));
        QCOMPARE(money::read(QStringLiteral("1,234.5")).amount, 1234.5);
        QVERIFY(!money::read(QStringLiteral("1 234,5")).ok());
    }

    void refusalsNameTheField() {
        I18n i18n(nullptr);
        i18n.setLanguage(QStringLiteral("en"));
        // The field label is put into the English refusal message.
        QCOMPARE(money::refusalText(money::Refusal::NotANumber, QStringLiteral("Price")),
                 QStringLiteral("Price: enter a number"));
        QCOMPARE(money::refusalText(money::Refusal::Negative, QStringLiteral("Price")),
                 QStringLiteral("Price cannot be negative"));
        QCOMPARE(money::refusalText(money::Refusal::Zero, QStringLiteral("Amount")),
                 QStringLiteral("Amount must be above 0"));
        // None has no message, so the text is empty.
        QVERIFY(money::refusalText(money::Refusal::None, QStringLiteral("Price")).isEmpty());
    }

    void formats_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("currency");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");

        // Currency modes travel as int in the table and are cast back with
        // money::Currency(currency).
        const int code = int(money::Currency::Code);
        const int shown = int(money::Currency::Interface);
        const int none = int(money::Currency::None);
        QTest::newRow("two decimals") << "en" << 120.5 << code << 2 << "120.50 TND";
        // 0.125 rounds half up to 0.13.
        QTest::newRow("rounded half up") << "en" << 0.125 << code << 2 << "0.13 TND";
        // -0.001 rounds to zero and is shown without a minus sign.
        QTest::newRow("never minus zero") << "en" << -0.001 << code << 2 << "0.00 TND";
        QTest::newRow("negative") << "en" << -12.5 << code << 2 << "-12.50 TND";
        QTest::newRow("code in Arabic too") << "ar" << 5.0 << code << 2 << "5.00 TND";
        // Interface mode shows a local currency sign in Arabic but the code in French; digits stay
        // Western either way.
        QTest::newRow("interface currency, Arabic, Western digits")
            << "ar" << 1234.5 << shown << 2 << u"1234.50 د.ت"_s;
        QTest::newRow("interface currency, French") << "fr" << 3.0 << shown << 2 << "3.00 TND";
        // Decimals is a parameter: 12.3456 with 3 decimals gives 12.346.
        QTest::newRow("wallet: three decimals") << "fr" << 12.3456 << code << 3 << "12.346 TND";
        QTest::newRow("figure alone") << "fr" << 78.54 << none << 2 << "78.54";
        // NaN is shown as zero with the requested decimals.
        QTest::newRow("not finite") << "en" << qQNaN() << none << 2 << "0.00";
    }
    void formats() {
        QFETCH(QString, language);
        QFETCH(double, amount);
        QFETCH(int, currency);
        QFETCH(int, decimals);
        QFETCH(QString, expected);

        I18n i18n(nullptr);
        i18n.setLanguage(language);
        QCOMPARE(money::format(amount, money::Currency(currency), decimals), expected);
    }

    // plain drops trailing zeros and keeps at most three decimals (2.0004 gives "2"); 1e9 comes
    // out with no grouping or exponent.
    void plainNumbersForRequests_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal") << 12.5 << "12.5";
        QTest::newRow("whole") << 1000000000.0 << "1000000000";
        QTest::newRow("millimes") << 0.125 << "0.125";
        QTest::newRow("beyond millimes") << 2.0004 << "2";
        QTest::newRow("minus zero") << -0.0 << "0";
    }
    void plainNumbersForRequests() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(money::plain(amount), expected);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
