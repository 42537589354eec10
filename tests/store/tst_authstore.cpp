/*
 * Tests AuthStore against a SettingsStore file in a temporary folder and a MemoryCredentialVault.
 * The API secret and the marketplace token must live only in the vault, while the other fields go
 * to the settings file. Stored secrets appear only after loadSecrets() finishes. The tests also
 * cover old stored state without a mode, what logout keeps, running with the vault unavailable,
 * and a value set before the vault answers.
 */
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/Notices.h"
#include "utils/SettingsStore.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class TestAuthStore : public QObject {
    Q_OBJECT

    static QByteArray fileText(const QString& path) {
        QFile f(path);
        // Returns an empty array when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Test mode sends QStandardPaths locations to test folders, so the run leaves the user's real
    // settings alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void secretsGoToTheVaultAndEverythingSurvivesARestart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        MemoryCredentialVault vault;
        {
            SettingsStore settings(path);
            AuthStore auth(settings, vault);
            auto loaded = auth.loadSecrets();
            QTRY_VERIFY(loaded.isFinished());
            QVERIFY(auth.setSiteUrl(QStringLiteral("https://erp.atelier.tn")));
            auth.setApiCredentials(QStringLiteral("key-1"), QStringLiteral("secret-xyz"));
            auth.setMarketplaceToken(QStringLiteral("token-abc"));
            auth.setBackendMode(QStringLiteral("marketplace"));
            auth.setUser(RemoteUser{QStringLiteral("usr-1"),
                                    QStringLiteral("Sami"),
                                    {},
                                    {},
                                    {},
                                    {},
                                    {QStringLiteral("SHOP")}});
            QVERIFY(settings.flush());
        }
        const QByteArray onDisk = fileText(path);
        // The API key is not a secret and goes to the file; the secret and the token must be found
        // only in the vault.
        QVERIFY(onDisk.contains("key-1"));
        QVERIFY(!onDisk.contains("secret-xyz"));
        QVERIFY(!onDisk.contains("token-abc"));
        QCOMPARE(vault.entries().value(QStringLiteral("apiSecret")), QStringLiteral("secret-xyz"));
        QCOMPARE(vault.entries().value(QStringLiteral("marketplaceToken")),
                 QStringLiteral("token-abc"));

        SettingsStore settings(path);
        AuthStore restored(settings, vault);
        // A fresh store holds no secret until the vault has been read.
        QVERIFY(!restored.state().apiSecret); // not before the vault answered
        auto loaded = restored.loadSecrets();
        QTRY_VERIFY(loaded.isFinished());
        const RemoteAuth& a = restored.state();
        QCOMPARE(a.siteUrl, QStringLiteral("https://erp.atelier.tn"));
        QCOMPARE(a.apiKey, std::optional<QString>(QStringLiteral("key-1")));
        QCOMPARE(a.apiSecret, std::optional<QString>(QStringLiteral("secret-xyz")));
        QCOMPARE(a.marketplaceToken, std::optional<QString>(QStringLiteral("token-abc")));
        QCOMPARE(a.backendMode, QStringLiteral("marketplace"));
        QCOMPARE(a.user->full_name, QStringLiteral("Sami"));
        QVERIFY(a.isAuthenticated);
    }

    void storedStateWithoutModeStartsInErpnext() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        // Stored state under "repair-app-auth" that has no backendMode. The store must fall back
        // to "erpnext", and the stored siteUrl must win over the default address passed to the
        // constructor.
        settings.setValue(
            QStringLiteral("repair-app-auth"),
            QStringLiteral("{\"state\":{\"siteUrl\":\"http://erp.tn\"},\"version\":0}"));
        MemoryCredentialVault vault;
        AuthStore auth(settings, vault, QStringLiteral("http://default.tn"));
        QCOMPARE(auth.state().backendMode, QStringLiteral("erpnext"));
        QCOMPARE(auth.state().siteUrl, QStringLiteral("http://erp.tn"));
    }

    void logoutKeepsAddressModeAndToken() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        MemoryCredentialVault vault;
        AuthStore auth(settings, vault);
        QVERIFY(auth.setSiteUrl(QStringLiteral("http://erp.tn")));
        auth.setApiCredentials(QStringLiteral("k"), QStringLiteral("s"));
        auth.setMarketplaceToken(QStringLiteral("t"));
        auth.setBackendMode(QStringLiteral("marketplace"));
        // Logout clears the key, secret and user and removes the secret from the vault. The
        // marketplace token, backend mode and site address all stay.
        auth.logout();
        QVERIFY(!auth.state().apiKey && !auth.state().apiSecret && !auth.state().user);
        QVERIFY(!auth.state().isAuthenticated);
        QCOMPARE(auth.state().marketplaceToken, std::optional<QString>(QStringLiteral("t")));
        QCOMPARE(auth.state().backendMode, QStringLiteral("marketplace"));
        QCOMPARE(auth.state().siteUrl, QStringLiteral("http://erp.tn"));
        QVERIFY(!vault.entries().contains(QStringLiteral("apiSecret")));
    }

    void withoutAKeyringSecretsLastForTheRunAndStoredOnesSurvive() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        MemoryCredentialVault vault;
        // A secret is stored while the vault works, and then every vault operation is made to
        // fail.
        QVERIFY(vault.write(QStringLiteral("apiSecret"), QStringLiteral("kept")).result());
        vault.setAvailable(false);
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        AuthStore auth(settings, vault);
        auto loaded = auth.loadSecrets();
        QTRY_VERIFY(loaded.isFinished());
        QVERIFY(!auth.vaultAvailable());
        QCOMPARE(notices.size(), 1); // told once, though both reads failed
        // Argument 1 of the posted signal carries the notice text, which must ask the user to sign
        // in again.
        QVERIFY(notices.first().at(1).toString().contains(QStringLiteral("sign in again")));

        auth.setApiCredentials(QStringLiteral("k"), QStringLiteral("in-memory"));
        auth.logout();
        auth.setMarketplaceToken(QStringLiteral("t"));
        QCOMPARE(auth.state().marketplaceToken, std::optional<QString>(QStringLiteral("t")));
        QCOMPARE(notices.size(), 1);
        // With the vault back, the secret stored earlier is still there, so the failing logout did
        // not delete it. The in-memory secret must not have been written to the settings entry
        // either.
        vault.setAvailable(true);
        QCOMPARE(vault.entries().value(QStringLiteral("apiSecret")), QStringLiteral("kept"));
        QVERIFY(!settings.value(QStringLiteral("repair-app-auth"))
                     ->contains(QStringLiteral("in-memory")));
    }

    void aSecretSetBeforeTheVaultAnswersWins() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
        MemoryCredentialVault vault;
        QVERIFY(vault.write(QStringLiteral("marketplaceToken"), QStringLiteral("old")).result());
        AuthStore auth(settings, vault);
        // The token is set before the vault read finishes, and the stored "old" value must not
        // replace it.
        auth.setMarketplaceToken(QStringLiteral("new"));
        auto loaded = auth.loadSecrets();
        QTRY_VERIFY(loaded.isFinished());
        QCOMPARE(auth.state().marketplaceToken, std::optional<QString>(QStringLiteral("new")));
    }
};

QTEST_GUILESS_MAIN(TestAuthStore)
#include "tst_authstore.moc"
