/*
 * Checks the navigation helpers against fixed expectations: which items each role sees and which
 * five go to the bottom bar, that an item is current only on its exact address, how an unread
 * count becomes badge text, and that every item's symbol paints something. Each data-driven slot
 * reads the rows of its _data slot through QFETCH, and the paths helper reduces item lists to
 * their path strings so they compare as QStringLists.
 */
#include "components/layout/Navigation.h"
#include "components/ui/Symbols.h"

#include <QTest>

using namespace kelvaro::layout;

namespace {

QStringList paths(const QList<NavItem>& items) {
    QStringList out;
    for (const NavItem& item : items) {
        out << item.path;
    }
    return out;
}

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void itemsForEachRole_data() {
        QTest::addColumn<bool>("isAdmin");
        QTest::addColumn<int>("visible");
        QTest::addColumn<QStringList>("bottomBar");
        // The two rows differ by one visible item: only the administrator sees "/settings", which
        // takes the last bottom-bar slot where the technician has "/vendor".
        QTest::newRow("technician")
            << false << 10 << QStringList{"/", "/repairs", "/customers", "/sales", "/vendor"};
        QTest::newRow("administrator")
            << true << 11 << QStringList{"/", "/repairs", "/customers", "/sales", "/settings"};
    }
    void itemsForEachRole() {
        QFETCH(bool, isAdmin);
        QFETCH(int, visible);
        QFETCH(QStringList, bottomBar);
        const QList<NavItem> items = visibleItems(isAdmin);
        QCOMPARE(items.size(), visible);
        QCOMPARE(paths(items).contains(QStringLiteral("/settings")), isAdmin);
        QCOMPARE(paths(bottomBarItems(items)), bottomBar);
    }

    void currentItemMatchesTheExactAddress() {
        // Index 1 is taken to be the repairs entry, so reordering navigationItems() changes which
        // item this test checks.
        const NavItem repairs = navigationItems().at(1);
        QVERIFY(isCurrent(repairs, QStringLiteral("/repairs")));
        // A deeper path under the item's address does not make it current.
        QVERIFY(!isCurrent(repairs, QStringLiteral("/repairs/new")));
        QVERIFY(!isCurrent(navigationItems().first(), QStringLiteral("/repairs")));
    }

    void unreadBadge_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("nine") << 9 << "9";
        // Counts above nine are capped at "9+", and zero gives an empty string rather than "0".
        QTest::newRow("twelve") << 12 << "9+";
    }
    void unreadBadge() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(unreadBadgeText(count), text);
    }

    void everySymbolIsDrawn() {
        for (const NavItem& item : navigationItems()) {
            const QIcon icon = kelvaro::ui::symbols::icon(item.symbol, Qt::black);
            // Renders each icon at 20×20 and scans for any pixel with nonzero alpha; both loops
            // stop at the first one, and a fully transparent icon fails with its symbol name as
            // the message.
            const QImage image = icon.pixmap(20, 20).toImage();
            bool painted = false;
            for (int y = 0; y < image.height() && !painted; ++y) {
                for (int x = 0; x < image.width() && !painted; ++x) {
                    painted = qAlpha(image.pixel(x, y)) > 0;
                }
            }
            QVERIFY2(painted, qPrintable(item.symbol));
        }
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
