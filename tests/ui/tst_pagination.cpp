/*
 * Tests the Pagination widget. It checks which page buttons and ellipses setPages shows for a
 * given current page and page count, the checked and enabled states, and the translated "Showing x
 * to y of z" summary. It also checks arrow icons and order under each layout direction, hiding
 * with fewer than two pages, and the page numbers that pageChanged reports on clicks. The helpers
 * find buttons by object name and read an arrow's direction from its rendered pixels.
 */
#include "components/ui/Pagination.h"
#include "i18n/I18n.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using kelvaro::I18n;
using kelvaro::ui::Pagination;

class TestPagination : public QObject {
    Q_OBJECT
private:
    // Whether a chevron points right: its tip, the far point of the middle row, lies right of
    // the centre of all its drawn pixels.
    static bool pointsRight(const QIcon& icon) {
        // The icon is rendered at 24x24 so its pixels can be inspected.
        const QImage image = icon.pixmap(QSize(24, 24)).toImage();
        // These sums give the mean x of every pixel with alpha above 128.
        double sumX = 0;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 128) {
                    sumX += x;
                    ++count;
                }
            }
        }
        // This loop leaves tipX at the rightmost opaque pixel of the middle row: the tip for a
        // right-pointing chevron, and near the left-hand tip for a left-pointing one.
        int tipX = -1;
        const int middle = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, middle)) > 128) {
                tipX = x;
            }
        }
        // An icon with no opaque pixels counts as not pointing right.
        return count > 0 && tipX > sumX / count;
    }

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
            // isVisibleTo is judged relative to the pagination, so it works even though the
            // buttons test never shows the widget.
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

        // With up to five pages, the rows expect every page to show. Otherwise page 1 and the last
        // page show, plus pages 1–4 when the current page is among the first three, or the last
        // four when it is among the last three. In all other cases the current page shows with one
        // neighbour on each side, and "..." fills each gap.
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
                // Only the current page's button is checked; "..." never equals a page number.
                QCOMPARE(button->isChecked(), button->text() == QString::number(current));
            }
        }
        // Previous is enabled only after page 1, and next only before the last page.
        QCOMPARE(pagination.findChild<QToolButton*>("pagePrevious")->isEnabled(), current > 1);
        QCOMPARE(pagination.findChild<QToolButton*>("pageNext")->isEnabled(), current < pages);
    }

    void summaryLine_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en") << "en"
                            << "Showing 21 to 23 of 23 results";
        QTest::newRow("fr") << "fr"
                            << "Affichage de 21 à 23 sur 23 résultats";
        QTest::newRow("ar") << "ar-TN"
                            << "عرض 21 إلى 23 من أصل 23 نتيجة";
    }

    // The line follows the language, also when it changes while shown.
    void summaryLine() {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // A live I18n lets setLanguage retranslate the widget; before that call, the text is in
        // English.
        I18n i18n(nullptr);
        Pagination pagination;
        // Page 3 with 23 results at 10 per page gives 21 = (3 − 1) × 10 + 1 through 23 = min(3 ×
        // 10, 23).
        pagination.setPages(3, 3, 23, 10);
        auto* summary = pagination.findChild<QLabel*>("paginationSummary");
        QVERIFY(summary->isVisibleTo(&pagination));
        QCOMPARE(summary->text(), QStringLiteral("Showing 21 to 23 of 23 results"));
        // Plain text keeps a translated string from being parsed as markup.
        QCOMPARE(summary->textFormat(), Qt::PlainText);
        i18n.setLanguage(language);
        // The retranslation may arrive through the event loop, hence the retry.
        QTRY_COMPARE(summary->text(), expected);

        // The two-argument form gives no total, and without a total the summary line hides.
        pagination.setPages(2, 3); // total unknown: no line
        QVERIFY(!summary->isVisibleTo(&pagination));
    }

    // Previous points towards the start of the line and next towards its end, whether the
    // pagination was made inside a right-to-left screen, made apart and then placed in one (as
    // screens are built before the route view shows them), or the direction changes live.
    void arrowsPointTheReadingWay() {
        // check confirms the inherited direction and the mirrored icons, and that previous sits to
        // the right of next only in right-to-left; layout catches up after a direction change, so
        // the position is retried.
        const auto check = [](Pagination* pagination, Qt::LayoutDirection direction) {
            auto* previous = pagination->findChild<QToolButton*>("pagePrevious");
            auto* next = pagination->findChild<QToolButton*>("pageNext");
            const bool rtl = direction == Qt::RightToLeft;
            QCOMPARE(pagination->layoutDirection(), direction);
            QCOMPARE(pointsRight(previous->icon()), rtl);
            QCOMPARE(pointsRight(next->icon()), !rtl);
            QTRY_COMPARE(previous->geometry().center().x() > next->geometry().center().x(), rtl);
        };

        QWidget rightToLeft;
        rightToLeft.setLayoutDirection(Qt::RightToLeft);
        auto* madeInside = new Pagination(&rightToLeft);
        madeInside->setPages(1, 3, 25, 10);
        rightToLeft.show();
        check(madeInside, Qt::RightToLeft);

        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(&window);
        auto* screen = new QWidget; // built apart, left to right
        auto* placedLater = new Pagination(screen);
        (new QVBoxLayout(screen))->addWidget(placedLater);
        placedLater->setPages(2, 3, 25, 10);
        // Until it is placed, the pagination takes left-to-right from its own unplaced screen.
        QCOMPARE(placedLater->layoutDirection(), Qt::LeftToRight);
        column->addWidget(screen);
        window.show();
        // Once placed in the right-to-left window, it must inherit the direction and redraw its
        // arrows.
        check(placedLater, Qt::RightToLeft);

        // Switching the window's direction both ways while shown must flip the arrows each time.
        window.setLayoutDirection(Qt::LeftToRight);
        check(placedLater, Qt::LeftToRight);
        window.setLayoutDirection(Qt::RightToLeft);
        check(placedLater, Qt::RightToLeft);
    }

    void onePageShowsNothing() {
        QWidget window;
        auto* pagination = new Pagination(&window);
        // With a single page the pagination stays hidden, even though a total is given.
        pagination->setPages(1, 1, 8, 10);
        window.show();
        QVERIFY(!pagination->isVisible());
        pagination->setPages(1, 2, 18, 10);
        QVERIFY(pagination->isVisible());
        // Zero pages hides it again.
        pagination->setPages(1, 0);
        QVERIFY(!pagination->isVisible());
    }

    void buttonsAskForTheirPage() {
        QWidget window;
        auto* pagination = new Pagination(&window);
        // Page 4 of 7 shows "1 ... 3 4 5 ... 7".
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
        // Previous asks for 3 and next for 5, then the page buttons 1, 3, 5 and 7. The list shows
        // that clicks only ask: the view stays on page 4, because the test never calls setPages in
        // response.
        QCOMPARE(pages, QList<int>({3, 5, 1, 3, 5, 7}));
    }
};

QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
