#include "components/ui/Pagination.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using kelvaro::ui::Pagination;

class TestPagination : public QObject {
    Q_OBJECT
private:
    // The page and "..." buttons, in order (the arrows are named pagePrevious and pageNext).
    static QList<QToolButton*> pageButtons(const Pagination& pagination) {
        QList<QToolButton*> buttons;
        for (QToolButton* button : pagination.findChildren<QToolButton*>()) {
            if (button->objectName() == "pageButton" || button->objectName() == "pageEllipsis") {
                buttons << button;
            }
        }
        return buttons;
    }

    static QStringList shownButtons(const Pagination& pagination) {
        QStringList texts;
        for (QToolButton* button : pageButtons(pagination)) {
            if (button->isVisibleTo(&pagination)) {
                texts << button->text();
            }
        }
        return texts;
    }

private slots:
    void buttons_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("expected");

        QTest::newRow("7 pages, page 2") << 2 << 7 << "1 2 3 4 ... 7";
        QTest::newRow("7 pages, page 4") << 4 << 7 << "1 ... 3 4 5 ... 7";
        QTest::newRow("7 pages, page 6") << 6 << 7 << "1 ... 4 5 6 7";
        QTest::newRow("7 pages, page 3 (last of the start)") << 3 << 7 << "1 2 3 4 ... 7";
        QTest::newRow("7 pages, page 5 (first of the end)") << 5 << 7 << "1 ... 4 5 6 7";
        QTest::newRow("5 pages: all") << 3 << 5 << "1 2 3 4 5";
        QTest::newRow("20 pages, page 10") << 10 << 20 << "1 ... 9 10 11 ... 20";
    }

    void buttons() {
        QFETCH(int, current);
        QFETCH(int, pages);
        QFETCH(QString, expected);
        Pagination pagination;
        pagination.setPages(current, pages);
        QCOMPARE(shownButtons(pagination).join(QLatin1Char(' ')), expected);
        for (QToolButton* button : pageButtons(pagination)) {
            if (button->isVisibleTo(&pagination)) {
                QCOMPARE(button->isChecked(), button->text() == QString::number(current));
            }
        }
        QCOMPARE(pagination.findChild<QToolButton*>("pagePrevious")->isEnabled(), current > 1);
        QCOMPARE(pagination.findChild<QToolButton*>("pageNext")->isEnabled(), current < pages);
    }

    void summaryLine() {
        Pagination pagination;
        pagination.setPages(3, 3, 23, 10);
        auto* summary = pagination.findChild<QLabel*>("paginationSummary");
        QVERIFY(summary->isVisibleTo(&pagination));
        QCOMPARE(summary->text(), QStringLiteral("Showing 21 to 23 of 23 results"));
        QCOMPARE(summary->textFormat(), Qt::PlainText);

        pagination.setPages(2, 3); // total unknown: no line
        QVERIFY(!summary->isVisibleTo(&pagination));
    }

    void onePageShowsNothing() {
        QWidget window;
        auto* pagination = new Pagination(&window);
        pagination->setPages(1, 1, 8, 10);
        window.show();
        QVERIFY(!pagination->isVisible());
        pagination->setPages(1, 2, 18, 10);
        QVERIFY(pagination->isVisible());
        pagination->setPages(1, 0);
        QVERIFY(!pagination->isVisible());
    }

    void buttonsAskForTheirPage() {
        QWidget window;
        auto* pagination = new Pagination(&window);
        pagination->setPages(4, 7);
        window.show();
        QSignalSpy asked(pagination, &Pagination::pageChanged);
        QTest::mouseClick(pagination->findChild<QToolButton*>("pagePrevious"), Qt::LeftButton);
        QTest::mouseClick(pagination->findChild<QToolButton*>("pageNext"), Qt::LeftButton);
        for (QToolButton* button : pageButtons(*pagination)) {
            if (button->isVisible()) {
                QTest::mouseClick(button,
                                  Qt::LeftButton); // "...", and the current page, do nothing
            }
        }
        QList<int> pages;
        for (const auto& call : asked) {
            pages << call.at(0).toInt();
        }
        QCOMPARE(pages, QList<int>({3, 5, 1, 3, 5, 7}));
    }
};

QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
