// Feeds mutated backups to the import and checks that every refused file leaves the open
// database and the stored image exactly as they were. Run by hand:
//     kelvaro_fuzz_import [iterations=10000] [seed=1]
// Prints one line per outcome kind and the totals; exits 1 when any refused import changed
// anything or an import did not finish in time.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "utils/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace kelvaro;

namespace {

// Waits, delivering events, until `future` settles; false on timeout. `error` gets the text.
template <typename T>
bool settle(QFuture<T> future, QString& error, int timeoutMs = 20000) {
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs)) {
        return false;
    }
    try {
        future.waitForFinished();
        error.clear();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty()) {
            error = QStringLiteral("(empty message)");
        }
    }
    return true;
}

// A small but complete shop at the current schema: every table has a few rows.
QByteArray validBackup() {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("s.json")));
    db::LocalDatabase database(&settings, dir.filePath(QStringLiteral("store")));
    QString error;
    settle(database.initDatabase(), error);
    db::Database& db = database.getDatabase();
    for (int i = 0; i < 200; ++i) {
        db.run(
            QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no) VALUES (?, ?, ?)"),
            {QStringLiteral("c%1").arg(i), QStringLiteral("Client %1").arg(i),
             QStringLiteral("+216 20 %1").arg(100000 + i)});
        db.run(QStringLiteral(
                   "INSERT INTO sales (id, transaction_id, total, payment_method, created_at) "
                   "VALUES (?, ?, ?, 'cash', datetime('now'))"),
               {QStringLiteral("s%1").arg(i), QStringLiteral("T%1").arg(i), 10.5 + i});
    }
    return db.exportImage();
}

int pageSize(const QByteArray& image) {
    const int raw = (quint8(image.at(16)) << 8) | quint8(image.at(17));
    return raw == 1 ? 65536 : raw;
}

// A file of SQL the engine itself writes, for the mutations that need a valid structure.
QByteArray withStatements(const QByteArray& image, const QStringList& statements) {
    auto db = db::Database::openImage(image);
    for (const QString& sql : statements) {
        db->run(sql);
    }
    return db->exportImage();
}

