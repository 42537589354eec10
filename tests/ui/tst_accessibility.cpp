// A push button that stays pressed (New Customer, a device type, Pass/Fail) reads to a screen
// reader as a button with a pressed state, not as a check box, and can be toggled from it. The
// rows of a list kept while hidden are not read as shown.

#include "components/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { kelvaro::ui::installAccessibility(); }

    void toggleButtonIsAPressedButton() {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("&New Customer"), &window);
        window.show();
        // Made checkable after its interface exists, as a screen may do.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible != nullptr);
        button->setCheckable(true);

        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("New Customer"));
        QVERIFY(accessible->state().checkable);
        QVERIFY(!accessible->state().checked);
        QVERIFY(!accessible->state().pressed);

        QAccessibleActionInterface* actions = accessible->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(button->isChecked());
        QVERIFY(accessible->state().checked);
        QVERIFY(accessible->state().pressed);

        button->setEnabled(false);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(button->isChecked());
    }

    // Qt reports the rows of a hidden view as shown; a view that hides its rows while hidden
    // offers none, and has its rows and its model back once shown.
    void rowsOfAHiddenListAreNotOffered() {
        QWidget window;
        auto* page = new QWidget(&window);
        auto* list = new QListView(page);
        auto* model = new QStandardItemModel(&window);
        model->appendRow(new QStandardItem(QStringLiteral("REP-1 Galaxy S21")));
        list->setModel(model);
        kelvaro::ui::hideRowsWhileHidden(list);
        window.resize(300, 300);
        page->resize(300, 300);
        list->resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
        QVERIFY(view != nullptr);
        QVERIFY(view->childCount() > 0);
        QAccessibleInterface* row = view->child(0);
        QVERIFY(row != nullptr);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("REP-1 Galaxy S21"));
        QVERIFY(!row->state().invisible);

        page->hide(); // another view shows in its place
        QVERIFY(view->state().invisible);
        QCOMPARE(view->childCount(), 0);

        page->show();
        QCOMPARE(list->model(), model);
        QVERIFY(view->childCount() > 0);
        QCOMPARE(view->child(0)->text(QAccessible::Name), QStringLiteral("REP-1 Galaxy S21"));
        QVERIFY(!view->child(0)->state().invisible);
    }

    void plainButtonStaysAButton() {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Save"), &window);
        button->setAccessibleName(QStringLiteral("Save the repair"));
        window.show();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Save the repair"));
        QVERIFY(!accessible->state().checkable);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks, 1);
        QVERIFY(!accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
