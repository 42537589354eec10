/*
 * Tests RecordListModel, a list model over JSON records that filters by typed words. Search keys
 * choose the fields to match. Every word of the filter must appear in some single field once case,
 * accents, Arabic vowel marks, alef forms and stretching are folded away, and an optional
 * predicate narrows the rows further. Other tests check that typing step by step matches a fresh
 * filter, that an unchanged result causes no reset, the roles and display function, and refolding
 * when the keys change. Background loads through loadRecords are covered too: the newest wins, and
 * superseded or orphaned loads end cancelled. QAbstractItemModelTester checks the model's contract
 * throughout.
 */
#include "components/ui/RecordListModel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kelvaro::ui;

namespace {

// Builds a record with the four fields used here; the group defaults to empty and the price to 0.
QJsonObject item(const QString& name, const QString& code, const QString& group = {},
                 double price = 0) {
    return {{QStringLiteral("item_name"), name},
            {QStringLiteral("item_code"), code},
            {QStringLiteral("item_group"), group},
            {QStringLiteral("standard_rate"), price}};
}

// Six records mix accented, unaccented and Arabic names, plus an "ab"/"cd" pair for the
// field-boundary case. Each call builds them anew, so comparisons are by value.
QList<QJsonObject> catalogue() {
    return {
        item(QStringLiteral("Écran iPhone 13"), QStringLiteral("SKU-001"), QStringLiteral("Écrans"),
             120),
        item(QStringLiteral("Ecran Galaxy S21"), QStringLiteral("SKU-002"),
             QStringLiteral("Écrans"), 95.5),
        item(QStringLiteral("Batterie iPhone 11"), QStringLiteral("SKU-003"),
             QStringLiteral("Batteries"), 45),
        item(QStringLiteral("شاشة آيفون 12"), QStringLiteral("AR-1"), QStringLiteral("Écrans"),
             110),
        item(QStringLiteral("بطارية سامسونج"), QStringLiteral("AR-2"), QStringLiteral("Batteries"),
             40),
        item(QStringLiteral("ab"), QStringLiteral("cd")),
    };
}

// record(row) reads the filtered row, so this lists names in the order they are shown.
QStringList shownNames(const RecordListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.record(row).value(QStringLiteral("item_name")).toString();
    }
    return names;
}

using Predicate = std::function<bool(const QJsonObject&)>;

} // namespace

// Declaring the metatype lets a std::function serve as a QTest data column.
Q_DECLARE_METATYPE(Predicate)

class TestRecordListModel : public QObject {
    Q_OBJECT

private slots:
    void filtersByFoldedWords_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<Predicate>("predicate");
        QTest::addColumn<QStringList>("expected");
        // A default-constructed Predicate is empty, and these rows expect it to filter nothing
        // out.
        const Predicate none;
        const Predicate screens = [](const QJsonObject& r) {
            return r.value(QStringLiteral("item_group")).toString() == QStringLiteral("Écrans");
        };
        const QString iphone13 = QStringLiteral("Écran iPhone 13");
        const QString galaxy = QStringLiteral("Ecran Galaxy S21");
        const QString arabicScreen = QStringLiteral("شاشة آيفون 12");

