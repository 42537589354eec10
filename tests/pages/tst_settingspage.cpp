/*
 * Drives the settings page and its tabs through their widgets, each found by object name with
 * child(). Every test gets a fresh AuthFixture set to French, and logs in with a role wherever the
 * page depends on it. It then clicks and types, and reads back notices, stored settings and table
 * counts. The Marketplace tests run a local MarketplaceTestServer against RemoteFixture, a
 * separate AuthStore on its own settings file, and the ERPNext tests use RemoteFixture alone. The
 * backup tests queue dialog answers with ScriptedDialogs before clicking, and writeImage builds an
 * older database file to import.
 */
#include "../auth/AuthFixture.h"
#include "MarketplaceTestServer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/ui/ScriptedDialogs.h"
#include "db/Migrations.h"
#include "db/repositories/LoyaltyRepository.h"
#include "pages/settings/BackupTab.h"
#include "pages/settings/ErpSettingsTab.h"
#include "pages/settings/LoyaltySettingsTab.h"
#include "pages/settings/MarketplaceSettingsTab.h"
#include "pages/settings/SettingsPage.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/Reload.h"
#include "store/ShopSettings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>

using namespace kelvaro;
using namespace kelvaro::test;
using kelvaro::pages::BackupTab;
using kelvaro::pages::ErpSettingsTab;
using kelvaro::pages::LoyaltySettingsTab;
using kelvaro::pages::MarketplaceSettingsTab;
using kelvaro::pages::SettingsPage;

namespace {

// The remote credential state on its own settings file, with its secrets in memory.
struct RemoteFixture {
    // Declared first because the settings path lives inside it. Members are built in declaration
    // order, so it is created before the store and removed after it.
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("remote.json"))};
    MemoryCredentialVault vault;
    // Built from the settings and vault above, so it must stay declared after them. It is
    // destroyed first.
    std::unique_ptr<AuthStore> auth = std::make_unique<AuthStore>(settings, vault);
};

