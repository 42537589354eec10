/*
 * Tests NoticeArea together with the kelvaro::notify functions, and the dialogs helpers driven by
 * ScriptedDialogs. Notices posted through notify show up in the window's area in posting order, as
 * plain-text labels, 16 px in from the top right corner. They disappear after
 * NoticeArea::DurationMs and let clicks through to the widgets beneath. The dialog test queues
 * answers on a ScriptedDialogs, then checks that confirm and the file choosers deliver them later,
 * in order, and that a question with no scripted answer gets an empty path.
 */
#include "components/ui/Dialogs.h"
#include "components/ui/NoticeArea.h"
#include "components/ui/ScriptedDialogs.h"
#include "store/Notices.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using kelvaro::ui::NoticeArea;

class TestNotices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void noticesStackTopRightAndCloseThemselves() {
        QWidget window;
        window.resize(1200, 800);
        NoticeArea area(&window);
        window.show();

        QElapsedTimer shown;
        shown.start();
        // The area is never handed to notify; it picks up notices posted through these functions
        // on its own.
        kelvaro::notify::success(QStringLiteral("Customer created"));
        kelvaro::notify::error(QStringLiteral("<b>Error</b> saving"));
        QCOMPARE(area.texts(), QStringList({QStringLiteral("Customer created"),
                                            QStringLiteral("<b>Error</b> saving")}));
        const auto labels = area.findChildren<QLabel*>(QStringLiteral("noticeText"));
        QCOMPARE(labels.size(), 2);
        // The second notice's markup must appear literally, not be rendered as bold.
        QCOMPARE(labels.at(1)->textFormat(), Qt::PlainText);
        QVERIFY(area.isVisible());
        // QRect::right is x + width − 1, so 1200 − 16 − 1 = 1183 puts the area's right edge 16 px
        // inside the window's.
        QCOMPARE(area.geometry().right(), window.width() - 16 - 1);
        QCOMPARE(area.y(), 16);

        // The wait allows the full duration plus two seconds of slack; the next check makes sure
        // the notices did not leave early.
        QTRY_VERIFY_WITH_TIMEOUT(area.texts().isEmpty(), NoticeArea::DurationMs + 2000);
        QVERIFY(shown.elapsed() >= NoticeArea::DurationMs);
        // Once it holds no notices, the area hides itself.
        QTRY_VERIFY(!area.isVisible());
    }

    // A notice lies over the top right of the window, where screens put their main action: a
    // click there reaches the action underneath, and the notice stays for its time.
    void clicksPassThroughNotices() {
        QWidget window;
        window.resize(1200, 800);
        auto* action = new QPushButton(QStringLiteral("Add Customer"), &window);
        // The button spans x 1080–1179 and y 24–55, right under where the notices stack.
        action->setGeometry(1080, 24, 100, 32);
        NoticeArea area(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        kelvaro::notify::success(QStringLiteral("Client créé avec succès"));
        QTRY_VERIFY(area.isVisible());
        QVERIFY(area.geometry().contains(action->geometry().center()));

        QSignalSpy clicked(action, &QPushButton::clicked);
        // Sending the click through the window handle lets Qt's hit testing decide whether the
        // notice or the button receives it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, action->geometry().center());
        QCOMPARE(clicked.count(), 1);
        // The click must not dismiss the notice either.
        QCOMPARE(area.texts(), QStringList{QStringLiteral("Client créé avec succès")});
    }

    void dialogsTakeScriptedAnswers() {
        // The test relies on the dialogs taking their answers from this script while it exists,
        // one queued answer per question, in order.
        kelvaro::ui::ScriptedDialogs script;
        script.answerConfirm(true);
        script.answerFile(QStringLiteral("/tmp/backup.db"));
        QObject context;
        std::optional<bool> confirmed;
        QString file;
        QString saved = QStringLiteral("untouched");
        kelvaro::ui::dialogs::confirm(nullptr, QStringLiteral("Delete this product?"), &context,
                                      [&](bool yes) { confirmed = yes; });
        kelvaro::ui::dialogs::chooseFile(nullptr, QStringLiteral("Import"), QString(), &context,
                                         [&](const QString& path) { file = path; });
        kelvaro::ui::dialogs::chooseSaveFile(nullptr, QStringLiteral("Export"),
                                             QStringLiteral("a.db"), QString(), &context,
                                             [&](const QString& path) { saved = path; });
        // The callbacks must not run inside the calls that posted the questions.
        QVERIFY(!confirmed.has_value()); // answers come later, like a person's
        QTRY_VERIFY(confirmed.has_value());
        QCOMPARE(*confirmed, true);
        QTRY_COMPARE(file, QStringLiteral("/tmp/backup.db"));
        // No answer is left for the third question, so its callback gets an empty path, as a
        // cancel would, replacing "untouched".
        QTRY_VERIFY(saved.isEmpty()); // nothing scripted left: cancelled
        // asked records the text or title of each question in the order it was posed.
        QCOMPARE(script.asked(), QStringList({QStringLiteral("Delete this product?"),
                                              QStringLiteral("Import"), QStringLiteral("Export")}));
    }
};

QTEST_MAIN(TestNotices)
#include "tst_notices.moc"
