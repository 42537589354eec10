// Stored vocabulary values and dates read in the interface language, while what is stored stays
// the same; figures keep Western digits in Arabic.

#include "i18n/I18n.h"
#include "i18n/Labels.h"

#include <QTest>

using namespace kelvaro;

// Each test sets the language on a local I18n, and the free labels functions must follow it
// without being handed that instance.
class TestLabels : public QObject {
    Q_OBJECT
private slots:
    // Each row gives how the stored values "Waiting for Parts", "High" and "cash" read in one
    // language.
    void storedValuesInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("method");
        QTest::newRow("en") << "en"
                            << "Waiting for Parts"
                            << "High"
                            << "Cash";
        QTest::newRow("fr") << "fr"
                            << "En attente de pièces"
                            << "Haute"
                            << "Espèces";
        QTest::newRow("ar") << "ar"
                            << "في انتظار القطع"
                            << "مرتفعة"
                            << "نقدًا";
    }

    void storedValuesInTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, status);
        QFETCH(QString, priority);
        QFETCH(QString, method);
        I18n texts(nullptr);
        texts.setLanguage(language);
        QCOMPARE(labels::status(QStringLiteral("Waiting for Parts")), status);
        QCOMPARE(labels::priority(QStringLiteral("High")), priority);
        // The method is stored in lower case yet must read "Cash" in English, so the result is not
        // a plain echo.
        QCOMPARE(labels::paymentMethod(QStringLiteral("cash")), method);
        // A value outside the vocabulary shows as stored.
        QCOMPARE(labels::status(QStringLiteral("Sent to supplier")),
                 QStringLiteral("Sent to supplier"));
        // An empty value stays empty.
        QCOMPARE(labels::paymentMethod(QString()), QString());
    }

    void datesInTheInterfaceLanguage() {
        const QDate day(2026, 12, 14);
        I18n texts(nullptr);
        texts.setLanguage(QStringLiteral("fr"));
        QCOMPARE(labels::date(day, QStringLiteral("d MMMM yyyy")),
                 QStringLiteral("14 décembre 2026"));
        // Without a pattern the date is day/month/year, in French and in English alike.
        QCOMPARE(labels::date(day), QStringLiteral("14/12/2026"));
        texts.setLanguage(QStringLiteral("en"));
        QCOMPARE(labels::date(day, QStringLiteral("d MMM")), QStringLiteral("14 Dec"));
        QCOMPARE(labels::date(day), QStringLiteral("14/12/2026")); // not the US month first

        texts.setLanguage(QStringLiteral("ar"));
        const QString arabic = labels::date(day, QStringLiteral("d MMMM yyyy"));
        QVERIFY2(arabic.startsWith(QStringLiteral("14 ")) &&
                     arabic.endsWith(QStringLiteral(" 2026")),
                 qPrintable(arabic));
        // Drops the leading "14 " (3 characters) and the trailing " 2026" (5 characters), leaving
        // only the month name.
        const QString month = arabic.mid(3, arabic.size() - 8);
        QVERIFY2(!month.isEmpty() && month.at(0).script() == QChar::Script_Arabic,
                 qPrintable(arabic));
        const QString moment =
            labels::dateTime(QDateTime(day, QTime(20, 33)), QLocale::ShortFormat);
        // U+0660 to U+0669 are the Arabic-Indic digits; none may appear, so figures stay Western
        // in Arabic.
        for (const QChar c : moment) {
            QVERIFY2(!(c.unicode() >= 0x0660 && c.unicode() <= 0x0669), qPrintable(moment));
        }
        QVERIFY2(moment.contains(QStringLiteral("14")), qPrintable(moment));

        // Invalid dates and date-times format as empty strings.
        QCOMPARE(labels::date(QDate()), QString());
        QCOMPARE(labels::dateTime(QDateTime()), QString());
    }
};

QTEST_GUILESS_MAIN(TestLabels)
#include "tst_labels.moc"
