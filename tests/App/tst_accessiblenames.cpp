// Every button of the main screens says what it does to a screen reader: its visible label, or
// for an icon button its tooltip. Walks the real window through setup, the main layout, the
// customers screen with its dialog, the users screen and the marketplace sign-in.

#include "App/Application.h"
#include "i18n/I18n.h"
#include "SetupWalk.h"
#include "shell/MainWindow.h"
#include "store/Router.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using kelvaro::test::shownChild;

namespace {

// What a screen reader reads for each button shown.
QStringList unnamedButtons(QWidget* window, const QString& where) {
    // Collects each visible button whose accessible name is missing or only whitespace, labelled
    // with the screen where it was found.
    QStringList unnamed;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
            // Builds the path from the button up to the window, excluding the window, with class
            // names for unnamed objects, e.g. "layout: sidebar/QToolButton", so a failure points
            // at the widget.
            QStringList path;
            for (QObject* o = button; o != nullptr && o != window; o = o->parent()) {
                path.prepend(o->objectName().isEmpty()
                                 ? QString::fromLatin1(o->metaObject()->className())
                                 : o->objectName());
            }
            unnamed << where + QStringLiteral(": ") + path.join(QLatin1Char('/'));
        }
    }
    return unnamed;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    // Test mode redirects writable locations, and these names give this test its own data folder,
    // so the wipes touch only test data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro-a11y-test"));
    }
    void init() { wipeData(); }
    void cleanupTestCase() { wipeData(); }

    // A left-to-right and a right-to-left language are both checked, since labels and layout
    // change with language.
    void everyButtonHasAName_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }

    void everyButtonHasAName() {
        QFETCH(QString, language);
        Application application;
        application.start();
        i18n().setLanguage(language);
        QWidget* window = application.window();
        QStringList unnamed;

        QVERIFY(
            test::walkThroughSetup(window, test::StarterCatalogue::Load, [&](const QString& step) {
                if (step == QLatin1String("setup")) {
                    unnamed << unnamedButtons(window, step);
                }
            }));
        unnamed << unnamedButtons(window, QStringLiteral("layout"));
        // At 700 pixels wide the layout folds its sidebar behind a header button. Opening it shows
        // buttons the wide layout hides, and closeSidebar appearing confirms it is open.
        window->resize(700, 800); // folded: header, menu, bottom bar
        QTest::mouseClick(shownChild<QAbstractButton>(window, "openSidebar"), Qt::LeftButton);
        shownChild(window, "closeSidebar");
        unnamed << unnamedButtons(window, QStringLiteral("narrow layout, sidebar open"));
        window->resize(1200, 800);

        application.router().navigate(QStringLiteral("/customers"));
        // Typing shows the search's clear button, and the add button opens a dialog with its close
        // button, so both are checked too.
        QTest::keyClicks(shownChild<QLineEdit>(window, "customerSearch"), QStringLiteral("Sa"));
        shownChild(window, "searchClearButton");
        QTest::mouseClick(shownChild<QPushButton>(window, "addCustomerButton"), Qt::LeftButton);
        shownChild(window, "modalClose");
        unnamed << unnamedButtons(window, QStringLiteral("customers"));

        application.router().navigate(QStringLiteral("/admin/users"));
        shownChild(window, "usersPage");
        unnamed << unnamedButtons(window, QStringLiteral("users"));

        application.router().navigate(QStringLiteral("/marketplace-login"));
        shownChild(window, "marketplaceLoginPage");
        unnamed << unnamedButtons(window, QStringLiteral("marketplace sign-in"));

        // A button seen on several screens is reported once.
        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

private:
    // Removes the whole application data folder, so each row starts at first-run setup.
    static void wipeData() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
