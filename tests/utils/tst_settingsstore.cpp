/*
 * Checks that SettingsStore keeps raw JSON text per key in one file. A flushed value is read back
 * by a fresh store on the same path and a removed key stays absent. An unreadable file yields no
 * values and is overwritten by the next flush. changed fires only when stored content really
 * changes.
 */
#include "utils/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using kelvaro::SettingsStore;

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void valuesSurviveARestart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            SettingsStore store(path);
            store.setValue(QStringLiteral("a"),
                           QStringLiteral("{\"state\":{\"x\":1},\"version\":0}"));
            store.setValue(QStringLiteral("b"), QStringLiteral("\"fr\""));
            store.remove(QStringLiteral("b"));
            // flush reports whether the file was written, so the write is checked here rather than
            // left to destruction.
            QVERIFY(store.flush());
        }
        SettingsStore reopened(path);
        QCOMPARE(reopened.value(QStringLiteral("a")).value(),
                 QStringLiteral("{\"state\":{\"x\":1},\"version\":0}"));
        QVERIFY(!reopened.value(QStringLiteral("b")).has_value());
    }

    void corruptFileGivesDefaultsAndIsRepaired() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Truncated JSON: the store must open with no values instead of failing.
        file.write("{\"a\": \"half");
        file.close();

        SettingsStore store(path);
        QVERIFY(!store.value(QStringLiteral("a")).has_value());
        store.setValue(QStringLiteral("a"), QStringLiteral("1"));
        QVERIFY(store.flush());
        // A temporary store rereads the file, proving the broken content was replaced by valid
        // JSON.
        QCOMPARE(SettingsStore(path).value(QStringLiteral("a")).value(), QStringLiteral("1"));
    }

    void changeSignalOnlyForRealChanges() {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.json")));
        int changes = 0;
        connect(&store, &SettingsStore::changed, this, [&] { ++changes; });
        store.setValue(QStringLiteral("k"), QStringLiteral("1"));
        // Writing the same value again and removing an absent key leave the content unchanged, so
        // the count stays at 1.
        store.setValue(QStringLiteral("k"), QStringLiteral("1"));
        store.remove(QStringLiteral("missing"));
        QCOMPARE(changes, 1);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
