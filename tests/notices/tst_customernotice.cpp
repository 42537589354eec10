/*
 * Checks the plain helpers behind customer notices: contact links for WhatsApp, SMS and e-mail,
 * country-code normalising, template filling, the statuses that carry a notice, and the notice
 * settings kept in a SettingsStore. Most cases are QTest data tables read back with QFETCH. A
 * links row either expects an exact encoded URL or a ContactProblem with an empty URL, and
 * accepted links are also decoded to prove the message comes back unchanged. No widget is
 * involved, so the test runs with a GUI-less main.
 */
#include "notices/CustomerNotice.h"
#include "notices/NoticeSettings.h"
#include "utils/SettingsStore.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace kelvaro;
using namespace kelvaro::notices;

// Both enums are registered so they can be QTest data columns.
Q_DECLARE_METATYPE(kelvaro::notices::Channel)
Q_DECLARE_METATYPE(kelvaro::notices::ContactProblem)

class TestCustomerNotice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // One table for every channel: the number brought to international form, the message
    // percent-encoded so that it reads back exactly and never changes the link.
    void links_data() {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected"); // the encoded link; "" when refused
        QTest::addColumn<ContactProblem>("problem");

        const auto ok = ContactProblem::None;
        // Spaces are dropped and the default code "+216" is joined to the national digits, giving
        // 21620123456.
        QTest::newRow("national number, default code") << Channel::WhatsApp << "20 123 456"
                                                       << "+216"
                                                       << "Hi"
                                                       << "https://wa.me/21620123456?text=Hi" << ok;
        QTest::newRow("dots and dashes") << Channel::WhatsApp << "20.123-456"
                                         << "+216"
                                         << "Hi"
                                         << "https://wa.me/21620123456?text=Hi" << ok;
        // A leading 00 counts as +. SMS keeps the plus, encoded as %2B, while the WhatsApp links
        // carry digits only.
        QTest::newRow("leading 00 is +") << Channel::Sms << "00 33 6 12 34 56 78"
                                         << "+216"
                                         << "Hi"
                                         << "sms:%2B33612345678?body=Hi" << ok;
        // A number that already has + keeps its own country, so the default "+216" is ignored.
        QTest::newRow("plus kept, own country wins") << Channel::WhatsApp << "+33 6-12-34-56-78"
                                                     << "+216"
                                                     << "Hi"
                                                     << "https://wa.me/33612345678?text=Hi" << ok;
        // The default code may be given without +. The trunk 0 is dropped before it is joined: "06
        // 12 34 56 78" with "33" gives 33612345678.
        QTest::newRow("trunk 0 dropped for the default code")
            << Channel::WhatsApp << "06 12 34 56 78"
            << "33"
            << "Hi"
            << "https://wa.me/33612345678?text=Hi" << ok;
        // Arabic-Indic digits are read as ASCII digits, and the U+200E direction mark is removed.
        QTest::newRow("Arabic-Indic digits and direction marks")
            << Channel::WhatsApp << QString::fromUtf8("\u200e٢٠ ١٢٣ ٤٥٦") << "+216"
            << "Hi"
            << "https://wa.me/21620123456?text=Hi" << ok;
        // Every reserved character is percent-encoded, so "&text=evil" inside the message stays
        // part of the one text item, as the item count in links confirms.
        QTest::newRow("markup, quotes, & # ? and new lines stay text")
            << Channel::WhatsApp << "20123456"
            << "+216"
            << "<b>Ali</b> \"O'Neil\" & Co #1?\nx=y&text=evil"
            << "https://wa.me/21620123456?text=%3Cb%3EAli%3C%2Fb%3E%20%22O%27Neil%22%20%26%20Co%20"
               "%231%3F%0Ax%3Dy%26text%3Devil"
            << ok;
        QTest::newRow("Arabic text")
            << Channel::Sms << "+216 20 123 456"
            << "+216" << QString::fromUtf8("جهازك جاهز")
            << "sms:%2B21620123456?body=%D8%AC%D9%87%D8%A7%D8%B2%D9%83%20%D8%AC%D8%A7%D9%87%D8%B2"
            << ok;
        // The address is trimmed and its + encoded as %2B, the subject is encoded like the body,
        // and each \n becomes CR LF (%0D%0A).
        QTest::newRow("e-mail: address, subject and CR LF lines")
            << Channel::Email << " ali+shop@example.tn "
            << "+216"
            << "Line 1\nLine 2 & more"
            << "mailto:ali%2Bshop@example.tn?subject=Repair%20%231%3F&body=Line%201%0D%0ALine%202%"
               "20%26%20more"
            << ok;

        // Only separators and nothing else counts as Empty, not InvalidPhone.
        QTest::newRow("empty") << Channel::WhatsApp << "  - "
                               << "+216"
                               << "Hi"
                               << "" << ContactProblem::Empty;
        QTest::newRow("letters") << Channel::Sms << "20 12 AB 56"
                                 << "+216"
                                 << "Hi"
                                 << "" << ContactProblem::InvalidPhone;
        QTest::newRow("a link in place of a number") << Channel::WhatsApp << "evil.com/?x="
                                                     << "+216"
                                                     << "Hi"
                                                     << "" << ContactProblem::InvalidPhone;
        // A plus followed by 0 is not a usable country code.
        QTest::newRow("plus then 0") << Channel::WhatsApp << "+0 20123456"
                                     << "+216"
                                     << "Hi"
                                     << "" << ContactProblem::InvalidPhone;
        QTest::newRow("too short") << Channel::WhatsApp << "123"
                                   << "+216"
                                   << "Hi"
                                   << "" << ContactProblem::TooShort;
        // With +216 joined, thirteen more digits make sixteen in all, which is refused as TooLong.
        QTest::newRow("too long") << Channel::Sms << "+216 1234567890123"
                                  << "+216"
                                  << "Hi"
                                  << "" << ContactProblem::TooLong;
        // A valid national number is still refused when the default code cannot be normalised.
        QTest::newRow("unusable default code") << Channel::WhatsApp << "20123456"
                                               << "abc"
                                               << "Hi"
                                               << "" << ContactProblem::InvalidPhone;
        QTest::newRow("bad e-mail") << Channel::Email << "ali@exa mple.tn?cc=x"
                                    << "+216"
                                    << "Hi"
                                    << "" << ContactProblem::InvalidEmail;
    }
    // The subject holds # and ? so its encoding is checked too. A refused contact must give no URL
    // at all.
    void links() {
        QFETCH(Channel, channel);
        QFETCH(QString, contact);
        QFETCH(QString, countryCode);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QFETCH(ContactProblem, problem);
        const QString subject = QStringLiteral("Repair #1?");
        const NoticeLink link = noticeLink(channel, contact, subject, message, countryCode);
        QCOMPARE(link.problem, problem);
        if (problem != ContactProblem::None) {
            QVERIFY(link.url.isEmpty());
            return;
        }
        // The whole encoded link is compared byte for byte, so both the number format and each
        // escape are fixed.
        QCOMPARE(QString::fromLatin1(link.url.toEncoded()), expected);
        // The link's one query carries the message back exactly.
        const QUrlQuery query(link.url);
        // For e-mail the expected body has CR LF line ends, because the link stores them in that
        // form.
        QString body = message;
        if (channel == Channel::Email) {
            body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
            QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        }
        const QString key =
            channel == Channel::WhatsApp ? QStringLiteral("text") : QStringLiteral("body");
        QCOMPARE(query.queryItemValue(key, QUrl::FullyDecoded), body);
        // E-mail links carry exactly two items, subject and body, and the others carry one.
        QCOMPARE(query.queryItems().size(), channel == Channel::Email ? 2 : 1);
    }

    // The result is "+" followed by one to three digits, or empty when refused: "00 1" gives "+1",
    // while "+2161", a leading 0 and letters are refused.
    void countryCodes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plus") << "+216"
                              << "+216";
        QTest::newRow("bare") << "33"
                              << "+33";
        QTest::newRow("00") << "00 1"
                            << "+1";
        QTest::newRow("too long") << "+2161"
                                  << "";
        QTest::newRow("leading 0") << "+0"
                                   << "";
        QTest::newRow("letters") << "+2a"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void countryCodes() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(normaliseCountryCode(typed), expected);
    }

    // Known placeholders take their values once (a value holding a placeholder stays text);
    // unknown ones and broken braces stay as typed.
    void templates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every placeholder")
            << "{{customerName}}|{{trackingId}}|{{device}}|{{balanceDue}}|{{shopName}}|"
               "{{shopPhone}}"
            << "Ali {{shopName}}|REP-1|iPhone <11>|12.50 TND|Shop & Co|+216 71 000 000";
        QTest::newRow("unknown and broken")
            << "{{customer}} {{ trackingId }} {trackingId} {{trackingId}"
            << "{{customer}} {{ trackingId }} {trackingId} {{trackingId}";
        QTest::newRow("repeated, around text") << "#{{trackingId}}#{{trackingId}}\n"
                                               << "#REP-1#REP-1\n";
    }
    void templates() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The values are matched by position to customerName, trackingId, device, balanceDue,
        // shopName and shopPhone, the order of the first row's expected text.
        const NoticeValues values{
            QStringLiteral("Ali {{shopName}}"), QStringLiteral("REP-1"),
            QStringLiteral("iPhone <11>"),      QStringLiteral("12.50 TND"),
            QStringLiteral("Shop & Co"),        QStringLiteral("+216 71 000 000")};
        QCOMPARE(fillTemplate(text, values), expected);
    }

    // A template that is empty or only whitespace gives the built-in text, while any other text is
    // kept untrimmed.
    void emptyTemplateFallsBack() {
        QCOMPARE(effectiveTemplate(QString(), QStringLiteral("built-in")), u"built-in");
        QCOMPARE(effectiveTemplate(QStringLiteral(" \n\t"), QStringLiteral("built-in")),
                 u"built-in");
        QCOMPARE(effectiveTemplate(QStringLiteral(" mine "), QStringLiteral("built-in")),
                 u" mine ");
    }

    // Status names match exactly and by case, so "completed" and "Delivered" give no notice kind.
    void statusesWithNotices() {
        QCOMPARE(noticeKindForStatus(QStringLiteral("Ready for Pickup")),
                 NoticeKind::ReadyForPickup);
        QCOMPARE(noticeKindForStatus(QStringLiteral("Completed")), NoticeKind::Completed);
        QCOMPARE(noticeKindForStatus(QStringLiteral("Waiting for Parts")),
                 NoticeKind::WaitingForParts);
        QVERIFY(!noticeKindForStatus(QStringLiteral("Delivered")));
        QVERIFY(!noticeKindForStatus(QStringLiteral("completed")));
    }

    // The settings read back as stored, refuse what cannot be used, and fall back to their
    // defaults (an unreadable entry included).
    void settings() {
        // A new store gives the defaults "+216", no WhatsApp number and the 57x32 label.
        // setDefaultCountryCode normalises "0033" to "+33" and refuses "x", keeping the old value.
        // The shop number is normalised with the stored "+33": "06 12 34 56 78" becomes
        // +33612345678, and shopPhone reads the same value here. A blank number clears it and
        // counts as success. An unknown size is ignored, and an unreadable stored size reads as
        // the default. Templates are kept per kind and language, and a blank one clears it.
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        QCOMPARE(defaultCountryCode(settings), u"+216");
        QCOMPARE(shopWhatsApp(settings), QString());
        QCOMPARE(labelSize(settings).id, u"57x32");
        QCOMPARE(labelSize(settings).millimetres, QSizeF(57, 32));

        QVERIFY(setDefaultCountryCode(settings, QStringLiteral("0033")));
        QCOMPARE(defaultCountryCode(settings), u"+33");
        QVERIFY(!setDefaultCountryCode(settings, QStringLiteral("x")));
        QCOMPARE(defaultCountryCode(settings), u"+33");

        QVERIFY(setShopWhatsApp(settings, QStringLiteral("06 12 34 56 78")));
        QCOMPARE(shopWhatsApp(settings), u"+33612345678");
        QCOMPARE(shopPhone(settings), u"+33612345678");
        QVERIFY(!setShopWhatsApp(settings, QStringLiteral("12ab")));
        QCOMPARE(shopWhatsApp(settings), u"+33612345678");
        QVERIFY(setShopWhatsApp(settings, QStringLiteral(" ")));
        QCOMPARE(shopWhatsApp(settings), QString());

        setLabelSize(settings, QStringLiteral("50x25"));
        QCOMPARE(labelSize(settings).millimetres, QSizeF(50, 25));
        setLabelSize(settings, QStringLiteral("10x10"));
        QCOMPARE(labelSize(settings).id, u"50x25");
        settings.setValue(QLatin1String(LabelSizeKey), QStringLiteral("{broken"));
        QCOMPARE(labelSize(settings).id, u"57x32");

        const QString mine = QStringLiteral("Bonjour {{customerName}} & \"{{unknown}}\"");
        setStoredTemplate(settings, NoticeKind::Completed, QStringLiteral("fr"), mine);
        QCOMPARE(storedTemplate(settings, NoticeKind::Completed, QStringLiteral("fr")), mine);
        QCOMPARE(storedTemplate(settings, NoticeKind::Completed, QStringLiteral("en")), QString());
        QCOMPARE(storedTemplate(settings, NoticeKind::ReadyForPickup, QStringLiteral("fr")),
                 QString());
        setStoredTemplate(settings, NoticeKind::Completed, QStringLiteral("fr"),
                          QStringLiteral(" "));
        QCOMPARE(storedTemplate(settings, NoticeKind::Completed, QStringLiteral("fr")), QString());
    }
};

QTEST_GUILESS_MAIN(TestCustomerNotice)
#include "tst_customernotice.moc"
