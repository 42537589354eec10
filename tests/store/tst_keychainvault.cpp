// Runs against a real Secret Service: CTest starts it inside `dbus-run-session` with a fresh
// gnome-keyring-daemon and a throw-away data folder (see run_with_keyring.sh).
#include "store/AuthStore.h"
#include "store/KeychainVault.h"
#include "utils/SettingsStore.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class TestKeychainVault : public QObject {
    Q_OBJECT

    template <typename T>
    static T wait(QFuture<T> f) {
        // QVERIFY returns from the function it sits in, so it is wrapped in a void lambda to be
        // usable in a helper that returns T. Each vault call gets up to 20 seconds.
        [&] { QVERIFY(QTest::qWaitFor([&] { return f.isFinished(); }, 20000)); }();
        return f.result();
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The test is skipped unless the environment says a throw-away keyring is running.
        if (qEnvironmentVariableIsEmpty("KELVARO_TEST_KEYRING")) {
            QSKIP("needs dbus-run-session and gnome-keyring-daemon (run through CTest)");
        }
    }

    void writeReadRemove() {
        KeychainVault vault(QStringLiteral("Kelvaro test"));
        // A non-ASCII value checks that the text comes back unchanged.
        QVERIFY(wait(vault.write(QStringLiteral("apiSecret"), QStringLiteral("s3cr3t é"))));
        const auto found = wait(vault.read(QStringLiteral("apiSecret")));
        QCOMPARE(found.status, CredentialVault::ReadStatus::Found);
        QCOMPARE(found.value, QStringLiteral("s3cr3t é"));
        QVERIFY(wait(vault.remove(QStringLiteral("apiSecret"))));
        QCOMPARE(wait(vault.read(QStringLiteral("apiSecret"))).status,
                 CredentialVault::ReadStatus::NotFound);
        // Removing an entry that no longer exists still reports success.
        QVERIFY(wait(vault.remove(QStringLiteral("apiSecret")))); // already gone: fine
    }

    void credentialsSurviveARestartOutsideTheSettingsFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            KeychainVault vault(QStringLiteral("Kelvaro test"));
            SettingsStore settings(path);
            AuthStore auth(settings, vault);
            auto loaded = auth.loadSecrets();
            QTRY_VERIFY(loaded.isFinished());
            QVERIFY(auth.vaultAvailable());
            auth.setApiCredentials(QStringLiteral("key"), QStringLiteral("the-secret"));
            auth.setMarketplaceToken(QStringLiteral("the-token"));
            // Let the keyring writes land before the vault goes away.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // Polls for up to 10 seconds by reading the token back until the keyring
                    // returns the value just written.
                    return wait(vault.read(QStringLiteral("marketplaceToken"))).value ==
                           QStringLiteral("the-token");
                },
                10000));
            QVERIFY(settings.flush());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        QVERIFY(!onDisk.contains("the-secret"));
        QVERIFY(!onDisk.contains("the-token"));

        // A new vault under the same service name must find the entries the first instance wrote.
        KeychainVault vault(QStringLiteral("Kelvaro test"));
        SettingsStore settings(path);
        AuthStore auth(settings, vault);
        auto loaded = auth.loadSecrets();
        QTRY_VERIFY(loaded.isFinished());
        // The ERP credential joins the API key and the secret with a colon.
        QCOMPARE(auth.erpCredential(), QStringLiteral("key:the-secret"));
        QCOMPARE(auth.state().marketplaceToken,
                 std::optional<QString>(QStringLiteral("the-token")));
    }
};

QTEST_GUILESS_MAIN(TestKeychainVault)
#include "tst_keychainvault.moc"