QByteArray mutate(const QByteArray& base, QRandomGenerator& rng, QString& kind) {
    QByteArray image = base;
    const int pages = int(image.size() / pageSize(image));
    switch (rng.bounded(8)) {
    case 0: { // a few bit flips anywhere
        kind = QStringLiteral("bit flips");
        const int flips = 1 + int(rng.bounded(8));
        for (int i = 0; i < flips; ++i) {
            const qsizetype at = rng.bounded(image.size());
            image[at] = char(image.at(at) ^ (1 << rng.bounded(8)));
        }
        break;
    }
    case 1: // bit flips in the header and the first page's b-tree
        kind = QStringLiteral("header flips");
        for (int i = 0; i < 4; ++i) {
            const qsizetype at = rng.bounded(qMin<qsizetype>(image.size(), 200));
            image[at] = char(image.at(at) ^ (1 << rng.bounded(8)));
        }
        break;
    case 2: // cut short
        kind = QStringLiteral("truncation");
        image.truncate(rng.bounded(image.size()));
        break;
    case 3: { // two pages swapped
        kind = QStringLiteral("page swap");
        const int size = pageSize(image);
        const int a = int(rng.bounded(pages));
        const int b = int(rng.bounded(pages));
        const QByteArray pageA = image.mid(qsizetype(a) * size, size);
        image.replace(qsizetype(a) * size, size, image.mid(qsizetype(b) * size, size));
        image.replace(qsizetype(b) * size, size, pageA);
        break;
    }
    case 4: { // a header claiming another page size
        kind = QStringLiteral("wrong page size");
        static const int sizes[] = {512, 1024, 2048, 8192, 16384, 32768, 1, 3, 0};
        const int size = sizes[rng.bounded(int(std::size(sizes)))];
        image[16] = char((size >> 8) & 0xff);
        image[17] = char(size & 0xff);
        break;
    }
    case 5: // a trigger that would run on our own writes
        kind = QStringLiteral("trigger");
        image = withStatements(
            image, {QStringLiteral("CREATE TRIGGER t AFTER INSERT ON sales BEGIN DELETE FROM "
                                   "customers; END")});
        break;
    case 6: // a view over a table
        kind = QStringLiteral("view");
        image = withStatements(image, {QStringLiteral("CREATE VIEW v AS SELECT * FROM customers")});
        break;
    default: { // a schema text rewritten behind the engine's back
        kind = QStringLiteral("hostile schema");
        static const char* hostile[] = {
            "UPDATE sqlite_master SET sql = 'CREATE TABLE customers (x)' WHERE name = 'customers'",
            "UPDATE sqlite_master SET sql = 'CREATE TRIGGER x AFTER INSERT ON sales BEGIN SELECT "
            "1; END' WHERE name = 'customers'",
            "UPDATE sqlite_master SET rootpage = 1 WHERE name = 'sales'",
            "UPDATE sqlite_master SET sql = 'garbage(' WHERE name = 'sales'",
        };
        image = withStatements(image,
                               {QStringLiteral("PRAGMA writable_schema = ON"),
                                QString::fromLatin1(hostile[rng.bounded(int(std::size(hostile)))]),
                                QStringLiteral("PRAGMA writable_schema = OFF")});
        break;
    }
    }
    return image;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int iterations = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QRandomGenerator rng(argc > 2 ? QByteArray(argv[2]).toUInt() : 1u);

    const QByteArray base = validBackup();
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    db::LocalDatabase database(&settings, dir.filePath(QStringLiteral("store")));
    QString error;
    settle(database.initDatabase(), error);
    const QString original = dir.filePath(QStringLiteral("original.db"));
    {
        QFile f(original);
        f.open(QIODevice::WriteOnly);
        f.write(base);
    }
    settle(database.importDatabase(original), error);
    const QString stored =
        QDir(dir.filePath(QStringLiteral("store"))).filePath(QStringLiteral("database/db"));

    QMap<QString, int> refusedBy;  // kind of mutation -> refused
    QMap<QString, int> acceptedBy; // kind of mutation -> accepted (the mutation was harmless)
    QMap<QString, int> messages;   // refusal message -> count
    int changedAfterRefusal = 0;
    int hangs = 0;
    QElapsedTimer clock;
    clock.start();
    const QString input = dir.filePath(QStringLiteral("mutated.db"));
    for (int i = 0; i < iterations; ++i) {
        QString kind;
        const QByteArray mutated = mutate(base, rng, kind);
        {
            QFile f(input);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(mutated);
        }
        const QByteArray memoryBefore = database.exportDatabase();
        const QByteArray storedBefore = fileBytes(stored);
        if (!settle(database.importDatabase(input), error, 30000)) {
            ++hangs;
            std::printf("hang at iteration %d (%s)\n", i, qPrintable(kind));
            break;
        }
        if (error.isEmpty()) {
            ++acceptedBy[kind];
            // Back to the known shop for the next round.
            settle(database.importDatabase(original), error);
            continue;
        }
        ++refusedBy[kind];
        // The engine names the damaged object in brackets; group by the kind of damage.
        ++messages[error.section(QLatin1Char('('), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed()];
        if (database.exportDatabase() != memoryBefore || fileBytes(stored) != storedBefore) {
            ++changedAfterRefusal;
            std::printf("changed after refusal at iteration %d (%s): %s\n", i, qPrintable(kind),
                        qPrintable(error));
        }
    }
    std::printf("%d mutated files in %.1f s\n", iterations, clock.elapsed() / 1000.0);
    for (auto it = refusedBy.cbegin(); it != refusedBy.cend(); ++it) {
        std::printf("  %-16s refused %5d  accepted %5d\n", qPrintable(it.key()), it.value(),
                    acceptedBy.value(it.key()));
    }
    for (auto it = acceptedBy.cbegin(); it != acceptedBy.cend(); ++it) {
        if (!refusedBy.contains(it.key())) {
            std::printf("  %-16s refused %5d  accepted %5d\n", qPrintable(it.key()), 0, it.value());
        }
    }
    std::printf("refusal messages:\n");
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        std::printf("  %5d  %s\n", it.value(), qPrintable(it.key()));
    }
    std::printf("crashes: 0 (the run finished)  hangs: %d  changed after a refusal: %d\n", hangs,
                changedAfterRefusal);
    return hangs == 0 && changedAfterRefusal == 0 ? 0 : 1;
}
