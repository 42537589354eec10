/*
 * Drives the referral screen against the fixture's fake marketplace server. Each test function
 * gets a fresh signed-in fixture from init, builds the page through openPage, and waits for
 * loading to end before it reads widgets by object name. The checks cover the sign-in line without
 * a token, the four GET figures asked together and asked again after a claim, how the progress
 * target is defaulted, claim failures, clipboard copying, and how one bad answer empties the whole
 * screen. cleanup destroys the page before the fixture whose context the page was built from.
 */
#include "MarketplaceFixture.h"

#include "components/ui/RecordListModel.h"
#include "pages/wallet/ReferralPage.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

// Registering Fault as a metatype is what lets QTest::addColumn<Fault> accept it as a data column
// in the data functions below.
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;

class TestReferralPage : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;
    // Built by openPage in each test that needs it and reset first in cleanup, so it never
    // outlives m_fx.
    std::unique_ptr<pages::ReferralPage> m_page;

    // QTRY_VERIFY keeps processing events until loading ends, so the fake server's answers have
    // arrived by the time the caller checks any widget.
    void openPage() {
        m_page = std::make_unique<pages::ReferralPage>(m_fx->context());
        m_page->resize(1100, 800);
        m_page->show();
        QTRY_VERIFY(!m_page->isLoading());
    }

    template <typename T>
    T* child(const char* name) const {
        return m_page->findChild<T*>(QLatin1String(name));
    }

    template <typename T>
    T* shown(const char* name) const {
        // Several widgets can share a name while old ones wait for deletion. This returns the
        // first visible one in findChildren order, or nullptr if none is visible.
        for (T* widget : m_page->findChildren<T*>(QLatin1String(name))) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }

    // The text of the shown label of that name (replaced ones linger until deleted).
    QString text(const char* name) const {
        for (QLabel* label : m_page->findChildren<QLabel*>(QLatin1String(name))) {
            if (label->isVisible()) {
                return label->text();
            }
        }
        // A hidden or absent label reads as an empty QString, so tests compare against QString()
        // to prove a line is not shown.
        return {};
    }

    // Counts GET requests to /api/referrals/ followed by the given tail. For example,
    // asked("my-code") counts GET /api/referrals/my-code.
    int asked(const char* path) const {
        return m_fx->server->countRequests("GET",
                                           QStringLiteral("/api/referrals/") + QLatin1String(path));
    }

