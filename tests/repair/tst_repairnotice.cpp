/*
 * Tests the customer notice offered from the repair screens. It covers which channels the
 * customer's numbers and address allow, and the message filled from the built-in text or a stored
 * template in the chosen language. It also covers the WhatsApp or mail link that opens, and the
 * timeline entry and history row recorded once a link has opened. Each test writes the customer
 * row straight into the database, creates a repair of 120 with 50 paid through the repository, and
 * reads the repair order the modal takes with hooks::readRepairOrder. Link opening goes through a
 * replaceable opener, so tests record addresses or act as if no program exists.
 */
#include "RepairFixture.h"

#include "components/repair/RepairNoticeModal.h"
#include "db/SqlValue.h"
#include "hooks/useRepairs.h"
#include "notices/NoticeSettings.h"
#include "pages/repairs/RepairDetailPage.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

using namespace kelvaro;
using namespace kelvaro::test;
using notices::Channel;
using pages::RepairDetailPage;
using repair::RepairNoticeModal;

namespace {

// A customer with the given numbers and address, and a repair of 120 (50 paid) for them.
Repair repairFor(RepairFixture& f, const QString& mobile, const QString& whatsapp,
                 const QString& email) {
    // Empty arguments store SQL NULL, so a customer without a number has no value at all rather
    // than an empty string.
    const auto orNull = [](const QString& t) { return t.isEmpty() ? db::sqlNull() : QVariant(t); };
    f.db.db().run(
        QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no, "
                       "whatsapp_number, email_id) VALUES ('c1', ?, ?, ?, ?)"),
        {QStringLiteral("Amel \"<b>\" & Co"), orNull(mobile), orNull(whatsapp), orNull(email)});
    CreateRepairData data;
    data.customer_id = QStringLiteral("c1");
    data.customer_name = QStringLiteral("Amel \"<b>\" & Co");
    data.brand = QStringLiteral("Apple");
    data.device = QStringLiteral("iPhone 13");
    data.device_type = QStringLiteral("Smartphone");
    data.defects = {CreateRepairDefect{{}, QStringLiteral("Screen"), {}, {}, 120.0, 0.0}};
    // 120 minus 50 leaves the balance of 70.00 TND that the ready message quotes.
    data.advance_payment = 50;
    data.payment_method = QStringLiteral("cash");
    QFuture<Repair> created = f.repairs.create(data);
    if (const auto failure = settle(created)) {
        qFatal("repair not created: %s", qPrintable(*failure));
    }
    return created.result();
}

QPushButton* statusButton(RepairDetailPage& page, const QString& status) {
    for (QPushButton* b : page.findChildren<QPushButton*>(QStringLiteral("statusButton"))) {
        if (b->text() == status) {
            return b;
        }
    }
    return nullptr;
}

} // namespace

class TestRepairNotice : public QObject {
    Q_OBJECT

