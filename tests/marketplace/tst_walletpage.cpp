/*
 * Drives the wallet page and its recharge modal against the fake marketplace server that
 * MarketplaceFixture provides, checking what is requested, shown and announced. init builds a
 * fresh signed-in fixture for each test, and cleanup drops the page before the fixture, so
 * injected faults, stored transactions and the link opener never carry over between tests. The
 * page loads once it is built and shown, so each test sets up the token, transactions or faults
 * first and only then calls openPage, which waits until loading ends. Notices are caught with a
 * QSignalSpy on the Notices singleton and compared as texts, and the server's request counts prove
 * what was or was not sent.
 */
#include "MarketplaceFixture.h"

#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/RemotePicture.h"
#include "components/ui/Badge.h"
#include "components/ui/ScriptedDialogs.h"
#include "pages/wallet/RechargeModal.h"
#include "pages/wallet/WalletPage.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

// Registers Fault with the meta-type system so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using namespace kelvaro::marketplace;
using kelvaro::pages::RechargeModal;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;

namespace {

// The text is taken by value so remove can work in place; dropping U+2066 and U+2069, the Unicode
// directional isolate marks, lets an amount wrapped in them compare equal to a plain string.
QString withoutIsolates(QString text) {
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

QJsonObject transaction(const char* type, double amount, const char* status,
                        const QString& provider = {}, const QString& description = {},
                        const QString& proof = {}) {
    return {{QStringLiteral("id"), QStringLiteral("tx-%1").arg(amount)},
            {QStringLiteral("type"), QLatin1String(type)},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("status"), QLatin1String(status)},
            {QStringLiteral("provider"), provider},
            {QStringLiteral("description"), description},
            {QStringLiteral("proofUrl"), proof},
            {QStringLiteral("createdAt"), QStringLiteral("2025-03-05T13:20:00.000Z")}};
}

} // namespace

