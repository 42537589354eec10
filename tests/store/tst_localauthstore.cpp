/*
 * Tests that LocalAuthStore writes the local login into a SettingsStore entry as a JSON object
 * holding a version and a state. A new store built on the same settings restores that login, and
 * logoutLocal clears it completely. Each store takes a clock lambda that reads a local variable,
 * so the tests can step the thirty-minute marketplace window exactly by advancing that variable.
 */
#include "store/LocalAuthStore.h"
#include "utils/SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

namespace {

// Builds the same technician on every call, so a restored user can be compared with a fresh copy.
LocalUser technician() {
    LocalUser user;
    user.id = QStringLiteral("u1");
    user.email = QStringLiteral("tech@shop.tn");
    user.fullName = QStringLiteral("Karim");
    user.role = UserRole::Technicien;
    user.createdAt = QStringLiteral("2026-01-01T00:00:00.000Z");
    return user;
}

} // namespace

class TestLocalAuthStore : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, so runs leave the real user data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void loginSurvivesARestartAndLogoutClearsEverything() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        qint64 now = 1'000'000;
        {
            // The store is scoped so it is destroyed before the raw entry is read; the checks
            // below see what was stored during its lifetime.
            LocalAuthStore auth(settings, [&] { return now; });
            auth.setLocalUser(technician(), QStringLiteral("s1"));
            auth.updateMarketplaceActivity();
        }
        // The entry is parsed as JSON text to check its stored shape: version 0, with the session
        // id under "state".
        const QJsonObject stored =
            QJsonDocument::fromJson(settings.value(QLatin1String(LocalAuthStore::Key))->toUtf8())
                .object();
        QCOMPARE(stored.value(QStringLiteral("version")).toInt(-1), 0);
        QCOMPARE(stored.value(QStringLiteral("state"))[QStringLiteral("localSessionId")].toString(),
                 QStringLiteral("s1"));

        // A second store on the same settings and clock must restore the user, the session id and
        // the activity time 1'000'000 stamped at that clock value.
        LocalAuthStore restored(settings, [&] { return now; });
        QVERIFY(restored.isLocallyAuthenticated());
        QCOMPARE(*restored.localUser(), technician());
        QVERIFY(restored.localSessionId() == QStringLiteral("s1"));
        QVERIFY(restored.state().marketplaceLastActivity == qint64(1'000'000));

        restored.logoutLocal();
        QCOMPARE(restored.state(), LocalAuthState{});
        // A store built without a clock on the same settings also reads the default state, so
        // logout cleared the stored entry as well as the memory.
        QCOMPARE(LocalAuthStore(settings).state(), LocalAuthState{});
    }

    void unreadableEntryGivesTheInitialValues() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        // Text that is not JSON must not break construction; the store falls back to a
        // default-constructed state.
        settings.setValue(QLatin1String(LocalAuthStore::Key), QStringLiteral("{not json"));
        QCOMPARE(LocalAuthStore(settings).state(), LocalAuthState{});
    }

    void marketplaceSessionLapsesAfterThirtyMinutes() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        qint64 now = 5'000'000;
        LocalAuthStore auth(settings, [&] { return now; });
        QVERIFY(!auth.isMarketplaceSessionValid());
        QCOMPARE(auth.getMarketplaceRemainingTime(), 0);
        auth.updateMarketplaceActivity();
        // 29*60*1000 + 59*1000 = 1'799'000 ms after the stamp, which is 1000 ms short of the
        // 1'800'000 ms window.
        now += 29 * 60 * 1000 + 59 * 1000;
        QVERIFY(auth.isMarketplaceSessionValid());
        QCOMPARE(auth.getMarketplaceRemainingTime(), 1000);
        // At exactly 1'800'000 ms the session is already invalid and the remaining time is 0, so
        // the window end is exclusive.
        now += 1000;
        QVERIFY(!auth.isMarketplaceSessionValid());
        QCOMPARE(auth.getMarketplaceRemainingTime(), 0);
        auth.updateMarketplaceActivity();
        // Clearing right after a fresh stamp invalidates the session at once.
        auth.clearMarketplaceSession();
        QVERIFY(!auth.isMarketplaceSessionValid());
    }
};

QTEST_GUILESS_MAIN(TestLocalAuthStore)
#include "tst_localauthstore.moc"
