/*
 * Opens account screens against the fake server and checks what they show and send.
 * unnamedControls walks every descendant of a page and lists visible input controls whose
 * accessible name is blank, and every screen is checked with it, including opened modals. The
 * dashboard tests cover figures, the welcome line and navigation. The settings tests cover saving
 * exactly what was typed, refusing to save a profile that never loaded, and the notices for
 * success and failure. Pages are locals created through open, so each dies at the end of its test
 * before cleanup drops the fixture.
 */
#include "MarketplaceFixture.h"

#include "pages/vendorportal/VendorDashboard.h"
#include "pages/vendorportal/VendorProductModal.h"
#include "pages/vendorportal/VendorProductsPage.h"
#include "pages/vendorportal/VendorSettingsPage.h"
#include "pages/wallet/RechargeModal.h"
#include "pages/wallet/ReferralPage.h"
#include "pages/wallet/WalletPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

// Lets Fault be used as a QTest data column.
Q_DECLARE_METATYPE(kelvaro::test::Fault)

using namespace kelvaro;
using kelvaro::test::Fault;
using kelvaro::test::MarketplaceFixture;

namespace {

// The shown controls under `root` that a screen reader could not name.
QStringList unnamedControls(QWidget* root) {
    QStringList unnamed;
    // findChildren searches recursively by default, so controls nested inside cards and modals are
    // checked as well.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w);
        // Labels and other non-input widgets, hidden widgets and scroll bars are skipped.
        if (!control || !w->isVisible() || w->inherits("QScrollBar")) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        // A missing accessible interface and a name that is blank after trimming both count as
        // unnamed. Each entry is objectName/className, for example claimButton/QPushButton, so a
        // failure points at the widget.
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << w->objectName() + QLatin1Char('/') + w->metaObject()->className();
        }
    }
    return unnamed;
}

} // namespace