// Each private slot is one QTest case, and init and cleanup run around every case.
class TestWalletPage : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    // The page is built from the fixture's context, which is why cleanup resets the page before
    // the fixture.
    std::unique_ptr<pages::WalletPage> m_page;

    // The page is sized and shown so that isVisible checks on its children mean something, since a
    // hidden parent makes every child report not visible. QTRY_VERIFY runs the event loop until
    // loading ends, so the network replies are processed before the test goes on.
    void openPage() {
        m_page = std::make_unique<pages::WalletPage>(m_fx->context());
        m_page->resize(1100, 800);
        m_page->show();
        QTRY_VERIFY(!m_page->isLoading());
    }

    // Searches all descendants of the page by objectName; findChild returns null when no child has
    // that name and type.
    template <typename T>
    T* child(const char* name) const {
        return m_page->findChild<T*>(QLatin1String(name));
    }

    // Clicking rechargeButton opens the modal, and the method is then forced to Transfer, the mode
    // where the amount, proof and upload widgets are tested.
    RechargeModal* openTransfer() {
        RechargeModal* modal = m_page->rechargeModal();
        QTest::mouseClick(child<QPushButton>("rechargeButton"), Qt::LeftButton);
        modal->setMethod(RechargeModal::Method::Transfer);
        return modal;
    }

    // Writes an edge-by-edge RGB32 image of one colour into the fixture's directory; QImage::save
    // picks the format from the suffix, so ".png" and ".jpg" names give real files of those types.
    // With 900 pixels a side the file is larger, which the progress test needs.
    QString imageFile(const QString& name, int edge = 24) {
        const QString path = m_fx->dir.filePath(name);
        QImage image(edge, edge, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(path);
        return path;
    }

    // Counts every POST to the upload endpoint, refused ones included, which is why the "server
    // refuses" row expects 1.
    int uploads() const {
        return m_fx->server->countRequests("POST", QStringLiteral("/api/upload/image"));
    }

private slots:
    // Test mode points QStandardPaths at test locations, so nothing the page saves reaches the
    // user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    // The opener is reset first because the history test installs a lambda that captures a local
    // of that test by reference.
    void cleanup() {
        links::setOpener({});
        m_page.reset();
        m_fx.reset();
    }

    // Without a marketplace token the page shows only its prompt, and the server records no
    // request at all.
    void withoutTokenShowsThePromptAndAsksNothing() {
        m_fx->auth->setMarketplaceToken(std::nullopt);
        openPage();
        QVERIFY(child<QWidget>("signInPrompt")->isVisible());
        QCOMPARE(m_fx->server->requests().size(), 0);
    }

    // Stores twelve entries, but the page must ask for page 1 with a limit of 10 and keep 10. The
    // first six cover the display rules. The sign follows the type, not the stored value: PAYMENT
    // -20 reads "- 20.000 DT" and DEPOSIT 5 reads "+ 5.000 DT". Details show the description, else
    // the provider, else "Sans description". FAILED and REJECTED both read "Rejeté", and the
    // unknown ON_HOLD is shown as it is.
    void historyShowsTheTenLatestWithTheirLabels() {
        QJsonArray& all = m_fx->server->transactions();
        all = QJsonArray{transaction("WITHDRAW", 12.5, "COMPLETED"),
                         transaction("DEPOSIT", 50, "VERIFYING", QStringLiteral("MANUAL"), {},
                                     QStringLiteral("https://cdn.example/recu.png")),
                         transaction("REWARD", 10, "PENDING", QStringLiteral("REFERRAL"),
                                     QStringLiteral("<b>Parrainage</b>")),
                         transaction("PAYMENT", -20, "FAILED", QStringLiteral("WALLET")),
                         transaction("DEPOSIT", 5, "REJECTED", {}, QStringLiteral("Virement"),
                                     QStringLiteral("javascript:alert(1)")),
                         transaction("PAYMENT", 3, "ON_HOLD", QStringLiteral("WALLET"))};
        for (int i = 0; i < 6; ++i) {
            all.append(transaction("DEPOSIT", 100 + i, "COMPLETED", QStringLiteral("KONNECT")));
        }
        m_fx->server->setBalance(1245.5);
        openPage();
        const test::RecordedRequest history =
            m_fx->lastRequestTo("GET", QStringLiteral("/api/wallet/history"));
        QCOMPARE(history.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(history.queryValue(QStringLiteral("limit")), QStringLiteral("10"));
        QCOMPARE(m_page->transactions().size(), 10);
        // The balance follows the French (Tunisia) locale with three decimals, while
        // lastTransaction shows the first entry, 12.5, as "12.500 TND" with a dot.
        QCOMPARE(child<QLabel>("balance")->text(),
                 QLocale(QLocale::French, QLocale::Tunisia).toString(1245.5, 'f', 3) +
                     QStringLiteral(" TND"));
        QCOMPARE(child<QLabel>("lastTransaction")->text(), QStringLiteral("12.500 TND"));

        const struct {
            const char* amount;
            const char* details;
            const char* status;
        } rows[] = {{"- 12.500 DT", "Sans description", "Terminé"},
                    {"+ 50.000 DT", "MANUAL", "Vérification bancaire"},
                    {"+ 10.000 DT", "<b>Parrainage</b>", "En attente"},
                    {"- 20.000 DT", "WALLET", "Rejeté"},
                    {"+ 5.000 DT", "Virement", "Rejeté"},
                    {"- 3.000 DT", "WALLET", "ON_HOLD"}};
        // The index comparisons rely on findChildren returning the row widgets in the order the
        // page created them, which is the history order.
        const auto amounts = m_page->findChildren<QLabel*>(QStringLiteral("txAmount"));
        const auto details = m_page->findChildren<QLabel*>(QStringLiteral("txDetails"));
        const auto statuses = m_page->findChildren<ui::Badge*>(QStringLiteral("txStatus"));
        QCOMPARE(amounts.size(), 10);
        for (int i = 0; i < 6; ++i) {
            // The markup in the REWARD description must come back unchanged and in a PlainText
            // label, so it is never rendered.
            QCOMPARE(withoutIsolates(amounts[i]->text()), QString::fromUtf8(rows[i].amount));
            QCOMPARE(details[i]->text(), QString::fromUtf8(rows[i].details));
            QCOMPARE(details[i]->textFormat(), Qt::PlainText);
            QCOMPARE(statuses[i]->text(), QString::fromUtf8(rows[i].status));
        }
        // Only the first txDate is checked; converting the UTC time to local time keeps the test
        // correct in any time zone.
        QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("txDate"))->text(),
                 QDateTime(QDate(2025, 3, 5), QTime(13, 20), Qt::UTC)
                     .toLocalTime()
                     .toString(QStringLiteral("dd/MM/yyyy HH:mm")));

        // Only the web proof opens; the other is shown as text.
        const auto proofLinks = m_page->findChildren<QPushButton*>(QStringLiteral("proofLink"));
        // Only the https proof becomes a proofLink button; the "javascript:" proof is shown in the
        // proofText label instead.
        QCOMPARE(proofLinks.size(), 1);
        QUrl opened;
        // Replacing the opener records the URL instead of launching a browser, and returning true
        // reports that the open worked.
        links::setOpener([&](const QUrl& url) {
            opened = url;
            return true;
        });
        QTest::mouseClick(proofLinks.first(), Qt::LeftButton);
        QCOMPARE(opened, QUrl(QStringLiteral("https://cdn.example/recu.png")));
        QCOMPARE(child<QLabel>("proofText")->text(), QStringLiteral("javascript:alert(1)"));
    }

    // With an empty history the empty label shows, and the last transaction falls back to "0.000
    // TND".
    void noTransactionsSaySo() {
        m_fx->server->transactions() = {};
        openPage();
        QVERIFY(child<QLabel>("historyEmpty")->isVisible());
        QCOMPARE(child<QLabel>("lastTransaction")->text(), QStringLiteral("0.000 TND"));
    }

    // Each row breaks one of the two GET calls the page makes: an error status, an HTML body with
    // status 200, a malformed body, or a 3000 ms delay that outlasts the 800 ms client timeout set
    // by the test.
    void badAnswersSayTheWalletFailed_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Fault>("fault");
        QTest::newRow("500") << "/api/wallet/me" << Fault::withStatus(500, R"({"message":"x"})");
        QTest::newRow("html") << "/api/wallet/history" << Fault::withStatus(200, "<html></html>");
        QTest::newRow("malformed json") << "/api/wallet/me" << Fault::malformedBody();
        QTest::newRow("timeout") << "/api/wallet/history" << Fault::delay(3000);
    }

    // Whichever call fails, exactly one notice is posted even though the other call may succeed.
    // The history shows its empty state with no loading label left, and the balance keeps its "...
    // TND" placeholder.
    void badAnswersSayTheWalletFailed() {
        QFETCH(QString, path);
        QFETCH(Fault, fault);
        // 800 ms turns the 3000 ms delay into a timeout while keeping it inside the polling window
        // of openPage.
        m_fx->client->setTimeout(800);
        m_fx->server->injectFault("GET", path, fault);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        openPage();
        QCOMPARE(
            test::noticeTexts(notices),
            QStringList{QStringLiteral("Erreur lors de la récupération des données du wallet")});
        QVERIFY(child<QLabel>("historyEmpty")->isVisible());
        QVERIFY(child<QLabel>("historyLoading") == nullptr);
        QCOMPARE(child<QLabel>("balance")->text(), QStringLiteral("... TND"));
    }

    // Walks the transfer path: confirm is locked until an amount and a proof are both given,
    // invalid amounts each give their own notice and send nothing, Online only announces, and a
    // valid request is posted and resets the form.
    void transferIsBlockedWithoutAProof() {
        m_fx->i18n->setLanguage(QStringLiteral("en")); // the notices below are the English ones
        openPage();
        RechargeModal* modal = openTransfer();
        QVERIFY(modal->isOpen());
        auto* confirm = modal->findChild<QPushButton*>(QStringLiteral("confirmRechargeButton"));
        auto* amount = modal->findChild<QLineEdit*>(QStringLiteral("amountInput"));
        auto* proof = modal->findChild<QLineEdit*>(QStringLiteral("proofUrlInput"));
        QTest::keyClicks(amount, QStringLiteral("50"));
        QVERIFY(!confirm->isEnabled());
        QTest::keyClicks(proof, QStringLiteral("https://cdn.example/recu.png"));
        QVERIFY(confirm->isEnabled());
        // The receipt address is fetched once typed, not at every keystroke.
        auto* picture =
            modal->findChild<marketplace::RemotePicture*>(QStringLiteral("proofPicture"));
        // The preview address stays empty while typing and is set only by editingFinished, so
        // keystrokes start no fetch.
        QVERIFY(picture->url().isEmpty());
        emit proof->editingFinished();
        QCOMPARE(picture->url(), QStringLiteral("https://cdn.example/recu.png"));

        // Nothing, 0 or less is never sent.
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        // The expected notices come in this order: "abc" is not a number, "0" and "0,000" (comma
        // accepted as decimal separator) are not above 0, "-5" is negative, and a cleared field
        // fails the fill-every-field check. No manual recharge POST is sent.
        for (const char* typed : {"abc", "0", "0,000", "-5"}) {
            amount->setText(QString::fromLatin1(typed));
            QTest::mouseClick(confirm, Qt::LeftButton);
        }
        amount->clear();
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(test::noticeTexts(notices),
                 (QStringList{QStringLiteral("Amount (DT): enter a number"),
                              QStringLiteral("Amount (DT) must be above 0"),
                              QStringLiteral("Amount (DT) must be above 0"),
                              QStringLiteral("Amount (DT) cannot be negative"),
                              QStringLiteral("Please fill in every field")}));
        QCOMPARE(m_fx->server->countRequests("POST", QStringLiteral("/api/wallet/recharge/manual")),
                 0);

        // Online payment sends nothing.
        modal->setMethod(RechargeModal::Method::Online);
        // Online needs no proof, so confirm is enabled, but a click only posts the coming-soon
        // notice.
        QVERIFY(confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QCOMPARE(test::noticeTexts(notices).last(), QStringLiteral("Konnect payment coming soon"));

        // Back on Transfer the typed proof is still there, so the amount alone completes the form.
        // The body carries amount 50 as a number, the proof and a fixed description.
        modal->setMethod(RechargeModal::Method::Transfer);
        amount->setText(QStringLiteral("50"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!modal->isOpen());
        QCOMPARE(
            test::noticeTexts(notices).last(),
            QStringLiteral("Top-up request sent. Waiting for an administrator to approve it."));
        QCOMPARE(
            m_fx->lastRequestTo("POST", QStringLiteral("/api/wallet/recharge/manual")).json(),
            QJsonValue(QJsonObject{
                {QStringLiteral("amount"), 50},
                {QStringLiteral("proofUrl"), QStringLiteral("https://cdn.example/recu.png")},
                {QStringLiteral("description"), QStringLiteral("Dépôt manuel par virement")}}));
        // After success the amount and proof are cleared, and the history is fetched a second
        // time, polled because the refresh is asynchronous.
        QCOMPARE(amount->text(), QString());
        QCOMPARE(modal->proofUrl(), QString());
        QTRY_COMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/wallet/history")), 2);
    }

    // The file name holds double quotes, and the part's filename must come out as "recu mars.png"
    // with them dropped. The body must hold exactly one Content-Disposition. The server keeps each
    // upload under a key, and the proof URL must end with that key.
    void uploadSendsTheImageAsOneMultipartPart() {
        openPage();
        RechargeModal* modal = openTransfer();
        const QString path = imageFile(QStringLiteral("recu \"mars\".png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // ScriptedDialogs answers the file dialog with the path, so clicking uploadArea does not
        // block on a real dialog.
        ui::ScriptedDialogs dialogs;
        dialogs.answerFile(path);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("uploadArea")),
                          Qt::LeftButton);
        QTRY_VERIFY(!modal->proofUrl().isEmpty());
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("Image uploadée avec succès")});
        const test::RecordedRequest sent =
            m_fx->lastRequestTo("POST", QStringLiteral("/api/upload/image"));
        QVERIFY(sent.header("content-type").startsWith("multipart/form-data; boundary="));
        QCOMPARE(sent.body.count("Content-Disposition"), 1);
        QVERIFY(sent.body.contains(
            "Content-Disposition: form-data; name=\"file\"; filename=\"recu mars.png\""));
        QVERIFY(sent.body.contains("Content-Type: image/png"));
        QCOMPARE(m_fx->server->uploads().size(), 1);
        QCOMPARE(m_fx->server->uploads().begin().value(), bytes);
        QVERIFY(modal->proofUrl().endsWith(m_fx->server->uploads().begin().key()));
        // The remove button appears once a proof is set and clears it when clicked.
        QVERIFY(modal->findChild<QPushButton*>(QStringLiteral("removeProofButton"))->isVisible());
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("removeProofButton")),
                          Qt::LeftButton);
        QCOMPARE(modal->proofUrl(), QString());
    }

    // Rows give the kind of file, the expected notice and the number of upload POSTs. The size
    // limit is inclusive, so exactly MaxProofBytes is sent and one byte more is refused before
    // sending. Text or GIF content under a .png name is refused by content, and so is a missing
    // file. A server refusal is still one POST.
    void filesAreCheckedBeforeSending_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<int>("sent");
        QTest::newRow("over 5 MB") << "big"
                                   << "The file is larger than 5 MB" << 0;
        QTest::newRow("text named .png") << "text"
                                         << "Only JPG or PNG images can be sent" << 0;
        QTest::newRow("gif") << "gif"
                             << "Only JPG or PNG images can be sent" << 0;
        QTest::newRow("missing") << "missing"
                                 << "The file cannot be read" << 0;
        QTest::newRow("5 MB exactly") << "limit"
                                      << "Picture uploaded" << 1;
        QTest::newRow("server refuses") << "refused"
                                        << "The picture could not be uploaded" << 1;
    }

    void filesAreCheckedBeforeSending() {
        m_fx->i18n->setLanguage(QStringLiteral("en")); // the notices are the English ones
        QFETCH(QString, kind);
        QFETCH(QString, notice);
        QFETCH(int, sent);
        openPage();
        RechargeModal* modal = openTransfer();
        QString path = m_fx->dir.filePath(QStringLiteral("proof.png"));
        QFile file(path);
        // The comparison with "big" turns into 1, so the file is MaxProofBytes plus one byte for
        // "big" and exactly MaxProofBytes for "limit". The eight header bytes are padded with size
        // minus eight zero bytes.
        if (kind == QLatin1String("big") || kind == QLatin1String("limit")) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            const qint64 size = RechargeModal::MaxProofBytes + (kind == QLatin1String("big"));
            QByteArray png("\x89PNG\r\n\x1a\n", 8);
            file.write(png + QByteArray(size - png.size(), '\0'));
            file.close();
        } else if (kind == QLatin1String("text")) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
            file.close();
        } else if (kind == QLatin1String("gif")) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("GIF89a........");
            file.close();
        } else if (kind == QLatin1String("refused")) {
            path = imageFile(QStringLiteral("proof.jpg"));
            m_fx->server->injectFault("POST", QStringLiteral("/api/upload/image"),
                                      Fault::withStatus(500));
        } else {
            // The missing case names a file that is never created.
            path = m_fx->dir.filePath(QStringLiteral("gone.png"));
        }
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        modal->uploadFile(path);
        // The upload runs asynchronously, so the test waits for one notice. Afterwards the modal
        // must be idle with its progress bar hidden, whatever the outcome.
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(test::noticeTexts(notices).first(), notice);
        QVERIFY(!modal->isUploading());
        QCOMPARE(uploads(), sent);
        QVERIFY(!modal->findChild<QWidget*>(QStringLiteral("uploadProgress"))->isVisible());
    }

    // Holds the server's answer to keep an upload running. While it runs, the progress bar shows
    // and confirm is disabled with a waiting label. Cancel returns the modal to idle at once, and
    // a later upload is the only one that reports or sets a proof.
    void uploadShowsProgressAndCanBeCancelled() {
        openPage();
        RechargeModal* modal = openTransfer();
        // The server holds its answer: the bytes are all sent, the upload still runs.
        m_fx->server->injectFault("POST", QStringLiteral("/api/upload/image"), Fault::delay(5000));
        modal->uploadFile(imageFile(QStringLiteral("large.png"), 900));
        QVERIFY(modal->isUploading());
        auto* progress = modal->findChild<QProgressBar*>(QStringLiteral("uploadProgress"));
        auto* confirm = modal->findChild<QPushButton*>(QStringLiteral("confirmRechargeButton"));
        QVERIFY(progress->isVisible());
        // While uploading, confirm's accessible name switches to the waiting text, and it returns
        // to "Confirmer la recharge" after the cancel.
        QCOMPARE(confirm->accessibleName(), QStringLiteral("Veuillez patienter..."));
        QVERIFY(!confirm->isEnabled());
        QTRY_VERIFY(progress->maximum() > 0 && progress->value() == progress->maximum());

        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancelUploadButton")),
                          Qt::LeftButton);
        // Cancel takes effect at once, with no polling needed: the modal stops uploading, the bar
        // hides and uploadArea is shown again.
        QVERIFY(!modal->isUploading());
        QVERIFY(!progress->isVisible());
        QVERIFY(modal->findChild<QPushButton*>(QStringLiteral("uploadArea"))->isVisible());
        QCOMPARE(confirm->accessibleName(), QStringLiteral("Confirmer la recharge"));
        // A cancelled upload says nothing and never sets a proof: the next one is the only
        // one heard from.
        m_fx->server->clearFaults();
        modal->uploadFile(imageFile(QStringLiteral("second.png")));
        QTRY_VERIFY(!modal->proofUrl().isEmpty());
        QCOMPARE(test::noticeTexts(notices),
                 QStringList{QStringLiteral("Image uploadée avec succès")});
        QCOMPARE(m_fx->server->uploads().size(), 1);
        QVERIFY(modal->proofUrl().endsWith(m_fx->server->uploads().begin().key()));
    }

    // Cancel closes the modal but keeps its state, so openRecharge brings back the Transfer method
    // and the amount "20".
    void dialogKeepsItsChoicesWhenClosed() {
        openPage();
        RechargeModal* modal = openTransfer();
        modal->findChild<QLineEdit*>(QStringLiteral("amountInput"))->setText(QStringLiteral("20"));
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        QVERIFY(!modal->isOpen());
        m_page->openRecharge();
        QCOMPARE(modal->method(), RechargeModal::Method::Transfer);
        QCOMPARE(modal->findChild<QLineEdit*>(QStringLiteral("amountInput"))->text(),
                 QStringLiteral("20"));
    }
};

QTEST_MAIN(TestWalletPage)
#include "tst_walletpage.moc"
