/*
 * Tests the Modal overlay: opening it spreads a backdrop over the whole top-level window and moves
 * focus into its content. Only a backdrop click or the close button closes it; Escape and clicks
 * on the panel do not. The panel width follows the chosen Size, the height is capped so tall
 * content scrolls, and Tab keeps focus inside. Every test builds a 1200x800 window, shows it and
 * then opens the modal, with QSignalSpy or focus checks confirming the outcome.
 */
#include "components/ui/Modal.h"
#include "i18n/I18n.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using kelvaro::ui::Modal;

class TestModal : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test-only locations, so anything the widgets store does
    // not land among the user's real files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void backdropClickClosesEscapeDoesNot() {
        QWidget window;
        window.resize(1200, 800);
        auto* page = new QPushButton(QStringLiteral("Behind"), &window);
        Modal modal(page);
        auto* field = new QLineEdit;
        modal.setTitle(QStringLiteral("New User"));
        modal.setContent(field);
        window.show();
        modal.open();
        QVERIFY(modal.isOpen());
        // The backdrop must match the window's own rect, starting at its top-left corner, not just
        // the area of the page that owns the modal.
        QCOMPARE(modal.geometry(), window.rect());
        // Focus may only reach the field after the event loop runs, so the check is retried.
        QTRY_VERIFY(field->hasFocus());

        // The spy starts after opening, so it counts only the close requests that follow.
        QSignalSpy requested(&modal, &Modal::closeRequested);
        // Escape goes both to the focused field and to the modal itself, and neither one may close
        // it.
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClick(&modal, Qt::Key_Escape);
        QVERIFY(modal.isOpen());

        // A click on the panel itself is not a click on the backdrop.
        QTest::mouseClick(modal.panel(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(modal.isOpen());
        QCOMPARE(requested.count(), 0);

        // In a 1200x800 window, (10,10) is expected to lie outside the panel, on the dimmed
        // backdrop.
        QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!modal.isOpen());
        // A single backdrop click yields exactly one closeRequested.
        QCOMPARE(requested.count(), 1);
    }

    // Screens make their modals before they are placed in the window. Opened later, the modal
    // still dims the whole window: a click beside the screen (on the sidebar) lands on the
    // backdrop, not on what it covers.
    void coversTheWholeWindowWhenItsOwnerWasBuiltApart() {
        QWidget window;
        window.resize(1200, 800);
        auto* sidebar = new QPushButton(QStringLiteral("Customers"), &window);
        sidebar->setGeometry(0, 0, 256, 800);
        auto* screen = new QWidget; // built apart, as the route view's screens are
        // QPointer turns null when the modal is deleted, which lets the end of the test see it go
        // with its screen.
        QPointer<Modal> modal = new Modal(screen);
        // The screen gets its window only after the modal exists, which is the case under test.
        screen->setParent(&window);
        screen->setGeometry(256, 0, 944, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        modal->open();
        // Once open, the modal hangs from the top-level window rather than from the screen that
        // made it.
        QCOMPARE(modal->parentWidget(), &window);
        QCOMPARE(modal->geometry(), window.rect());
        QSignalSpy sidebarClicked(sidebar, &QPushButton::clicked);
        // The click goes in through the window handle, so Qt's own hit testing picks the target;
        // (100,400) lies in the sidebar's 256-pixel strip.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 400));
        QCOMPARE(sidebarClicked.count(), 0);
        QVERIFY(!modal->isOpen()); // it was the backdrop

        // The modal is now a child of the window, yet it must still be deleted with its screen;
        // deletion may be deferred, hence the retry.
        delete screen; // the modal goes with its screen
        QTRY_VERIFY(modal.isNull());
    }

    void closeButtonClosesUnlessDisabled() {
        QWidget window;
        window.resize(1200, 800);
        Modal modal(&window);
        window.show();
        modal.open();
        // The close button is looked up by its object name.
        auto* close = modal.findChild<QToolButton*>(QStringLiteral("modalClose"));
        QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
        // While close is disabled, neither the close button nor a backdrop click may close it.
        modal.setCloseEnabled(false); // e.g. while saving
        QTest::mouseClick(close, Qt::LeftButton);
        QTest::mouseClick(&modal, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(modal.isOpen());
        modal.setCloseEnabled(true);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!modal.isOpen());
    }

    // Each row pairs a Size with the panel width it should get, in pixels.
    void widthsAndHeight_data() {
        QTest::addColumn<Modal::Size>("size");
        QTest::addColumn<int>("width");
        QTest::newRow("sm") << Modal::Size::Sm << 384;
        QTest::newRow("md") << Modal::Size::Md << 448;
        QTest::newRow("lg") << Modal::Size::Lg << 512;
        QTest::newRow("xl") << Modal::Size::Xl << 576;
        QTest::newRow("2xl") << Modal::Size::Xl2 << 672;
        QTest::newRow("3xl") << Modal::Size::Xl3 << 768;
        QTest::newRow("4xl") << Modal::Size::Xl4 << 896;
    }

    void widthsAndHeight() {
        QFETCH(Modal::Size, size);
        QFETCH(int, width);
        QWidget window;
        window.resize(1200, 800);
        Modal modal(&window, size);
        auto* tall = new QWidget;
        // A 2000-pixel minimum height is taller than any capped panel, forcing the content to
        // overflow.
        tall->setMinimumHeight(2000);
        modal.setContent(tall);
        window.show();
        modal.open();
        QCOMPARE(modal.panel()->width(), width);
        // 800 × 0.9 = 720.
        QCOMPARE(modal.panel()->height(), 720); // 90 % of the window; the content scrolls
        // A scroll range above zero shows the extra height went into the scroll area instead of
        // growing the panel.
        QVERIFY(modal.findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0);

        // With the window 400 wide, every row is capped at 400 − 32 = 368, below even the smallest
        // width of 384; the height becomes 300 × 0.9 = 270. The resize reaches the modal through
        // events, hence the retry.
        window.resize(400, 300); // never wider than the window
        QTRY_COMPARE(modal.panel()->width(), 400 - 32);
        QCOMPARE(modal.panel()->height(), 270);
    }

    void keyboardStaysInside() {
        QWidget window;
        window.resize(1200, 800);
        auto* layout = new QVBoxLayout(&window);
        auto* behind = new QLineEdit(&window);
        layout->addWidget(behind);
        Modal modal(&window);
        auto* field = new QLineEdit;
        modal.setContent(field);
        window.show();
        // Keyboard focus only works reliably once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        modal.open();
        QTRY_VERIFY(field->hasFocus());
        // Four Tabs from whatever holds focus must cycle inside the modal and never reach the line
        // edit behind it.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!behind->hasFocus());
        }
    }
};

QTEST_MAIN(TestModal)
#include "tst_modal.moc"