        QTest::newRow("empty keeps all, in order")
            << QString() << none
            << QStringList{iphone13,
                           galaxy,
                           QStringLiteral("Batterie iPhone 11"),
                           arabicScreen,
                           QStringLiteral("بطارية سامسونج"),
                           QStringLiteral("ab")};
        // A filter made only of blanks contains no words, so every record stays.
        QTest::newRow("blanks only keep all")
            << QStringLiteral("  \t ") << none << shownNamesOfAll();
        QTest::newRow("accents and case ignored")
            << QStringLiteral("ÉCRAN") << none << QStringList{iphone13, galaxy};
        QTest::newRow("typed without accent")
            << QStringLiteral("ecran") << none << QStringList{iphone13, galaxy};
        // Both words must appear, in any order; the double space between them is ignored.
        QTest::newRow("every word, any order")
            << QStringLiteral("iphone  écran") << none << QStringList{iphone13};
        QTest::newRow("a word missing excludes")
            << QStringLiteral("ecran pixel") << none << QStringList{};
        QTest::newRow("words across two fields")
            << QStringLiteral("ecran sku-002") << none << QStringList{galaxy};
        // "bc" would match only if the name "ab" and the code "cd" were joined; each field is
        // searched on its own.
        QTest::newRow("no match across the field boundary")
            << QStringLiteral("bc") << none << QStringList{};
        QTest::newRow("Arabic") << QStringLiteral("شاشة") << none << QStringList{arabicScreen};
        // The vowel marks in the query and the bare alef in "ايفون" still match the record's
        // "آيفون".
        QTest::newRow("Arabic with vowel marks and a bare alef")
            << QStringLiteral("شَاشَة ايفون") << none << QStringList{arabicScreen};
        QTest::newRow("Arabic with a stretched word")
            << QStringLiteral("شــاشة") << none << QStringList{arabicScreen};
        QTest::newRow("predicate alone")
            << QString() << screens << QStringList{iphone13, galaxy, arabicScreen};
        // Both the predicate and the words must hold. "Batterie iPhone 11" has the wrong group,
        // and the Arabic screen has no Latin "iphone".
        QTest::newRow("predicate and words")
            << QStringLiteral("iphone") << screens << QStringList{iphone13};
    }

    void filtersByFoldedWords() {
        QFETCH(QString, filter);
        QFETCH(Predicate, predicate);
        QFETCH(QStringList, expected);
        RecordListModel model;
        // Any breach of the model contract fails the test through QtTest.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSearchKeys({QStringLiteral("item_name"), QStringLiteral("item_code")});
        model.setRecords(catalogue());
        model.setPredicate(predicate);
        model.setFilterText(filter);
        QCOMPARE(shownNames(model), expected);
        // totalCount counts every record, whatever the filter.
        QCOMPARE(model.totalCount(), int(catalogue().size()));
    }

    // Typing letter by letter narrows within the rows shown; deleting widens again; the result
    // is always what a fresh filter gives.
    void typingAndDeletingMatchAFreshFilter() {
        RecordListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSearchKeys({QStringLiteral("item_name"), QStringLiteral("item_code")});
        model.setRecords(catalogue());
        // The steps narrow the filter, back off from "iph 13" to "iph 1", drop a leading letter,
        // switch words and clear. After each one the model must match a freshly filtered model.
        const QStringList steps{QStringLiteral("i"),       QStringLiteral("ip"),
                                QStringLiteral("iph"),     QStringLiteral("iph 1"),
                                QStringLiteral("iph 13"),  QStringLiteral("iph 1"),
                                QStringLiteral("ph 1"),    QStringLiteral("bat"),
                                QStringLiteral("battery"), QString()};
        for (const QString& text : steps) {
            model.setFilterText(text);
            RecordListModel fresh;
            fresh.setSearchKeys(model.searchKeys());
            fresh.setRecords(catalogue());
            fresh.setFilterText(text);
            QCOMPARE(shownNames(model), shownNames(fresh));
        }
    }

    void sameResultDoesNotResetTheView() {
        RecordListModel model;
        model.setSearchKeys({QStringLiteral("item_name")});
        model.setRecords(catalogue());
        model.setFilterText(QStringLiteral("iphone"));
        // The spy starts after the first filter, so only the later changes count.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // "iphon" and "iphone " both keep "Écran iPhone 13" and "Batterie iPhone 11", the same
        // rows as "iphone", so the view is not reset; the trailing blank adds no word.
        model.setFilterText(QStringLiteral("iphon")); // the same two rows
        model.setFilterText(QStringLiteral("iphone "));
        QCOMPARE(resets.count(), 0);
        model.setFilterText(QStringLiteral("iphone 13"));
        // Narrowing to one row costs exactly one reset.
        QCOMPARE(resets.count(), 1);
    }

    void rolesAndDisplay() {
        RecordListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // standard_rate comes first among the keys, and with no display function set, the shown
        // text below is its value.
        model.setSearchKeys({QStringLiteral("standard_rate"), QStringLiteral("item_name")});
        model.setRecords(catalogue());
        // The number 95.5 matches as the text "95.5".
        model.setFilterText(QStringLiteral("95.5")); // numbers are searched as text
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex first = model.index(0);
        // SourceRowRole gives the row's index in the full record list; the Galaxy record is index
        // 1.
        QCOMPARE(first.data(RecordListModel::SourceRowRole).toInt(), 1);
        QCOMPARE(first.data(RecordListModel::RecordRole).toJsonObject(), catalogue().at(1));
        QCOMPARE(first.data().toString(), QStringLiteral("95.5"));
        model.setDisplay(
            [](const QJsonObject& r) { return r.value(QStringLiteral("item_name")).toString(); });
        QCOMPARE(first.data().toString(), QStringLiteral("Ecran Galaxy S21"));
        // The accessible text follows the display function.
        QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Ecran Galaxy S21"));
    }

    void changingSearchKeysFoldsAgain() {
        RecordListModel model;
        model.setSearchKeys({QStringLiteral("item_name")});
        model.setRecords(catalogue());
        model.setFilterText(QStringLiteral("sku-003"));
        // "sku-003" appears only in a code, which is not searched yet.
        QCOMPARE(model.rowCount(), 0);
        // Changing the keys reapplies the current filter without another setFilterText call.
        model.setSearchKeys({QStringLiteral("item_name"), QStringLiteral("item_code")});
        QCOMPARE(shownNames(model), QStringList{QStringLiteral("Batterie iPhone 11")});
    }

    // Records folded on a worker arrive under the filter in force then; a newer load wins over
    // an older one still running, whatever order they finish in.
    void loadsInTheBackgroundAndTheNewestWins() {
        RecordListModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setSearchKeys({QStringLiteral("item_name"), QStringLiteral("item_code")});
        model.setRecords({item(QStringLiteral("old"), QStringLiteral("x"))});

        QJsonArray many;
        for (int i = 0; i < 5000; ++i) {
            many.append(item(QStringLiteral("Pièce %1").arg(i), QStringLiteral("P-%1").arg(i)));
        }
        // Two loads start back to back, the first with a large list.
        QFuture<void> superseded = model.loadRecords(many);
        QFuture<void> latest = model.loadRecords(catalogue());
        // The old record stays shown until a load finishes.
        QCOMPARE(model.rowCount(), 1); // the rows shown stay until the new ones are ready
        // The filter is changed while the loads run, and the winning load must come in under it.
        model.setFilterText(QStringLiteral("ecran"));
        QTRY_VERIFY(latest.isFinished());
        QTRY_VERIFY(superseded.isFinished());
        // The older load's future ends cancelled, whichever finished first.
        QVERIFY(superseded.isCanceled());
        QVERIFY(!latest.isCanceled());
        QCOMPARE(shownNames(model), (QStringList{QStringLiteral("Écran iPhone 13"),
                                                 QStringLiteral("Ecran Galaxy S21")}));

        // setRecords supersedes a load still running.
        QFuture<void> dropped = model.loadRecords(many);
        // A plain setRecords also supersedes a load that is still running.
        model.setRecords({item(QStringLiteral("Écran seul"), QStringLiteral("z"))});
        QTRY_VERIFY(dropped.isFinished());
        QVERIFY(dropped.isCanceled());
        QCOMPARE(shownNames(model), QStringList{QStringLiteral("Écran seul")});
    }

    void loadEndsCancelledWhenTheModelGoes() {
        auto* model = new RecordListModel;
        model->setSearchKeys({QStringLiteral("item_name")});
        QFuture<void> load = model->loadRecords(catalogue());
        // Deleting the model mid-load must still let the future finish, as cancelled.
        delete model;
        QTRY_VERIFY(load.isFinished());
        QVERIFY(load.isCanceled());
    }

private:
    // Lists every catalogue name in order, as the blanks-only row expects.
    static QStringList shownNamesOfAll() {
        QStringList names;
        for (const QJsonObject& record : catalogue()) {
            names << record.value(QStringLiteral("item_name")).toString();
        }
        return names;
    }
};

// The model needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestRecordListModel)
#include "tst_recordlistmodel.moc"
