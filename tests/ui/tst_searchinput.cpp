/*
 * Tests SearchInput. valueChanged fires for each typed change and once with an empty value when
 * the clear button is used, and the clear button shows only while there is text. The side buttons
 * and the default placeholder are named in the current language and follow language changes, while
 * a placeholder set by a screen survives them. The placeholder doubles as the accessible name, and
 * setValue from code emits nothing.
 */
#include "components/ui/SearchInput.h"
#include "i18n/I18n.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using kelvaro::I18n;
using kelvaro::ui::SearchInput;

class TestSearchInput : public QObject {
    Q_OBJECT
private slots:
    void typingPassesEveryValueAndClearingPassesEmptyOnce() {
        SearchInput input;
        input.show();
        QSignalSpy values(&input, &SearchInput::valueChanged);
        // The clear button is found by its object name and starts hidden while the field is empty.
        auto* clear = input.findChild<QToolButton*>(QStringLiteral("searchClearButton"));
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());

        // Two keystrokes give two emissions, the last carrying "ab".
        QTest::keyClicks(&input, QStringLiteral("ab"));
        QCOMPARE(values.count(), 2);
        QCOMPARE(values.at(1).at(0).toString(), QStringLiteral("ab"));
        // The button's visibility may update after the event loop runs, hence the retry.
        QTRY_VERIFY(clear->isVisible());

        QTest::mouseClick(clear, Qt::LeftButton);
        // Clearing adds exactly one emission, with an empty value.
        QCOMPARE(values.count(), 3);
        QCOMPARE(values.at(2).at(0).toString(), QString());
        QCOMPARE(input.value(), QString());
        QTRY_VERIFY(!clear->isVisible());
    }

    // The clear button and the magnifier say what they are, in the current language; so does
    // the default placeholder, until a screen sets its own.
    void sideButtonsAndDefaultPlaceholderAreNamed() {
        // A live I18n lets setLanguage retranslate the widget's texts.
        I18n i18n(nullptr);
        SearchInput input;
        auto* clear = input.findChild<QToolButton*>(QStringLiteral("searchClearButton"));
        auto* symbol = input.findChild<QToolButton*>(QStringLiteral("searchSymbol"));
        QCOMPARE(clear->accessibleName(), QStringLiteral("Clear search"));
        QCOMPARE(clear->toolTip(), QStringLiteral("Clear search"));
        QCOMPARE(symbol->accessibleName(), QStringLiteral("Search"));
        QCOMPARE(input.placeholderText(), QStringLiteral("Search..."));

        i18n.setLanguage(QStringLiteral("ar"));
        QTRY_COMPARE(clear->accessibleName(), QStringLiteral("مسح البحث"));
        QCOMPARE(symbol->accessibleName(), QStringLiteral("بحث"));
        // The accessible name follows the translated default placeholder.
        QCOMPARE(input.accessibleName(), QStringLiteral("بحث..."));

        // Once a screen sets its own placeholder, later language changes retranslate the buttons
        // but leave the placeholder alone.
        input.setPlaceholder(QStringLiteral("ابحث عن حريف..."));
        i18n.setLanguage(QStringLiteral("fr"));
        QTRY_COMPARE(clear->accessibleName(), QStringLiteral("Effacer la recherche"));
        QCOMPARE(input.placeholderText(), QStringLiteral("ابحث عن حريف...")); // the screen's
    }

    void placeholderIsTheAccessibleName() {
        SearchInput input;
        QCOMPARE(input.placeholderText(), QStringLiteral("Search..."));
        input.setPlaceholder(QStringLiteral("Search repairs..."));
        QCOMPARE(input.accessibleName(), QStringLiteral("Search repairs..."));
        QSignalSpy values(&input, &SearchInput::valueChanged);
        // A value set from code must not emit valueChanged.
        input.setValue(QStringLiteral("x")); // from code: nothing passed
        QCOMPARE(values.count(), 0);
    }
};

QTEST_MAIN(TestSearchInput)
#include "tst_searchinput.moc"
