#pragma once

// Walks the real window through the first run, as a new shop does: the welcome screen, the
// administrator's form, the done screen and into the main layout. Shared by the tests that
// check every screen of the window.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

namespace kelvaro::test {

// The named child of `window` once it is shown (a screen appears on the event loop's next
// pass); null, with a warning, when it never is.
template <typename T = QWidget>
T* shownChild(QWidget* window, const char* name) {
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

enum class StarterCatalogue { Load, Skip };

// From the welcome screen to the main layout. `atStep` is called on the welcome screen
// ("setup") and on the administrator's form ("setup form"), for checks of what they show.
// Returns whether the main layout's sidebar was reached.
inline bool walkThroughSetup(QWidget* window, StarterCatalogue starter,
                             const std::function<void(const QString& step)>& atStep = {}) {
    auto* start = shownChild<QPushButton>(window, "startSetupButton");
    if (start == nullptr) {
        return false;
    }
    if (atStep) {
        atStep(QStringLiteral("setup"));
    }
    QTest::mouseClick(start, Qt::LeftButton);
    auto* fullName = shownChild<QLineEdit>(window, "fullNameInput");
    if (fullName == nullptr) {
        return false;
    }
    if (atStep) {
        atStep(QStringLiteral("setup form"));
    }
    QTest::keyClicks(fullName, QStringLiteral("Salma"));
    QTest::keyClicks(shownChild<QLineEdit>(window, "emailInput"), QStringLiteral("s@atelier.tn"));
    QTest::keyClicks(shownChild<QLineEdit>(window, "passwordInput"), QStringLiteral("secret1"));
    QTest::keyClicks(shownChild<QLineEdit>(window, "confirmPasswordInput"),
                     QStringLiteral("secret1"));
    QTest::mouseClick(shownChild<QPushButton>(window, "createButton"), Qt::LeftButton);
    auto* goToApp = shownChild<QPushButton>(window, "goToAppButton");
    if (goToApp == nullptr) {
        return false;
    }
    if (starter == StarterCatalogue::Skip) {
        shownChild<QCheckBox>(window, "starterCatalogueCheck")->setChecked(false);
    }
    QTest::mouseClick(goToApp, Qt::LeftButton);
    return shownChild(window, "sidebar") != nullptr;
}

} // namespace kelvaro::test