// Aborts the whole run with the missing name instead of returning null, so a renamed object stops
// the tests at once rather than crashing later.
template <typename T>
T* child(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w) {
        qFatal("no child %s", name);
    }
    return w;
}

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

    std::unique_ptr<AuthFixture> m_fx;

    // Adds a staff user with the given role and logs in as that user.
    void logInAs(UserRole role) {
        m_fx->logIn(m_fx->addUser(QStringLiteral("staff@shop.tn"), role));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        m_fx = std::make_unique<AuthFixture>();
        // The settings cards' pinned texts are the French ones.
        m_fx->i18n.setLanguage(QStringLiteral("fr"));
        // The scratch database must open, or the test fails before it starts.
        QVERIFY(m_fx->scratch.open());
    }
    void cleanup() { m_fx.reset(); }

    void tabQueryAndRoles_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("content");
        QTest::newRow("admin backup") << true << "tab=backup"
                                      << "backup"
                                      << "backupTab";
        // A technician asking for backup still lands on the backup tab, but sees the empty
        // placeholder instead of the backup content.
        QTest::newRow("technician backup") << false << "tab=backup"
                                           << "backup"
                                           << "emptyTab";
        // An unknown tab name, or no query at all, falls back to profile. An empty content skips
        // the content check.
        QTest::newRow("nonsense") << true << "tab=nonsense"
                                  << "profile"
                                  << "";
        QTest::newRow("no query") << false << ""
                                  << "profile"
                                  << "";
        QTest::newRow("technician about") << false << "tab=about"
                                          << "about"
                                          << "aboutTab";
    }

    void tabQueryAndRoles() {
        QFETCH(bool, admin);
        QFETCH(QString, query);
        QFETCH(QString, tab);
        QFETCH(QString, content);
        logInAs(admin ? UserRole::Admin : UserRole::Technicien);
        SettingsPage page(m_fx->services, nullptr, {}, query);
        QCOMPARE(page.currentTab(), tab);
        auto* stack = page.findChild<QStackedWidget*>();
        QVERIFY(stack);
        if (!content.isEmpty()) {
            QWidget* shown = stack->currentWidget();
            // The expected content may be the shown page itself or nested inside it.
            QVERIFY(shown->objectName() == content || shown->findChild<QWidget*>(content));
        }
        // A technician is not offered the administrators' tabs.
        auto* tabs = child<QTabBar>(&page, "settingsTabs");
        // An administrator gets 8 tabs and a technician 3.
        QCOMPARE(tabs->count(), admin ? 8 : 3);
    }

    void choosingATabRewritesTheQueryAndALinkSwitchesTab() {
        logInAs(UserRole::Admin);
        // The router starts at the settings address, so the tab change can be read back as a
        // rewritten query.
        m_fx->router.navigate(QStringLiteral("/settings"));
        SettingsPage page(m_fx->services, nullptr, {}, {});
        auto* tabs = child<QTabBar>(&page, "settingsTabs");
        // The index is looked up by name in tabNames(), so this test keeps working if the tab
        // order changes.
        tabs->setCurrentIndex(SettingsPage::tabNames().indexOf(QStringLiteral("about")));
        QCOMPARE(m_fx->router.address(), QStringLiteral("/settings?tab=about"));
        QCOMPARE(page.currentTab(), QStringLiteral("about"));
        // Setting the query, as following a link does, selects the tab and moves the tab bar with
        // it. Each tab's data holds its name.
        page.setRouteQuery(QStringLiteral("tab=loyalty"));
        QCOMPARE(page.currentTab(), QStringLiteral("loyalty"));
        QCOMPARE(tabs->tabData(tabs->currentIndex()).toString(), QStringLiteral("loyalty"));
    }

    void embeddedScreensComeFromTheFactory() {
        logInAs(UserRole::Admin);
        QStringList asked;
        // The factory records each screen it is asked for and returns an empty widget named after
        // it.
        SettingsPage page(
            m_fx->services, nullptr,
            [&asked](const QString& screen) -> QWidget* {
                asked.append(screen);
                auto* w = new QWidget;
                w->setObjectName(screen);
                return w;
            },
            QStringLiteral("tab=users"));
        page.setRouteQuery(QStringLiteral("tab=catalog"));
        page.setRouteQuery(QStringLiteral("tab=insights"));
        // Going back to users reuses the screen built at construction. The factory is asked three
        // times, in the order of first visits.
        page.setRouteQuery(QStringLiteral("tab=users")); // built once
        QCOMPARE(asked, (QStringList{"UsersPage", "CatalogPage", "InsightsPage"}));
    }

    void narrowWindowShowsSymbolsOnly() {
        logInAs(UserRole::Admin);
        SettingsPage page(m_fx->services, nullptr, {}, {});
        auto* tabs = child<QTabBar>(&page, "settingsTabs");
        // At 1000 wide the first tab shows its label; at 600 the text is empty and only the
        // tooltip keeps the name. The checks wait because relayout follows the resize events.
        page.resize(1000, 700);
        page.show();
        QTRY_COMPARE(tabs->tabText(0), QStringLiteral("Marketplace"));
        page.resize(600, 700);
        QTRY_COMPARE(tabs->tabText(0), QString());
        QCOMPARE(tabs->tabToolTip(0), QStringLiteral("Marketplace"));
    }

    void ticketAddressIsTheAdministratorsToSet() {
        logInAs(UserRole::Admin);
        SettingsPage page(m_fx->services, nullptr, {}, QStringLiteral("tab=about"));
        // Leading and trailing spaces are trimmed before the value is stored in the scratch
        // settings.
        child<QLineEdit>(&page, "shopWebsiteInput")->setText(QStringLiteral("  atelier.tn "));
        QTest::mouseClick(child<QPushButton>(&page, "saveShopWebsiteButton"), Qt::LeftButton);
        QCOMPARE(shopWebsite(m_fx->scratch.settings), QStringLiteral("atelier.tn"));
        QVERIFY(child<QLabel>(&page, "aboutFramework")->text().startsWith(QStringLiteral("Qt 6")));

        // A separate fixture logged in as a technician opens the same tab without the website
        // field.
        AuthFixture other;
        QVERIFY(other.scratch.open());
        other.logIn(other.addUser(QStringLiteral("tech@shop.tn"), UserRole::Technicien));
        SettingsPage technician(other.services, nullptr, {}, QStringLiteral("tab=about"));
        QVERIFY(!technician.findChild<QLineEdit*>(QStringLiteral("shopWebsiteInput")));
    }

    // --- Marketplace tab, against the marketplace test server.

    void blockedAccountsShowTheAlertAndNoNotice_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("suspended") << "suspendu@kelvaro.test"
                                   << "Compte suspendu"
                                   << "Votre compte a été suspendu le 12 mars 2025. Contactez "
                                      "l'administrateur.";
        QTest::newRow("pending") << "attente@kelvaro.test"
                                 << "Compte en attente"
                                 << "Votre compte est en attente d'activation par un "
                                    "administrateur.";
    }

    void blockedAccountsShowTheAlertAndNoNotice() {
        QFETCH(QString, email);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        RemoteFixture remote;
        MarketplaceTestServer server;
        server.seedDemoData();
        QVERIFY(server.start());
        api::MarketplaceClient client(*remote.auth, server.address());
        api::MarketplaceApi marketplace(client);
        MarketplaceSettingsTab tab(*remote.auth, client, marketplace, {}, {});
        child<QLineEdit>(&tab, "emailInput")->setText(email);
        child<QLineEdit>(&tab, "passwordInput")->setText(MarketplaceTestServer::demoPassword());
        // Notices are cleared just before the click, so only those caused by signing in are
        // counted.
        m_fx->notices.clear();
        QTest::mouseClick(child<QPushButton>(&tab, "signInButton"), Qt::LeftButton);
        // Signing in goes through the server and completes later, so the test waits for the alert
        // title to fill.
        QTRY_VERIFY(!child<QLabel>(&tab, "accountAlertTitle")->text().isEmpty());
        QCOMPARE(child<QLabel>(&tab, "accountAlertTitle")->text(), title);
        QCOMPARE(child<QLabel>(&tab, "accountAlertDetail")->text(), detail);
        QVERIFY(m_fx->notices.isEmpty());
        // No token is stored, and the button is usable again for another try.
        QVERIFY(!remote.auth->state().marketplaceToken);
        QVERIFY(child<QPushButton>(&tab, "signInButton")->isEnabled());
    }

    void signInThenDisconnectKeepsTheMode() {
        RemoteFixture remote;
        MarketplaceTestServer server;
        server.seedDemoData();
        QVERIFY(server.start());
        api::MarketplaceClient client(*remote.auth, server.address());
        api::MarketplaceApi marketplace(client);
        MarketplaceSettingsTab tab(*remote.auth, client, marketplace, {}, {});
        child<QLineEdit>(&tab, "emailInput")->setText(MarketplaceTestServer::demoEmail());
        child<QLineEdit>(&tab, "passwordInput")->setText(MarketplaceTestServer::demoPassword());
        QTest::mouseClick(child<QPushButton>(&tab, "signInButton"), Qt::LeftButton);
        // Success stores a token and switches the mode to marketplace.
        QTRY_VERIFY(remote.auth->state().marketplaceToken.has_value());
        QCOMPARE(remote.auth->state().backendMode, QStringLiteral("marketplace"));
        QVERIFY(m_fx->noticed(QStringLiteral("Connecté au Marketplace avec succès")));
        QCOMPARE(child<QLabel>(&tab, "welcomeHeading")->text(),
                 QStringLiteral("Bienvenue, Sami !"));
        // The password field is emptied once signed in.
        QVERIFY(child<QLineEdit>(&tab, "passwordInput")->text().isEmpty());
        // The wallet balance arrives after sign-in, so it is waited for separately.
        QTRY_VERIFY(child<QLabel>(&tab, "walletBalance")->text().endsWith(QStringLiteral(" TND")));

        QTest::mouseClick(child<QPushButton>(&tab, "disconnectButton"), Qt::LeftButton);
        // Disconnecting clears the token but leaves the mode as it was.
        QVERIFY(!remote.auth->state().marketplaceToken);
        QCOMPARE(remote.auth->state().backendMode, QStringLiteral("marketplace"));
        QCOMPARE(m_fx->lastNotice(), QStringLiteral("Déconnecté du Marketplace"));
    }

    // The first word of the first argument is used, or else the first word of the second. When
    // both are empty, the fixed word "Utilisateur" is returned.
    void firstNameFallbacks() {
        QCOMPARE(
            MarketplaceSettingsTab::firstNameOf(QStringLiteral("Sami Ben"), QStringLiteral("X")),
            QStringLiteral("Sami"));
        QCOMPARE(MarketplaceSettingsTab::firstNameOf({}, QStringLiteral("Leila G")),
                 QStringLiteral("Leila"));
        QCOMPARE(MarketplaceSettingsTab::firstNameOf({}, {}), QStringLiteral("Utilisateur"));
    }

    // --- ERPNext tab.

    void savingWithAnEmptySecretKeepsTheStoredOne() {
        RemoteFixture remote;
        // A site and a key pair are stored before the tab is built.
        remote.auth->setSiteUrl(QStringLiteral("https://shop.example.com"));
        remote.auth->setApiCredentials(QStringLiteral("key1"), QStringLiteral("secret1"));
        ErpSettingsTab tab(*remote.auth, nullptr);
        // The stored secret is never put in the field.
        QVERIFY(child<QLineEdit>(&tab, "apiSecretInput")->text().isEmpty());
        // Same site with a trailing slash, and the secret field left empty.
        child<QLineEdit>(&tab, "siteUrlInput")
            ->setText(QStringLiteral("https://shop.example.com/"));
        QTest::mouseClick(child<QPushButton>(&tab, "saveConnectionButton"), Qt::LeftButton);
        QCOMPARE(m_fx->lastNotice(), QStringLiteral("Configuration saved"));
        // Both the stored key and secret survive a save with an empty secret.
        QCOMPARE(remote.auth->state().apiKey.value_or(QString()), QStringLiteral("key1"));
        QCOMPARE(remote.auth->state().apiSecret.value_or(QString()), QStringLiteral("secret1"));

        // No pair stored: an empty secret stores the address only.
        RemoteFixture fresh;
        // A store with nothing saved yet.
        ErpSettingsTab empty(*fresh.auth, nullptr);
        child<QLineEdit>(&empty, "siteUrlInput")
            ->setText(QStringLiteral("https://erp.example.com"));
        child<QLineEdit>(&empty, "apiKeyInput")->setText(QStringLiteral("key2"));
        QTest::mouseClick(child<QPushButton>(&empty, "saveConnectionButton"), Qt::LeftButton);
        QCOMPARE(m_fx->lastNotice(), QStringLiteral("Configuration saved"));
        QCOMPARE(fresh.auth->state().siteUrl, QStringLiteral("https://erp.example.com"));
        // A key typed without a secret is not stored; only the address is kept.
        QVERIFY(!fresh.auth->state().apiKey);
    }

    void migrationCardFollowsTheMode() {
        RemoteFixture remote;
        remote.auth->setBackendMode(QStringLiteral("erpnext"));
        ErpSettingsTab tab(*remote.auth, nullptr);
        // An unshown widget is never visible, so the tab is shown first.
        tab.show();
        auto* card = child<QWidget>(&tab, "migrationCard");
        QVERIFY(!card->isVisible());
        // The switch flips the mode from erpnext to marketplace and reveals the card.
        child<QCheckBox>(&tab, "modeSwitch")->click();
        QCOMPARE(remote.auth->state().backendMode, QStringLiteral("marketplace"));
        QCOMPARE(m_fx->lastNotice(), QStringLiteral("Mode autonome activé"));
        QVERIFY(card->isVisible());
        // Without a configuration nothing is sent.
        QTest::mouseClick(child<QPushButton>(&tab, "migrateButton"), Qt::LeftButton);
        QCOMPARE(m_fx->lastNotice(), QStringLiteral("Please configure ERPNext settings first"));
    }

    // The stored secret is used only for the site it was stored for; another, unsaved address
    // needs all three values typed.
    void pushUsesTheStoredSecretOnlyForItsSite_data() {
        // The stored pair counts as the same site when the address differs only by a trailing
        // slash or the letter case of the host. Another host, another port or the http scheme
        // counts as another site.
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("notice");
        const QString missing = QStringLiteral("Please configure ERPNext settings first");
        // This notice means the push got past the configuration check.
        const QString reached = QStringLiteral("Migration not available for this backend");
        QTest::newRow("stored site") << "https://shop.example.com/"
                                     << "" << reached;
        QTest::newRow("stored site, other case") << "https://SHOP.example.com"
                                                 << "" << reached;
        QTest::newRow("other site") << "https://evil.example.net"
                                    << "" << missing;
        QTest::newRow("other port") << "https://shop.example.com:8443"
                                    << "" << missing;
        QTest::newRow("plain http") << "http://shop.example.com"
                                    << "" << missing;
        QTest::newRow("other site, typed secret") << "https://erp.example.net"
                                                  << "s2" << reached;
    }
    void pushUsesTheStoredSecretOnlyForItsSite() {
        QFETCH(QString, site);
        QFETCH(QString, secret);
        QFETCH(QString, notice);
        RemoteFixture remote;
        remote.auth->setSiteUrl(QStringLiteral("https://shop.example.com"));
        remote.auth->setApiCredentials(QStringLiteral("key1"), QStringLiteral("secret1"));
        // Marketplace mode, in which migrationCardFollowsTheMode shows the migration card.
        remote.auth->setBackendMode(QStringLiteral("marketplace"));
        ErpSettingsTab tab(*remote.auth, nullptr);
        child<QLineEdit>(&tab, "siteUrlInput")->setText(site);
        // The typed key matches the stored one; only the site and the secret vary between rows.
        child<QLineEdit>(&tab, "apiKeyInput")->setText(QStringLiteral("key1"));
        child<QLineEdit>(&tab, "apiSecretInput")->setText(secret);
        tab.show();
        QTest::mouseClick(child<QPushButton>(&tab, "migrateButton"), Qt::LeftButton);
        QCOMPARE(m_fx->lastNotice(), notice);
    }

    // --- Loyalty tab.

    void loyaltyPlans() {
        LoyaltySettingsTab tab(m_fx->services);
        const auto rows = [&tab] { return tab.findChildren<QWidget*>(QStringLiteral("planRow")); };
        // Plans load later; the one plan that exists at the start must appear first.
        QTRY_VERIFY(!rows().isEmpty()); // the plan every shop starts with
        const qsizetype before = rows().size();
        QTest::mouseClick(child<QPushButton>(&tab, "newPlanButton"), Qt::LeftButton);
        child<QLineEdit>(&tab, "planNameInput")->setText(QStringLiteral("Premium"));
        // Only the earn rate is set. The value per point keeps the form's starting value, which
        // prints as 0.01 below.
        child<QDoubleSpinBox>(&tab, "earnRateInput")->setValue(2.5);
        child<QCheckBox>(&tab, "planDefaultCheck")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(&tab, "planSaveButton"), Qt::LeftButton);
        QTRY_COMPARE(rows().size(), before + 1);
        // The form is cleared after a save.
        QTRY_VERIFY(child<QLineEdit>(&tab, "planNameInput")->text().isEmpty());
        // The new default plan cannot be deleted and offers no "make default"; the others can.
        for (QWidget* row : rows()) {
            // The new row is recognised by its name label.
            const bool isNew = row->findChild<QLabel*>(QStringLiteral("planName"))->text() ==
                               QLatin1String("Premium");
            QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("deletePlanButton"))->isEnabled(),
                     !isNew);
            QCOMPARE(row->findChild<QPushButton*>(QStringLiteral("makeDefaultButton")) == nullptr,
                     isNew);
            if (isNew) {
                QCOMPARE(row->findChild<QLabel*>(QStringLiteral("planRates"))->text(),
                         QStringLiteral("Earn: 2.5 pts/TND  ·  Value: 0.01 TND/pt"));
            }
        }
    }

    // --- Backup tab.

    void importRefusesOtherNamesWithoutAsking_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // Only a lowercase .db ending is accepted. The check is case sensitive and looks at the
        // last suffix, so both ".DB" and ".db.bak" are refused.
        QTest::newRow(".db") << "shop.db" << true;
        QTest::newRow(".sqlite") << "shop.sqlite" << false;
        QTest::newRow(".DB") << "SHOP.DB" << false;
        QTest::newRow(".db.bak") << "shop.db.bak" << false;
    }

    void importRefusesOtherNamesWithoutAsking() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(BackupTab::isImportableName(name), accepted);
        // An accepted name needs nothing further here.
        if (accepted) {
            return;
        }
        // The database is persisted first; settle yields nullopt on success.
        QVERIFY(settle(m_fx->scratch.database.persistDatabase()) == std::nullopt);
        ui::ScriptedDialogs dialogs;
        // The path need not exist, because the refusal comes from the name alone, before the file
        // is read.
        dialogs.answerFile(QStringLiteral("/tmp/") + name);
        BackupTab tab(m_fx->services);
        QTest::mouseClick(child<QPushButton>(&tab, "importButton"), Qt::LeftButton);
        QTRY_COMPARE(m_fx->lastNotice(),
                     QStringLiteral("Veuillez sélectionner un fichier .db valide"));
        QCOMPARE(dialogs.asked().size(), 1); // the file only; no confirmation
    }

    void refusingTheImportChangesNothing() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.db"));
        // A version 9 image holding one customer.
        writeImage(file, 9);
        m_fx->addUser(QStringLiteral("a@shop.tn"), UserRole::Admin);
        ui::ScriptedDialogs dialogs;
        dialogs.answerFile(file);
        // The second queued answer refuses the confirmation.
        dialogs.answerConfirm(false);
        BackupTab tab(m_fx->services);
        QTest::mouseClick(child<QPushButton>(&tab, "importButton"), Qt::LeftButton);
        // Two dialogs are asked: the file, then the confirmation.
        QTRY_COMPARE(dialogs.asked().size(), 2);
        // Only the user added here remains, so nothing was replaced.
        QCOMPARE(m_fx->count(QStringLiteral("users")), 1);
        // The button label is restored after the refusal.
        QCOMPARE(child<QPushButton>(&tab, "importButton")->text(),
                 QStringLiteral("Sélectionner un fichier .db"));
    }

    void olderBackupIsImportedMigratedAndReloads() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.db"));
        writeImage(file, 9);
        QVERIFY(settle(m_fx->scratch.database.persistDatabase()) == std::nullopt);
        // Watches reload requests, which must come only after a successful import.
        QSignalSpy reloads(&ReloadRequests::instance(), &ReloadRequests::requested);
        ui::ScriptedDialogs dialogs;
        dialogs.answerFile(file);
        dialogs.answerConfirm(true);
        BackupTab tab(m_fx->services);
        QTest::mouseClick(child<QPushButton>(&tab, "importButton"), Qt::LeftButton);
        QTRY_COMPARE(m_fx->lastNotice(),
                     QStringLiteral("Base de données importée avec succès. Rechargement..."));
        // The imported file has been migrated up to the current schema.
        QCOMPARE(m_fx->scratch.database.getDatabase().schemaVersion(), db::SCHEMA_VERSION);
        // The customer comes from the imported image.
        QCOMPARE(m_fx->count(QStringLiteral("customers")), 1);
        QCOMPARE(reloads.size(), 0); // not at once: after the notice has been read
        QTRY_COMPARE_WITH_TIMEOUT(reloads.size(), 1, 5000);
    }

    // A file that cannot be imported is refused before anyone is asked to replace the data.
    void aDamagedFileIsRefusedAndLeavesEverything_data() {
        QTest::addColumn<QByteArray>("content");
        // One file starts like a SQLite header followed by junk bytes; the other is plain text.
        // Both are named .db, so they pass the name check.
        QTest::newRow("damaged database") << QByteArray("SQLite format 3") + QByteArray(200, 'x');
        QTest::newRow("text file") << QByteArray("id;name\n1;Ali\n").repeated(20);
    }
    void aDamagedFileIsRefusedAndLeavesEverything() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("broken.db"));
        {
            // The QFile closes at the end of the block, so the content is on disk before the
            // import reads it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        m_fx->addUser(QStringLiteral("a@shop.tn"), UserRole::Admin);
        QSignalSpy reloads(&ReloadRequests::instance(), &ReloadRequests::requested);
        ui::ScriptedDialogs dialogs;
        dialogs.answerFile(file);
        dialogs.answerConfirm(true);
        BackupTab tab(m_fx->services);
        QTest::mouseClick(child<QPushButton>(&tab, "importButton"), Qt::LeftButton);
        QTRY_COMPARE(m_fx->lastNotice(),
                     QStringLiteral("Échec de l'importation: fichier invalide"));
        QCOMPARE(dialogs.asked().size(), 1); // the file only; no confirmation
        QCOMPARE(m_fx->count(QStringLiteral("users")), 1);
        // The button is usable again after the failure.
        QVERIFY(child<QPushButton>(&tab, "importButton")->isEnabled());
        QCOMPARE(reloads.size(), 0);
    }

    void refusingTheSecondResetConfirmationDeletesNothing() {
        m_fx->addUser(QStringLiteral("a@shop.tn"), UserRole::Admin);
        ui::ScriptedDialogs dialogs;
        // The first confirmation is accepted and the second refused.
        dialogs.answerConfirm(true);
        dialogs.answerConfirm(false);
        BackupTab tab(m_fx->services);
        QTest::mouseClick(child<QPushButton>(&tab, "resetButton"), Qt::LeftButton);
        QTRY_COMPARE(dialogs.asked().size(), 2);
        QCOMPARE(m_fx->count(QStringLiteral("users")), 1);
        // Either the local login key is still stored, or there was no local user to lose.
        QVERIFY(m_fx->scratch.settings.contains(QLatin1String(LocalAuthStore::Key)) ||
                !m_fx->auth.localUser());
    }

    void exportWritesTheChosenFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.json"));
        ui::ScriptedDialogs dialogs;
        dialogs.answerFile(file);
        BackupTab tab(m_fx->services);
        QTest::mouseClick(child<QPushButton>(&tab, "exportJsonButton"), Qt::LeftButton);
        QTRY_COMPARE(m_fx->lastNotice(), QStringLiteral("Export JSON réussi"));
        QVERIFY(QFile::exists(file));
        // The database export button is not left disabled after the JSON export.
        QVERIFY(child<QPushButton>(&tab, "exportDbButton")->isEnabled());
    }

private:
    // A backup file as an older version of the program wrote it, with one customer.
    static void writeImage(const QString& path, int version) {
        // Starts from an empty database and runs the statements of versions 1 to version in order,
        // giving the schema a program at that version wrote.
        auto db = db::Database::openEmpty();
        for (int v = 1; v <= version; ++v) {
            for (const QString& statement : db::migrations().value(v)) {
                db->run(statement);
            }
        }
        db->run(QStringLiteral("INSERT INTO customers (id, customer_name) VALUES ('c1', 'Old')"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Writes the in-memory database out as file bytes. A failed QVERIFY here returns from this
        // function and marks the test failed.
        f.write(db->exportImage());
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