    std::unique_ptr<I18n> m_i18n;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_i18n = std::make_unique<I18n>(nullptr);
        m_i18n->init({QStringLiteral("en")});
    }
    // languageAndTemplates switches to French, so each test starts again in English.
    void init() { m_i18n->setLanguage(QStringLiteral("en")); }

    // Moving a repair to "Ready for Pickup" offers the notice: the customer's WhatsApp number,
    // the built-in message filled from the repair; the edited message goes into the link
    // unchanged (markup, quotes, & and new lines included) through the replaceable opener,
    // and the notice joins the timeline. A status the customer does not hear of offers none.
    void statusChangeOffersTheNotice() {
        RepairFixture f;
        const Repair created =
            repairFor(f, QStringLiteral("20 111 222"), QStringLiteral("00216 98-765-432"), {});
        RepairDetailPage page(f.services, created.id);
        page.resize(1200, 800);
        page.show();
        QTRY_VERIFY(!page.repair().isEmpty());

        // On Hold is not a status the customer is told of, so afterwards no notice dialog may be
        // open; it may not even exist yet.
        QTest::mouseClick(statusButton(page, QStringLiteral("On Hold")), Qt::LeftButton);
        QTRY_COMPARE(page.repair().value(QStringLiteral("status")).toString(), u"On Hold");
        QVERIFY(page.findChild<RepairNoticeModal*>() == nullptr ||
                !page.findChild<RepairNoticeModal*>()->isOpen());

        QTest::mouseClick(statusButton(page, QStringLiteral("Ready for Pickup")), Qt::LeftButton);
        QTRY_VERIFY(page.findChild<RepairNoticeModal*>() != nullptr &&
                    page.findChild<RepairNoticeModal*>()->isOpen());
        RepairNoticeModal* modal = page.noticeModal();
        // The customer has a WhatsApp number and a mobile number but no email, which gives these
        // two channels in this order.
        QTRY_COMPARE(modal->channels(), (QList<Channel>{Channel::WhatsApp, Channel::Sms}));
        const QString message = modal->message();
        QVERIFY2(message.startsWith(QStringLiteral("Hello Amel \"<b>\" & Co, your Apple iPhone 13 "
                                                   "is ready for pickup. Tracking number: ") +
                                    created.tracking_id +
                                    QStringLiteral(". Balance due: 70.00 TND.")),
                 qPrintable(message));

        QList<QUrl> opened;
        modal->setOpener([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        auto* text = modal->findChild<QPlainTextEdit*>(QStringLiteral("noticeMessage"));
        // The added line holds markup, a question mark, an ampersand and a text= pair, all of
        // which must stay inside the single text parameter.
        const QString edited = message + QStringLiteral("\n<i>#1?</i> & x=y&text=evil");
        text->setPlainText(edited);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("noticeSend")),
                          Qt::LeftButton);
        QTRY_VERIFY(!modal->isOpen());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().host(), u"wa.me");
        // 00216 98-765-432 becomes 21698765432: the leading 00 and the separators drop out, and
        // the WhatsApp number is used rather than the mobile number.
        QCOMPARE(opened.first().path(), u"/21698765432");
        const QUrlQuery query(opened.first());
        QCOMPARE(query.queryItems().size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), edited);
        QVERIFY(postedTexts(notices).contains(
            QStringLiteral("Notice recorded in the repair's timeline")));

        QTRY_COMPARE(page.findChildren<QWidget*>(QStringLiteral("noticeRow")).size(), 1);
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("noticeChannel"))->text(),
                 u"Notice by WhatsApp");
        // The sent notice is kept as one status history row whose notes name the channel.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM repair_status_history WHERE "
                                        "notes = 'Notice sent: whatsapp'")),
                 1);

        // Delivered: nothing offered.
        QTest::mouseClick(statusButton(page, QStringLiteral("Delivered")), Qt::LeftButton);
        QTRY_COMPARE(page.repair().value(QStringLiteral("status")).toString(), u"Delivered");
        // Leaves time for a notice dialog to open if one were going to; Delivered must leave it
        // closed.
        QTest::qWait(50);
        QVERIFY(!modal->isOpen());
    }

    // The customer's language is chosen in the dialog, the interface's by default; an
    // administrator's template wins over the built-in one, and an unknown placeholder stays.
    void languageAndTemplates() {
        RepairFixture f;
        const Repair created = repairFor(f, {}, {}, QStringLiteral("amel@example.tn"));
        // A French template for completed repairs, holding a placeholder that nothing fills.
        notices::setStoredTemplate(f.db.settings, notices::NoticeKind::Completed,
                                   QStringLiteral("fr"),
                                   QStringLiteral("Salut {{customerName}} {{unknown}}"));
        m_i18n->setLanguage(QStringLiteral("fr"));
        QWidget window;
        window.resize(1000, 700);
        window.show();
        RepairNoticeModal modal(f.services, &window);
        modal.openFor(toRepairOrderFor(f, created.id), notices::NoticeKind::Completed);
        // Only an email address is on file, so email is the only channel.
        QTRY_COMPARE(modal.channels(), QList<Channel>{Channel::Email});
        auto* language = modal.findChild<QComboBox*>(QStringLiteral("noticeLanguage"));
        QCOMPARE(language->currentData().toString(), u"fr");
        QCOMPARE(modal.message(), u"Salut Amel \"<b>\" & Co {{unknown}}");
        // The stored template is French only; the Arabic message starts with its own greeting and
        // is still filled with the customer's name.
        language->setCurrentIndex(language->findData(QStringLiteral("ar")));
        QVERIFY2(modal.message().startsWith(QStringLiteral("مرحبًا Amel")),
                 qPrintable(modal.message()));

        QList<QUrl> opened;
        modal.setOpener([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QTest::mouseClick(modal.findChild<QPushButton*>(QStringLiteral("noticeSend")),
                          Qt::LeftButton);
        QTRY_VERIFY(!modal.isOpen());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), u"mailto");
        QCOMPARE(opened.first().path(), u"amel@example.tn");
        const QUrlQuery query(opened.first());
        // The mail subject follows the language picked in the dialog, not the interface's French,
        // and ends with the tracking id.
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Kelvaro: إصلاحك ") + created.tracking_id);
    }

    // A number that cannot be made international is refused with a message: nothing opens
    // and nothing is recorded. Without any number or address nothing can be sent.
    void refusedContacts() {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        {
            RepairFixture f;
            // A mobile number with letters in it, so it cannot be turned into an international
            // number.
            const Repair created = repairFor(f, QStringLiteral("20 11 AB"), {}, {});
            RepairNoticeModal modal(f.services, &window);
            int opened = 0;
            modal.setOpener([&](const QUrl&) {
                ++opened;
                return true;
            });
            modal.openFor(toRepairOrderFor(f, created.id));
            QTRY_COMPARE(modal.channels(), (QList<Channel>{Channel::WhatsApp, Channel::Sms}));
            // SMS is chosen, so the refusal comes from the mobile number itself.
            modal.findChild<QRadioButton*>(QStringLiteral("noticeChannel-sms"))->click();
            QTest::mouseClick(modal.findChild<QPushButton*>(QStringLiteral("noticeSend")),
                              Qt::LeftButton);
            auto* error = modal.findChild<QLabel*>(QStringLiteral("noticeError"));
            QVERIFY(error->isVisible());
            QVERIFY2(error->text().contains(QStringLiteral("\"20 11 AB\" is not a phone number")),
                     qPrintable(error->text()));
            QVERIFY(modal.isOpen());
            QCOMPARE(opened, 0);

            // Nothing to open it with: said so, nothing recorded.
            f.db.db().run(QStringLiteral("UPDATE customers SET mobile_no = '20111222'"));
            f.cache.invalidateQueries({QStringLiteral("customer")});
            // An opener that returns false acts as if no program can open the link.
            modal.setOpener([](const QUrl&) { return false; });
            modal.openFor(toRepairOrderFor(f, created.id));
            QTRY_COMPARE(modal.channels().size(), 2);
            QTRY_VERIFY(modal.findChild<QRadioButton*>(QStringLiteral("noticeChannel-whatsapp"))
                            ->text()
                            .contains(QStringLiteral("20111222")));
            QTest::mouseClick(modal.findChild<QPushButton*>(QStringLiteral("noticeSend")),
                              Qt::LeftButton);
            QVERIFY(error->text().contains(QStringLiteral("No program")));
            // Neither refusal may leave a Notice sent row in the history.
            QCOMPARE(
                f.count(QStringLiteral("SELECT COUNT(*) FROM repair_status_history WHERE notes "
                                       "LIKE 'Notice sent%'")),
                0);
        }

        // One fixture at a time: each holds the process's only sync replay.
        RepairFixture bare;
        const Repair none = repairFor(bare, {}, {}, {});
        RepairNoticeModal empty(bare.services, &window);
        empty.openFor(toRepairOrderFor(bare, none.id));
        // Leaves time for the repair order and customer to load before the empty state is checked.
        QTest::qWait(50);
        QVERIFY(empty.channels().isEmpty());
        // With no number and no address there is no channel, so the dialog says so and sending
        // stays disabled.
        QVERIFY(empty.findChild<QLabel*>(QStringLiteral("noticeNoContact"))->isVisible());
        QVERIFY(!empty.findChild<QPushButton*>(QStringLiteral("noticeSend"))->isEnabled());
    }

private:
    // Reads the repair order in the shape the notice modal takes; a failed read ends the whole
    // run.
    static QJsonObject toRepairOrderFor(RepairFixture& f, const QString& id) {
        QFuture<QJsonObject> order = hooks::readRepairOrder(f.services, id);
        if (const auto failure = settle(order)) {
            qFatal("repair not read: %s", qPrintable(*failure));
        }
        return order.result();
    }
};

QTEST_MAIN(TestRepairNotice)
#include "tst_repairnotice.moc"