private slots:
    // Test mode points QStandardPaths at test-only locations, so runs do not write into the user's
    // real data or settings folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before every test function and every data row. The fixture starts signed in, so pages
    // hold a marketplace token unless a test clears it.
    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        m_page.reset();
        m_fx.reset();
    }

    // The token is cleared before the page is built, so the page starts in its signed-out state
    // and sends nothing. Signing in later makes the same page load, with my-code asked exactly
    // once.
    void withoutTokenShowsTheSignInLineAndAsksNothing() {
        m_fx->auth->setMarketplaceToken(std::nullopt);
        openPage();
        QVERIFY(child<QWidget>("referralSignIn")->isVisible());
        QCOMPARE(m_fx->server->requests().size(), 0);
        // Signing in loads the screen.
        m_fx->signIn();
        QTRY_VERIFY(child<QWidget>("referralScroll")->isVisible());
        QCOMPARE(asked("my-code"), 1);
    }

    void fourFiguresAskedTogetherAndAgainAfterAClaim() {
        openPage();
        // Right after opening, each of the four endpoints has been asked exactly once.
        for (const char* path : {"my-code", "my-referrals", "my-reward", "my-credit"}) {
            QCOMPARE(asked(path), 1);
        }
        QCOMPARE(text("referralCode"), QStringLiteral("KELV-7Q2M"));
        // With the fixture's default data the target is reached, so the line reads 3 of 3, the
        // percentage is 100 and the remaining line stays hidden.
        QCOMPARE(text("progressLine"), QStringLiteral("3 / 3 filleuls actifs"));
        QCOMPARE(text("progressPercent"), QStringLiteral("100%"));
        QVERIFY(!child<QLabel>("remainingLine")->isVisible());
        // The referrals in the order received; one without a name.
        ui::RecordListModel* referrals = m_page->referrals();
        // The tester checks the model's consistency for as long as it lives, which here is until
        // the end of this test.
        QAbstractItemModelTester tester(referrals);
        QCOMPARE(referrals->rowCount(), 5);
        QVERIFY(
            referrals->index(0).data().toString().startsWith(QStringLiteral("GSM Plus Bizerte, ")));
        QVERIFY(referrals->index(3).data().toString().startsWith(QStringLiteral("Utilisateur, ")));
        QVERIFY(referrals->index(4).data().toString().endsWith(QStringLiteral(", En attente")));
        QVERIFY(!child<QWidget>("creditCard")->isVisible()); // no credit yet
        QVERIFY(text("rewardDeadline").startsWith(QStringLiteral("Expire le ")));

        // isClaiming is already true right after the click, before the event loop runs, so the
        // page enters its claiming state synchronously.
        QTest::mouseClick(shown<QPushButton>("claimButton"), Qt::LeftButton);
        QVERIFY(m_page->isClaiming());
        QTRY_VERIFY(!m_page->isClaiming() && !m_page->isLoading());
        // The claim body carries only rewardType, with no other key.
        QCOMPARE(m_fx->lastRequestTo("POST", QStringLiteral("/api/referrals/claim-reward")).json(),
                 QJsonValue(QJsonObject{
                     {QStringLiteral("rewardType"), QStringLiteral("MARKETPLACE_CREDIT")}}));
        // After the claim, each of the four endpoints has been asked a second time, so a
        // successful claim reloads every figure.
        for (const char* path : {"my-code", "my-referrals", "my-reward", "my-credit"}) {
            QCOMPARE(asked(path), 2);
        }
        QCOMPARE(text("rewardTitle"), QStringLiteral("Récompense réclamée !"));
        QVERIFY(child<QWidget>("creditCard")->isVisible());
        QCOMPARE(text("creditTotal"), QStringLiteral("10 DT"));
        QCOMPARE(text("creditRemaining"), QStringLiteral("10 DT"));
    }

    // Worked example: three active referrals with a target of 0, a missing target or a negative
    // target all give 3 / 5, 3*100/5 = 60 %, a bar at 60 and two left. A target of 4 gives 75 %
    // with singular wording for one left. A target of 2 shows 150 % in the text, caps the bar at
    // 100 and hides the remaining line, which reads as an empty string.
    void progressTreatsAMissingOrZeroTargetAsFive_data() {
        QTest::addColumn<QJsonValue>("target");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("remaining");
        QTest::addColumn<QString>("locked");
        const QString two =
            QStringLiteral("Encore 2 filleuls actifs pour débloquer votre récompense");
        const QString lockedTwo = QStringLiteral("Invitez 2 réparateurs de plus pour débloquer");
        QTest::newRow("0") << QJsonValue(0) << "3 / 5 filleuls actifs"
                           << "60%" << 60 << two << lockedTwo;
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << "3 / 5 filleuls actifs"
                              << "60%" << 60 << two << lockedTwo;
        QTest::newRow("negative") << QJsonValue(-2) << "3 / 5 filleuls actifs"
                                  << "60%" << 60 << two << lockedTwo;
        QTest::newRow("5") << QJsonValue(5) << "3 / 5 filleuls actifs"
                           << "60%" << 60 << two << lockedTwo;
        QTest::newRow("4, one left")
            << QJsonValue(4) << "3 / 4 filleuls actifs"
            << "75%" << 75
            << QStringLiteral("Encore 1 filleul actif pour débloquer votre récompense")
            << QStringLiteral("Invitez 1 réparateur de plus pour débloquer");
        QTest::newRow("2, above target") << QJsonValue(2) << "3 / 2 filleuls actifs"
                                         << "150%" << 100 << QString() << QString();
    }

    void progressTreatsAMissingOrZeroTargetAsFive() {
        QFETCH(QJsonValue, target);
        QFETCH(QString, line);
        QFETCH(QString, percent);
        QFETCH(int, bar);
        QFETCH(QString, remaining);
        QFETCH(QString, locked);
        m_fx->server->setReferralTarget(target);
        // Forcing the reward status to LOCKED makes the reward card show its locked title and how
        // many referrals are still missing. The above-target row has no locked text, so those
        // checks are skipped for it.
        m_fx->server->reward().insert(QStringLiteral("status"), QStringLiteral("LOCKED"));
        openPage();
        QCOMPARE(text("progressLine"), line);
        QCOMPARE(text("progressPercent"), percent);
        QCOMPARE(child<QProgressBar>("progressBar")->value(), bar);
        QCOMPARE(text("remainingLine"), remaining);
        if (!locked.isEmpty()) {
            QCOMPARE(text("rewardTitle"), QStringLiteral("Récompense verrouillée"));
            QCOMPARE(text("rewardLine"), locked);
        }
    }

    // A 400 whose JSON body has a message shows that message verbatim. A 500 whose body is not
    // JSON falls back to the generic claim error.
    void claimFailureSaysWhyUntilTheNextClaim_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("server message")
            << Fault::withStatus(400, R"({"message":"<b>Déjà réclamée</b>"})")
            << QStringLiteral("<b>Déjà réclamée</b>");
        QTest::newRow("500 without message") << Fault::withStatus(500, "<html>oops</html>")
                                             << QStringLiteral("Erreur lors de la réclamation");
    }

    void claimFailureSaysWhyUntilTheNextClaim() {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        openPage();
        // The fault is limited with times(1), so the second claim below reaches the normal answer
        // and succeeds.
        m_fx->server->injectFault("POST", QStringLiteral("/api/referrals/claim-reward"),
                                  fault.times(1));
        QTest::mouseClick(shown<QPushButton>("claimButton"), Qt::LeftButton);
        QTRY_VERIFY(!m_page->isClaiming());
        QCOMPARE(text("claimError"), message);
        // The message holds markup. Every claimError label, lingering ones included, must use
        // PlainText, so the markup is shown as characters and never rendered.
        for (QLabel* label : m_page->findChildren<QLabel*>(QStringLiteral("claimError"))) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        // my-code still asked once: a failed claim triggers no reload.
        QCOMPARE(asked("my-code"), 1);
        QTest::mouseClick(shown<QPushButton>("claimButton"), Qt::LeftButton);
        // The error is cleared at the moment of the next click, before that claim's answer
        // arrives, because there is no QTRY here.
        QCOMPARE(text("claimError"), QString());
        QTRY_COMPARE(text("rewardTitle"), QStringLiteral("Récompense réclamée !"));
    }

    void copyPutsTheCodeOnTheClipboard() {
        openPage();
        auto* copy = child<QPushButton>("copyCodeButton");
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("KELV-7Q2M"));
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copié"));
        // Clearing the clipboard first proves that the share button writes the code itself instead
        // of leaving the copy's text behind.
        QApplication::clipboard()->clear();
        QTest::mouseClick(child<QPushButton>("shareCodeButton"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("KELV-7Q2M"));
        // After a copy, the button's accessible name must return to its resting text within 4000
        // ms.
        QTRY_COMPARE_WITH_TIMEOUT(copy->accessibleName(), QStringLiteral("Copier"), 4000);
    }

    void badAnswerOfOneUsesNoneOfTheFour_data() {
        QTest::addColumn<Fault>("fault");
        // The four rows cover an error status, an HTML body with status 200, a body that does not
        // parse, and a delay of 3000 ms.
        QTest::newRow("500") << Fault::withStatus(500, R"({"message":"x"})");
        QTest::newRow("html") << Fault::withStatus(200, "<html></html>");
        QTest::newRow("malformed json") << Fault::malformedBody();
        QTest::newRow("timeout") << Fault::delay(3000);
    }

    void badAnswerOfOneUsesNoneOfTheFour() {
        QFETCH(Fault, fault);
        // The 800 ms client timeout is shorter than the 3000 ms delay row, so that row ends as a
        // timeout instead of a slow success.
        m_fx->client->setTimeout(800);
        m_fx->server->injectFault("GET", QStringLiteral("/api/referrals/my-reward"), fault);
        // Only my-reward fails, yet the code, the referral list, the reward card and the credit
        // card are all empty, and progress falls back to 0 / 5. The four answers are used together
        // or not at all.
        openPage();
        QVERIFY(!child<QWidget>("referralLoader")->isVisible());
        QVERIFY(child<QWidget>("referralScroll")->isVisible());
        QCOMPARE(text("referralCode"), QString());
        QCOMPARE(text("progressLine"), QStringLiteral("0 / 5 filleuls actifs"));
        QCOMPARE(m_page->referrals()->rowCount(), 0);
        QVERIFY(child<QWidget>("noReferrals")->isVisible());
        QVERIFY(!child<QWidget>("rewardCard")->isVisible());
        QVERIFY(!child<QWidget>("creditCard")->isVisible());
    }

    void unauthorizedEndsTheSessionAndShowsTheSignInLine() {
        // With every token refused by the server, the page ends the session: the auth state loses
        // its marketplace token and the sign-in line appears.
        m_fx->server->revokeAllTokens();
        openPage();
        QTRY_VERIFY(child<QWidget>("referralSignIn")->isVisible());
        QVERIFY(!m_fx->auth->state().marketplaceToken);
    }
};

QTEST_MAIN(TestReferralPage)
#include "tst_referralpage.moc"
