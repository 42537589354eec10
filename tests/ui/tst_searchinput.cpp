#include "components/ui/SearchInput.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using kelvaro::ui::SearchInput;

class TestSearchInput : public QObject {
    Q_OBJECT
private slots:
    void typingPassesEveryValueAndClearingPassesEmptyOnce() {
        SearchInput input;
        input.show();
        QSignalSpy values(&input, &SearchInput::valueChanged);
        auto* clear = input.findChild<QToolButton*>(QStringLiteral("searchClearButton"));
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());

        QTest::keyClicks(&input, QStringLiteral("ab"));
        QCOMPARE(values.count(), 2);
        QCOMPARE(values.at(1).at(0).toString(), QStringLiteral("ab"));
        QTRY_VERIFY(clear->isVisible());

        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(values.count(), 3);
        QCOMPARE(values.at(2).at(0).toString(), QString());
        QCOMPARE(input.value(), QString());
        QTRY_VERIFY(!clear->isVisible());
    }

    void placeholderIsTheAccessibleName() {
        SearchInput input;
        QCOMPARE(input.placeholderText(), QStringLiteral("Search..."));
        input.setPlaceholder(QStringLiteral("Search repairs..."));
        QCOMPARE(input.accessibleName(), QStringLiteral("Search repairs..."));
        QSignalSpy values(&input, &SearchInput::valueChanged);
        input.setValue(QStringLiteral("x")); // from code: nothing passed
        QCOMPARE(values.count(), 0);
    }
};

QTEST_MAIN(TestSearchInput)
#include "tst_searchinput.moc"
