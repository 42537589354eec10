// Every button of the main screens says what it does to a screen reader: its visible label, or
// for an icon button its tooltip. Walks the real window through setup, the main layout, the
// customers screen with its dialog, the users screen and the marketplace sign-in.

#include "App/Application.h"
#include "i18n/I18n.h"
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

namespace {

// What a screen reader reads for each button shown.
QStringList unnamedButtons(QWidget* window, const QString& where) {
    QStringList unnamed;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        if (accessible == nullptr || accessible->text(QAccessible::Name).trimmed().isEmpty()) {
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

// The named child once it is shown (a screen appears on the event loop's next pass).
template <typename T = QWidget>
T* child(QWidget* window, const char* name) {
    T* found = nullptr;
    [&] {
        QTRY_VERIFY((found = window->findChild<T*>(QLatin1String(name))) != nullptr &&
                    found->isVisible());
    }();
    if (found == nullptr || !found->isVisible()) {
        qWarning("%s not shown", name);
    }
    return found;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("ostrevo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("kelvaro-a11y-test"));
    }
    void init() { wipeData(); }
    void cleanupTestCase() { wipeData(); }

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

        auto* start = child<QPushButton>(window, "startSetupButton");
        QTRY_VERIFY(start->isVisible());
        unnamed << unnamedButtons(window, QStringLiteral("setup"));
        QTest::mouseClick(start, Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(window, "fullNameInput"), QStringLiteral("Salma"));
        QTest::keyClicks(child<QLineEdit>(window, "emailInput"), QStringLiteral("s@atelier.tn"));
        QTest::keyClicks(child<QLineEdit>(window, "passwordInput"), QStringLiteral("secret1"));
        QTest::keyClicks(child<QLineEdit>(window, "confirmPasswordInput"),
                         QStringLiteral("secret1"));
        QTest::mouseClick(child<QPushButton>(window, "createButton"), Qt::LeftButton);
        auto* goToApp = child<QPushButton>(window, "goToAppButton");
        QTRY_VERIFY(goToApp->isVisible());
        QTest::mouseClick(goToApp, Qt::LeftButton);
        child(window, "sidebar");
        unnamed << unnamedButtons(window, QStringLiteral("layout"));
        window->resize(700, 800); // folded: header, menu, bottom bar
        QTest::mouseClick(child<QAbstractButton>(window, "openSidebar"), Qt::LeftButton);
        child(window, "closeSidebar");
        unnamed << unnamedButtons(window, QStringLiteral("narrow layout, sidebar open"));
        window->resize(1200, 800);

        application.router().navigate(QStringLiteral("/customers"));
        QTest::keyClicks(child<QLineEdit>(window, "customerSearch"), QStringLiteral("Sa"));
        child(window, "searchClearButton");
        QTest::mouseClick(child<QPushButton>(window, "addCustomerButton"), Qt::LeftButton);
        child(window, "modalClose");
        unnamed << unnamedButtons(window, QStringLiteral("customers"));

        application.router().navigate(QStringLiteral("/admin/users"));
        child(window, "usersPage");
        unnamed << unnamedButtons(window, QStringLiteral("users"));

        application.router().navigate(QStringLiteral("/marketplace-login"));
        child(window, "marketplaceLoginPage");
        unnamed << unnamedButtons(window, QStringLiteral("marketplace sign-in"));

        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

private:
    static void wipeData() {
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
