/*
 * Checks the I18n text service with Qt Test data-driven cases. It covers lookup with language
 * fallback and placeholder filling, the language chosen at start from a stored choice or the
 * system's UI languages, and layout direction per language. It also checks per-section key counts
 * across the English, French and Arabic catalogues and the free i18n() accessor. Tests that touch
 * settings use a SettingsStore file inside a QTemporaryDir, and the others pass nullptr. Each test
 * builds its own I18n.
 */
#include "i18n/I18n.h"
#include "utils/SettingsStore.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using kelvaro::I18n;
using kelvaro::SettingsStore;

class TestI18n : public QObject {
    Q_OBJECT
private slots:
    // Runs before any test, so every standard-path lookup made by the objects built later goes to
    // Qt's test locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each row gives the language set, the key, placeholder values, the caller's default and what
    // t() must return. Together the rows walk the fallback chain: exact catalogue, primary subtag,
    // English, the caller's default, then the key itself.
    void lookup_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("expected");

        // An empty map, so these rows fill no placeholders.
        const QVariantMap none;
        QTest::newRow("current language") << "fr"
                                          << "common.save" << none << ""
                                          << "Enregistrer";
        QTest::newRow("region falls to primary subtag") << "fr-FR"
                                                        << "common.save" << none << ""
                                                        << "Enregistrer";
        QTest::newRow("Arabic with a region") << "ar-TN"
                                              << "localAuth.signIn" << none << ""
                                              << "تسجيل الدخول";
        // German has no catalogue, so English is expected rather than the default or the key.
        QTest::newRow("unsupported language reads English") << "de-DE"
                                                            << "common.save" << none << ""
                                                            << "Save";
        QTest::newRow("caller's default when no catalogue has it")
            << "fr"
            << "nowhere.title" << none << "Gestion du catalogue"
            << "Gestion du catalogue";
        QTest::newRow("the key when there is no default") << "ar"
                                                          << "nowhere.title" << none << ""
                                                          << "nowhere.title";
        // A section name groups keys but is not itself a text, so t() treats it as missing and
        // falls back to the key.
        QTest::newRow("a section is not a text") << "en"
                                                 << "common" << none << ""
                                                 << "common";
        // The value 3 is inserted as is; the expected output shows the English text has no plural
        // selection.
        QTest::newRow("count placeholder, no plural forms")
            << "en"
            << "localAuth.usersCount" << QVariantMap{{"count", 3}} << ""
            << "3 user(s)";
        QTest::newRow("named placeholder")
            << "en"
            << "dashboard.welcome" << QVariantMap{{"name", "Sami"}} << ""
            << "Welcome back, Sami!";
        QTest::newRow("placeholder in a default")
            << "en"
            << "x.y" << QVariantMap{{"time", "04:59"}} << "Left: {{time}}"
            << "Left: 04:59";
        // Substitution is a single pass: the inserted value is neither escaped nor scanned again
        // for its own {{name}}.
        QTest::newRow("values are inserted once, as they are")
            << "en"
            << "dashboard.welcome" << QVariantMap{{"name", "<b>{{name}}</b>"}} << ""
            << "Welcome back, <b>{{name}}</b>!";
        // A placeholder with no matching value is left verbatim rather than blanked.
        QTest::newRow("placeholder without a value stays") << "en"
                                                           << "dashboard.welcome" << none << ""
                                                           << "Welcome back, {{name}}!";
    }

    void lookup() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(QString, defaultText);
        QFETCH(QString, expected);
        // No SettingsStore, so the result depends only on the catalogues and setLanguage.
        I18n i18n(nullptr);
        i18n.setLanguage(language);
        QCOMPARE(i18n.t(key, values, defaultText), expected);
    }

    // chosen is what language() must report, shown is the catalogue actually used, and saveText is
    // common.save from that catalogue.
    void languageAtStart_data() {
        // As QLocale::system().uiLanguages() reports them on such a system.
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QString>("saveText");

        QTest::newRow("French system") << QStringList{"fr-FR", "fr-Latn-FR", "fr"} << "fr-FR"
                                       << "fr" << Qt::LeftToRight << "Enregistrer";
        QTest::newRow("Tunisian Arabic system") << QStringList{"ar-TN", "ar-Arab-TN"} << "ar-TN"
                                                << "ar" << Qt::RightToLeft << "حفظ";
        // German: the chosen code stays de-DE while the texts and direction come from English.
        QTest::newRow("German system") << QStringList{"de-DE", "de-Latn-DE", "de"} << "de-DE"
                                       << "en" << Qt::LeftToRight << "Save";
    }

    void languageAtStart() {
        QFETCH(QStringList, system);
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QString, saveText);

        // A fresh file per row, so no stored choice from an earlier row can leak in.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            // The scope destroys this store and I18n before the second pair is built, so the
            // second pair starts from what the first left in the file.
            SettingsStore settings(path);
            I18n i18n(&settings);
            // With nothing stored, init keeps the first system entry as is, region included, as
            // the chosen column shows.
            i18n.init(system);
            QCOMPARE(i18n.language(), chosen);
            QCOMPARE(i18n.displayLanguage(), shown);
            QCOMPARE(i18n.layoutDirection(), direction);
            QCOMPARE(i18n.t(QStringLiteral("common.save")), saveText);
            // The user picks Arabic; after a restart that choice wins over the system's.
            i18n.setLanguage(QStringLiteral("ar"));
        }
        // A new store on the same path acts as the next launch; Arabic must win although the
        // system list is unchanged.
        SettingsStore settings(path);
        I18n restarted(&settings);
        restarted.init(system);
        QCOMPARE(restarted.language(), QStringLiteral("ar"));
        QVERIFY(restarted.isRightToLeft());
    }

    // stored is the raw value written under ChoiceKey. init is always given de-DE, so a chosen of
    // de-DE means the stored value was rejected.
    void storedChoice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        // The value is read as JSON, so the quoted string yields fr-FR.
        QTest::newRow("JSON string") << "\"fr-FR\""
                                     << "fr-FR";
        // An unquoted code is accepted as well.
        QTest::newRow("bare code") << "ar"
                                   << "ar";
        // Truncated JSON is ignored and the system language is used.
        QTest::newRow("unreadable: the system's") << "{\"lang"
                                                  << "de-DE";
        // Valid JSON, but not shaped like a language tag, so it is rejected too.
        QTest::newRow("not a language tag: the system's") << "\"../../etc\""
                                                          << "de-DE";
    }

    void storedChoice() {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        settings.setValue(QString::fromLatin1(I18n::ChoiceKey), stored);
        I18n i18n(&settings);
        i18n.init({QStringLiteral("de-DE")});
        QCOMPARE(i18n.language(), chosen);
    }

    void noSystemLanguageMeansEnglish() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        I18n i18n(&settings);
        // An empty system list ends at English, and init also stores that choice, JSON-encoded,
        // under ChoiceKey.
        i18n.init({});
        QCOMPARE(i18n.language(), QStringLiteral("en"));
        QCOMPARE(settings.value(QString::fromLatin1(I18n::ChoiceKey)).value(),
                 QStringLiteral("\"en\""));
    }

    void directionFollowsLanguage() {
        I18n i18n(nullptr);
        // languageChanged must fire once per real change, and not when the same code is set again.
        QSignalSpy changed(&i18n, &I18n::languageChanged);
        const QList<std::pair<QString, Qt::LayoutDirection>> steps{
            {QStringLiteral("ar"), Qt::RightToLeft},
            {QStringLiteral("fr"), Qt::LeftToRight},
            {QStringLiteral("ar-TN"), Qt::RightToLeft},
            {QStringLiteral("en-GB"), Qt::LeftToRight},
            // Written right to left, but shown in English: the direction follows the texts.
            {QStringLiteral("he-IL"), Qt::LeftToRight},
        };
        for (const auto& [code, direction] : steps) {
            i18n.setLanguage(code);
            QCOMPARE(i18n.layoutDirection(), direction);
        }
        // Five steps, each differing from the one before, so five signals.
        QCOMPARE(changed.count(), steps.size());
        // Setting the current code again must not emit, so the count stays at five.
        i18n.setLanguage(QStringLiteral("he-IL"));
        QCOMPARE(changed.count(), steps.size());
    }

    void catalogueSections_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("englishAtLeast"); // screens add keys as they come

        // Minimum key counts per top-level section of the English catalogue.
        const QList<std::pair<const char*, int>> table{
            {"common", 30},    {"nav", 14},        {"auth", 7},       {"dashboard", 21},
            {"repairs", 22},   {"newRepair", 94},  {"customers", 10}, {"devices", 22},
            {"pos", 21},       {"ticket", 21},     {"status", 10},    {"payment", 3},
            {"priority", 3},   {"language", 4},    {"pagination", 4}, {"offline", 5},
            {"localAuth", 57}, {"marketplace", 8}, {"insights", 16},
        };
        // Rows are named after the section, so a failure reports which section is short.
        for (const auto& [section, size] : table) {
            QTest::newRow(section) << QString::fromLatin1(section) << size;
        }
    }

    // Every section is complete in the three languages; French alone keeps nav.catalog, which
    // no screen uses.
    void catalogueSections() {
        QFETCH(QString, section);
        QFETCH(int, englishAtLeast);
        I18n i18n(nullptr);
        // Anchored at the start and ending in a dot, so "common" matches "common.save" but not a
        // key of another section that merely begins with "common".
        const QRegularExpression inSection("^" + section + "\\.");
        const qsizetype english = i18n.keys("en").filter(inSection).size();
        QVERIFY(english >= englishAtLeast);
        // nav.catalog is the one key French has beyond English, so nav expects one extra French
        // key.
        const qsizetype frenchExtra = section == QLatin1String("nav") ? 1 : 0;
        QCOMPARE(i18n.keys("fr").filter(inSection).size(), english + frenchExtra);
        QCOMPARE(i18n.keys("ar").filter(inSection).size(), english);
        // These two checks do not depend on the row and run for every section.
        QVERIFY(i18n.hasKey("fr", "nav.catalog"));
        QVERIFY(!i18n.hasKey("ar", "nav.catalog"));
    }

    // The free accessor must return the instance built here, so changes made on it are seen
    // through i18n().
    void liveInstanceIsTheAccessor() {
        I18n outer(nullptr);
        QCOMPARE(&kelvaro::i18n(), &outer);
        outer.setLanguage(QStringLiteral("fr"));
        QCOMPARE(kelvaro::i18n().t(QStringLiteral("common.save")), QStringLiteral("Enregistrer"));
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "tst_i18n.moc"
