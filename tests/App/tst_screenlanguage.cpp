// Every text a screen shows comes from the chosen language's catalogue: a literal written in the
// code reads the same in every language, so in Arabic it shows Latin words and in English it
// shows French ones. Walks the real window through setup and the main screens in each language
// and reports every shown text that reads in another language.

#include "App/Application.h"
#include "i18n/I18n.h"
#include "pages/pos/POSPage.h"
#include "SetupWalk.h"
#include "shell/MainWindow.h"
#include "store/Router.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

using namespace kelvaro;
using kelvaro::test::shownChild;

namespace {

// Latin words an Arabic screen may show: codes, brands and names that are written so in Arabic
// too, and what the test itself typed.
const QStringList LatinWordsInArabic{
    QStringLiteral("TND"),
    QStringLiteral("PDF"),
    QStringLiteral("CSV"),
    QStringLiteral("SKU"),
    QStringLiteral("IMEI"),
    QStringLiteral("API"),
    QStringLiteral("URL"),
    QStringLiteral("ERPNext"),
    QStringLiteral("Kelvaro"),
    QStringLiteral("Marketplace"),
    QStringLiteral("Gsm"),
    QStringLiteral("WhatsApp"),
    QStringLiteral("Samsung"),
    QStringLiteral("Apple"),
    QStringLiteral("Xiaomi"),
    QStringLiteral("iPhone"),
    QStringLiteral("Pro"),
    QStringLiteral("Max"),
    QStringLiteral("English"),
    QStringLiteral("Français"),
    QStringLiteral("Salma"),
    QStringLiteral("atelier"),
    QStringLiteral("http"),
    QStringLiteral("https"),
    QStringLiteral("www"),
    QStringLiteral("com"),
    QStringLiteral("USB"),
    QStringLiteral("Konnect"),
    QStringLiteral("Flouci"),
    QStringLiteral("RIB"),
    QStringLiteral("PTS"),
    QStringLiteral("VAT"),
    QStringLiteral("JSON"),
    QStringLiteral("SQLite"),
    QStringLiteral("Qt"),
    QStringLiteral("Widgets"),
    QStringLiteral("standalone"),
    QStringLiteral("Standalone"),
    QStringLiteral("erpnext"),
    QStringLiteral("png"),
    QStringLiteral("jpg"),
    QStringLiteral("json"),
    QStringLiteral("Windows"),
    QStringLiteral("macOS"),
    QStringLiteral("Linux"),
    QStringLiteral("kelvaro"),
    QStringLiteral("exemple"),
    QStringLiteral("Erpnext"),
    // A seeded loyalty plan's name: data, shown as stored.
    QStringLiteral("Standard"),
};

// The texts a user sees or hears on the shown widgets of `window`, with where they are.
QList<std::pair<QString, QString>> shownTexts(QWidget* window) {
    QList<std::pair<QString, QString>> texts;
    const auto where = [window](QWidget* widget) -> QString {
        QStringList path;
        for (QObject* o = widget; o != nullptr && o != window; o = o->parent()) {
            if (!o->objectName().isEmpty()) {
                path.prepend(o->objectName());
            }
        }
        return path.join(QLatin1Char('/')) + QLatin1Char(' ') +
               QString::fromLatin1(widget->metaObject()->className());
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        const QString at = where(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts.append({at, label->text()});
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts.append({at, button->text()});
            texts.append({at, button->toolTip()});
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            texts.append({at, field->placeholderText()});
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                texts.append({at, tabs->tabText(i)});
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                texts.append({at, combo->itemText(i)});
            }
        }
        texts.append({at + QStringLiteral(" (accessible name)"), widget->accessibleName()});
    }
    return texts;
}

// The Latin words of `text` that an Arabic screen should not show. Template placeholders
// ({{customerName}}) are typed as they are in every language.
QStringList foreignInArabic(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{[A-Za-z]+\\}\\}"));
    static const QRegularExpression word(QStringLiteral("[A-Za-zÀ-ÿ]{3,}"));
    QString rest = text;
    rest.remove(placeholder);
    QStringList found;
    for (auto it = word.globalMatch(rest); it.hasNext();) {
        const QString w = it.next().captured();
        if (!LatinWordsInArabic.contains(w)) {
            found << w;
        }
    }
    return found;
}

// French in an English screen: its accented letters, or one of its common short words. A
// language's own name in a language list is not one.
bool frenchInEnglish(const QString& text) {
    if (text == QStringLiteral("Français")) {
        return false;
    }
    static const QRegularExpression french(
        QStringLiteral("[éèêàçùûôîœÉÈ]|\\b(?:le|la|les|des|du|une|avec|pour|vos|votre|aucun|"
                       "aucune|Ajouter|Rechercher|Annuler|Enregistrer|Payer|Panier|Tout)\\b"));
    return french.match(text).hasMatch();
}

} // namespace

class TestScreenLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro-language-test"));
    }
    void init() { wipeData(); }
    void cleanupTestCase() { wipeData(); }

    void screensReadInTheirLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
    }

    void screensReadInTheirLanguage() {
        QFETCH(QString, language);
        Application application;
        application.start();
        i18n().setLanguage(language);
        QWidget* window = application.window();
        window->resize(1280, 800);
        QStringList faults;
        const auto check = [&](const QString& screen) {
            QTest::qWait(50);
            for (const auto& [at, text] : shownTexts(window)) {
                const bool foreign = language == QLatin1String("ar")
                                         ? !foreignInArabic(text).isEmpty()
                                         : frenchInEnglish(text);
                if (foreign) {
                    faults << screen + QStringLiteral(": ") + at + QStringLiteral(": \"") + text +
                                  QLatin1Char('"');
                }
            }
        };

        // The starter catalogue's names are the shop's data, not texts of the program.
        QVERIFY(test::walkThroughSetup(window, test::StarterCatalogue::Skip, check));

        const QStringList routes{
            QStringLiteral("/"),
            QStringLiteral("/repairs"),
            QStringLiteral("/repairs/new"),
            QStringLiteral("/pos"),
            QStringLiteral("/customers"),
            QStringLiteral("/devices"),
            QStringLiteral("/sales"),
            QStringLiteral("/insights"),
            QStringLiteral("/wallet"),
            QStringLiteral("/admin/users"),
            QStringLiteral("/admin/catalog"),
            QStringLiteral("/settings?tab=profile"),
            QStringLiteral("/settings?tab=loyalty"),
            QStringLiteral("/settings?tab=backup"),
            QStringLiteral("/settings?tab=erpnext"),
            QStringLiteral("/settings?tab=about"),
        };
        for (const QString& route : routes) {
            application.router().navigate(route);
            check(route);
        }

        faults.removeDuplicates();
        for (const QString& fault : std::as_const(faults)) {
            qWarning("%s", qPrintable(fault)); // the failure message would be cut short
        }
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) +
                                              QStringLiteral(" texts in another language")));
    }

    // A language switch rebuilds the screen on display at the same address: texts a screen sets
    // once when it is built read in the new language too.
    void screenOnDisplayFollowsALanguageSwitch() {
        Application application;
        application.start();
        i18n().setLanguage(QStringLiteral("en"));
        QWidget* window = application.window();
        window->resize(1280, 800);
        QVERIFY(test::walkThroughSetup(window, test::StarterCatalogue::Skip));

        // A screen, and a text it sets once (a chip, a card's title).
        const QList<std::pair<QString, QString>> screens{
            {QStringLiteral("/pos"), QStringLiteral("counter.services")},
            {QStringLiteral("/settings?tab=loyalty"), QStringLiteral("loyaltySettings.plans")},
            {QStringLiteral("/settings?tab=backup"), QStringLiteral("backupTab.exportTitle")},
        };
        const auto shows = [window](const QString& text) {
            for (const auto& [at, shown] : shownTexts(window)) {
                if (shown == text) {
                    return true;
                }
            }
            return false;
        };
        for (const auto& [route, key] : screens) {
            i18n().setLanguage(QStringLiteral("en"));
            application.router().navigate(route);
            const QString english = i18n().t(key);
            QTRY_VERIFY2(shows(english), qPrintable(route));
            // A sale in progress at the counter outlives the switch.
            if (auto* counter = shownCounter(window)) {
                counter->addEntry(
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("svc-1")},
                                {QStringLiteral("name"), QStringLiteral("Diagnostic")},
                                {QStringLiteral("price"), 25},
                                {QStringLiteral("type"), QStringLiteral("service")}});
                QCOMPARE(counter->cart().lines.size(), 1);
            }
            i18n().setLanguage(QStringLiteral("ar"));
            const QString arabic = i18n().t(key);
            QVERIFY(arabic != english);
            QTRY_VERIFY2(shows(arabic), qPrintable(route));
            QVERIFY2(!shows(english), qPrintable(route));
            QCOMPARE(application.router().address(), route); // the user stays where they were
            if (route == QLatin1String("/pos")) {
                QTRY_VERIFY(shownCounter(window) != nullptr);
                QCOMPARE(shownCounter(window)->cart().lines.size(), 1);
            }
        }
    }

private:
    // The counter on screen (the one a language switch replaced may not be deleted yet).
    static pages::POSPage* shownCounter(QWidget* window) {
        for (auto* counter : window->findChildren<pages::POSPage*>()) {
            if (counter->isVisible()) {
                return counter;
            }
        }
        return nullptr;
    }

    static void wipeData() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
};

QTEST_MAIN(TestScreenLanguage)
#include "tst_screenlanguage.moc"