// The vendor dashboard and the vendor settings, and what all the account screens share.
class TestVendorPortal : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;

    // Takes the caller's unique_ptr by reference, so the page belongs to the test function and
    // lives until it returns. Any page type built from the context and exposing isLoading works
    // here.
    template <typename Page>
    void open(std::unique_ptr<Page>& page) {
        page = std::make_unique<Page>(m_fx->context());
        page->resize(1100, 800);
        page->show();
        QTRY_VERIFY(!page->isLoading());
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    // Only the fixture is reset, because pages are locals that are already destroyed when the test
    // function returns.
    void cleanup() { m_fx.reset(); }

    void everyControlSaysWhatItIs() {
        std::unique_ptr<pages::ReferralPage> referral;
        open(referral);
        std::unique_ptr<pages::WalletPage> wallet;
        open(wallet);
        // Opening the recharge modal with the transfer method and the product modal through
        // addOffer makes their fields visible, so they are part of the check.
        wallet->openRecharge();
        wallet->rechargeModal()->setMethod(pages::RechargeModal::Method::Transfer);
        std::unique_ptr<pages::VendorDashboard> dashboard;
        open(dashboard);
        std::unique_ptr<pages::VendorProductsPage> products;
        open(products);
        products->addOffer();
        std::unique_ptr<pages::VendorSettingsPage> settings;
        open(settings);
        for (QWidget* page : std::initializer_list<QWidget*>{
                 referral.get(), wallet.get(), dashboard.get(), products.get(), settings.get()}) {
            QCOMPARE(unnamedControls(page), QStringList());
        }
        // The product modal is still open after the check, so its controls were among those
        // inspected.
        QVERIFY(products->modal()->isOpen());
    }

    void withoutTokenBothShowThePromptAndAskNothing() {
        m_fx->auth->setMarketplaceToken(std::nullopt);
        std::unique_ptr<pages::VendorDashboard> dashboard;
        open(dashboard);
        std::unique_ptr<pages::VendorSettingsPage> settings;
        open(settings);
        // Both pages show the prompt, and the server received no request at all.
        QVERIFY(dashboard->findChild<QWidget*>(QStringLiteral("signInPrompt"))->isVisible());
        QVERIFY(settings->findChild<QWidget*>(QStringLiteral("signInPrompt"))->isVisible());
        QCOMPARE(m_fx->server->requests().size(), 0);
    }

    void dashboardShowsTheFiguresAndLeadsToTheOtherScreens() {
        RemoteUser user;
        user.full_name = QStringLiteral("Sami Ben Salah");
        // The user is set before the page opens, so the welcome line is built with this full name.
        m_fx->auth->setUser(user);
        std::unique_ptr<pages::VendorDashboard> page;
        open(page);
        QCOMPARE(m_fx->server->countRequests("GET", QStringLiteral("/api/vendors/stats")), 1);
        const QStringList figures = page->figures();
        // figures() holds four strings, and the first one is not checked here.
        QCOMPARE(figures.size(), 4);
        QCOMPARE(figures[1], QStringLiteral("23")); // the shop's own offers
        QCOMPARE(figures[2], QStringLiteral("1284"));
        QCOMPARE(figures[3], QStringLiteral("1"));
        QVERIFY(
            page->findChild<QLabel*>(QStringLiteral("vendorWelcome"))
                ->text()
                .startsWith(QStringLiteral("Bienvenue sur votre espace vendeur, Sami Ben Salah.")));
        // Each button routes to its address, read from the fixture's router right after the click.
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("manageProductsButton")),
                          Qt::LeftButton);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/vendor/products"));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("vendorSettingsButton")),
                          Qt::LeftButton);
        QCOMPARE(m_fx->router.address(), QStringLiteral("/vendor/settings"));
    }

    void badAnswers_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("500") << Fault::withStatus(500, R"({"message":"x"})");
        QTest::newRow("html") << Fault::withStatus(200, "<html></html>");
        QTest::newRow("malformed json") << Fault::malformedBody();
        QTest::newRow("timeout") << Fault::delay(3000);
    }

    void badAnswers() {
        QFETCH(Fault, fault);
        m_fx->client->setTimeout(800);
        // Both the stats and the profile request fail with the same fault, so the dashboard and
        // the settings each meet a bad answer.
        m_fx->server->injectFault("GET", QStringLiteral("/api/vendors/stats"), fault);
        m_fx->server->injectFault("GET", QStringLiteral("/api/auth/me"), fault);
        std::unique_ptr<pages::VendorDashboard> dashboard;
        open(dashboard);
        // Figures that could not load read "0" in all four places, and the loader is hidden
        // instead of spinning forever.
        QCOMPARE(dashboard->figures(), QStringList(4, QStringLiteral("0")));
        QVERIFY(
            !dashboard->findChild<QWidget*>(QStringLiteral("vendorDashboardLoader"))->isVisible());
        std::unique_ptr<pages::VendorSettingsPage> settings;
        open(settings);
        QVERIFY(
            !settings->findChild<QWidget*>(QStringLiteral("vendorSettingsLoader"))->isVisible());
        QCOMPARE(settings->findChild<QLineEdit*>(QStringLiteral("companyNameInput"))->text(),
                 QString());
        // A profile that never loaded is never saved over: the empty form would erase it.
        auto* save = settings->findChild<QPushButton*>(QStringLiteral("saveVendorSettings"));
        QVERIFY(!save->isEnabled());
        // Clicking a disabled button does nothing: no saving state starts and no PUT is sent.
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!settings->isSaving());
        QCOMPARE(m_fx->server->countRequests("PUT", QStringLiteral("/api/vendors/me")), 0);
    }

    void settingsShowTheProfileAndSaveItAsTyped() {
        std::unique_ptr<pages::VendorSettingsPage> page;
        open(page);
        auto* company = page->findChild<QLineEdit*>(QStringLiteral("companyNameInput"));
        QCOMPARE(company->text(), QStringLiteral("Atelier Ben Salah"));
        QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("addressInput"))->text(),
                 QStringLiteral("12 rue de Marseille, Ariana"));
        // Surrounding spaces and markup are typed on purpose: the request below must carry them
        // unchanged, with no trimming or escaping.
        company->setText(QStringLiteral("  Atelier <b>Ben Salah</b> "));
        page->findChild<QPlainTextEdit*>(QStringLiteral("descriptionInput"))
            ->setPlainText(QStringLiteral("Ligne 1\nLigne 2"));
        // A cleared field is sent as an empty string, not left out of the body.
        page->findChild<QLineEdit*>(QStringLiteral("whatsappInput"))->clear();
        // The spy is created before the click so that it records the notice posted when the save
        // ends.
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("saveVendorSettings")),
                          Qt::LeftButton);
        QVERIFY(page->isSaving());
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(test::noticeTexts(notices), QStringList{QStringLiteral("Paramètres mis à jour")});
        // The address was not touched and is sent with the value loaded from the profile.
        QCOMPARE(m_fx->lastRequestTo("PUT", QStringLiteral("/api/vendors/me")).json(),
                 QJsonValue(QJsonObject{
                     {QStringLiteral("companyName"), QStringLiteral("  Atelier <b>Ben Salah</b> ")},
                     {QStringLiteral("description"), QStringLiteral("Ligne 1\nLigne 2")},
                     {QStringLiteral("whatsappNumber"), QString()},
                     {QStringLiteral("address"), QStringLiteral("12 rue de Marseille, Ariana")}}));

        // The spy still holds the first save's notice, so last() is the failure notice from this
        // second save.
        m_fx->server->injectFault("PUT", QStringLiteral("/api/vendors/me"), Fault::withStatus(500));
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("saveVendorSettings")),
                          Qt::LeftButton);
        QTRY_VERIFY(!page->isSaving());
        QCOMPARE(test::noticeTexts(notices).last(),
                 QStringLiteral("Erreur lors de la mise à jour"));
    }
};

QTEST_MAIN(TestVendorPortal)
#include "tst_vendorportal.moc"
