// A push button that stays pressed (New Customer, a device type, Pass/Fail) reads to a screen
// reader as a button with a pressed state, not as a check box, and can be toggled from it.

#include "components/ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>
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
