/*
 * Exercises PersistedStore through a small Counter state. Each change is written to SettingsStore
 * as an object with "version" and "state", and a new store on the same settings restores it.
 * Restore tolerates bad data: missing, unknown, wrongly typed or corrupt content falls back to the
 * initial value, either field by field or for the whole entry. A stored entry at another version
 * goes through the migration callback when one is given and is dropped when none is.
 */
#include "store/PersistedState.h"
#include "utils/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using kelvaro::PersistedStore;
using kelvaro::SettingsStore;

namespace {

// Minimal state type providing the JSON conversion pair the store uses, plus defaulted equality
// over all three fields.
struct Counter {
    QString owner;
    int count = 0;
    QJsonArray items;

    QJsonObject toJson() const { return {{"owner", owner}, {"count", count}, {"items", items}}; }
    static Counter fromJson(const QJsonObject& o) {
        // On its own this yields an empty or zero value for a missing or mistyped field. The
        // restore rows expect the initial values (owner "shop", count 1) instead, so those fields
        // are filled from the initial state elsewhere.
        return {o.value("owner").toString(), o.value("count").toInt(), o.value("items").toArray()};
    }
    bool operator==(const Counter&) const = default;
};

const QString Key = QStringLiteral("test-counter");

class CounterStore : public PersistedStore<Counter> {
public:
    // The initial state is owner "shop", count 1 and no items. The version defaults to 0 with no
    // migration, matching entries stored by the plain constructor.
    explicit CounterStore(SettingsStore& settings, int version = 0, Migration migrate = {})
        : PersistedStore(settings, Key, Counter{QStringLiteral("shop"), 1, {}}, version,
                         std::move(migrate)) {}
    void increment() {
        // Goes through update(), which the first test shows writes the entry and emits changed
        // once.
        update([](Counter& c) { ++c.count; });
    }
};

} // namespace

class TestPersistedState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void changesArePersistedAndRestored() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            SettingsStore settings(path);
            CounterStore store(settings);
            QCOMPARE(store.state().count, 1);
            QSignalSpy changed(&store, &CounterStore::changed);
            store.increment();
            // Setting the current value again must neither write nor emit, so changed stays at the
            // 1 from the increment.
            store.set(store.state()); // unchanged: no write, no signal
            QCOMPARE(changed.count(), 1);
            // Read while the store still lives, so the write must already have happened during
            // increment.
            const QJsonObject entry =
                QJsonDocument::fromJson(settings.value(Key)->toUtf8()).object();
            QCOMPARE(entry.value("version").toInt(-1), 0);
            QCOMPARE(entry.value("state").toObject().value("count").toInt(), 2);
        }
        // A new SettingsStore on the same path, so the restore comes from the file rather than
        // from the first object's memory.
        SettingsStore settings(path);
        CounterStore restored(settings);
        QCOMPARE(restored.state().count, 2);
        QCOMPARE(restored.state().owner, QStringLiteral("shop"));
    }

    // Each row gives the raw entry text, then the count and owner expected after restore; 1 and
    // "shop" are the initial values.
    void restoreFromEntry_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("owner");

        QTest::newRow("missing fields take defaults")
            << R"({"state":{"count":5},"version":0})" << 5 << "shop";
        QTest::newRow("unknown fields ignored")
            << R"({"state":{"count":5,"x":true},"version":0})" << 5 << "shop";
        QTest::newRow("corrupt text") << R"({"state":{"count":)" << 1 << "shop";
        QTest::newRow("not an object") << R"([1,2])" << 1 << "shop";
        QTest::newRow("state not an object") << R"({"state":"x","version":0})" << 1 << "shop";
        // "9" is a string, so count falls back to 1 while the valid owner "me" is still restored.
        QTest::newRow("wrong field type keeps the other fields")
            << R"({"state":{"count":"9","owner":"me"},"version":0})" << 1 << "me";
        // Version 3 differs from the store's 0 and there is no migration, so the whole entry falls
        // back to the initial state.
        QTest::newRow("other version without migration")
            << R"({"state":{"count":5},"version":3})" << 1 << "shop";
    }

    void restoreFromEntry() {
        QFETCH(QString, entry);
        QFETCH(int, count);
        QFETCH(QString, owner);
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        settings.setValue(Key, entry);
        CounterStore store(settings);
        QCOMPARE(store.state().count, count);
        QCOMPARE(store.state().owner, owner);
        // The next write replaces whatever was stored, so the stored count is the restored one
        // plus 1, e.g. 2 after the corrupt entry.
        store.increment(); // a broken entry is simply overwritten
        QCOMPARE(QJsonDocument::fromJson(settings.value(Key)->toUtf8())
                     .object()
                     .value("state")
                     .toObject()
                     .value("count")
                     .toInt(),
                 count + 1);
    }

    void olderVersionIsMigrated() {
        QTemporaryDir dir;
        SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
        settings.setValue(Key, R"({"state":{"total":7},"version":0})");
        // A store at version 1 with a migration that renames "total" to "count" for entries from
        // version 0; any other source version gives nullopt.
        CounterStore store(settings, 1,
                           [](QJsonObject old, int from) -> std::optional<QJsonObject> {
                               if (from != 0) {
                                   return std::nullopt;
                               }
                               return QJsonObject{{"count", old.value("total")}};
                           });
        QCOMPARE(store.state().count, 7);
        // reset goes back to the initial count of 1 and writes it stamped with the store's current
        // version, 1.
        store.reset();
        QCOMPARE(store.state().count, 1);
        QCOMPARE(QJsonDocument::fromJson(settings.value(Key)->toUtf8())
                     .object()
                     .value("version")
                     .toInt(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestPersistedState)
#include "tst_persistedstate.moc"
