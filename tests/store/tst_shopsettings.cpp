/*
 * Checks how shopWebsite reads the stored website entry, which is kept as JSON text. A string
 * value is trimmed, an absent, non-string or unreadable entry gives defaultShopWebsite, and an
 * empty string stays empty.
 */
#include "store/ShopSettings.h"
#include "utils/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelvaro;

class TestShopSettings : public QObject {
    Q_OBJECT
private slots:
    void websiteFallsBackToTheDefault_data() {
        QTest::addColumn<QString>("stored"); // the raw JSON text, "" for no entry
        QTest::addColumn<QString>("expected");
        QTest::newRow("never set") << "" << defaultShopWebsite();
        // Surrounding spaces are trimmed on read.
        QTest::newRow("set") << R"("  repar.example.tn ")"
                             << "repar.example.tn";
        // A value cleared on purpose stays empty instead of falling back to the default.
        QTest::newRow("cleared") << R"("")"
                                 << "";
        QTest::newRow("not a string") << "42" << defaultShopWebsite();
        QTest::newRow("unreadable") << "{\"" << defaultShopWebsite();
    }
    void websiteFallsBackToTheDefault() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        // Empty text means that no entry is written at all.
        if (!stored.isEmpty()) {
            settings.setValue(QLatin1String(ShopWebsiteKey), stored);
        }
        QCOMPARE(shopWebsite(settings), expected);
    }

    void websiteRoundTrips() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        // The embedded quotes must survive the JSON encoding that setShopWebsite stores.
        setShopWebsite(settings, QStringLiteral("https://atelier.example/\"quoted\""));
        QCOMPARE(shopWebsite(settings), QStringLiteral("https://atelier.example/\"quoted\""));
    }
};

QTEST_GUILESS_MAIN(TestShopSettings)
#include "tst_shopsettings.moc"
