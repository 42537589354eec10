// Measures the cost of saving, loading and exporting a shop database of a given size, beside the
// raw cost of copying the image and of writing it to a file with fsync.
//
//   kelvaro_bench_persistence SIZE_MB [SAVES]
//
// Run one size per process so the peak memory figure belongs to that size.
#include "BenchSupport.h"
#include "SyntheticShop.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "db/Migrations.h"
#include "utils/AtomicFile.h"
#include "utils/Identifiers.h"
#include "utils/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace kelvaro;
using namespace kelvaro::bench;

namespace {

double writeWithFsync(const QString& path, const QByteArray& data) {
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n <= 0) {
            break;
        }
        written += n;
    }
    ::fsync(fd);
    ::close(fd);
    return msSince(timer);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SIZE_MB [SAVES]\n", argv[0]);
        return 1;
    }
    const int megabytes = std::atoi(argv[1]);
    const int saves = argc > 2 ? std::atoi(argv[2]) : 30;
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("kelvaro-bench-XXXXXX")));
    const QString root = dir.filePath(QStringLiteral("kelvaro-local-db"));

    // Set-up: a migrated, filled database stored where the program keeps it.
    QByteArray image;
    {
        auto db = db::Database::openEmpty();
        db::runMigrations(*db, 0);
        fillShop(*db, shapeForSize(megabytes));
        image = db->exportImage();
    }
    writeFileAtomically(root + QStringLiteral("/database/db"), image);
    const double imageMb = double(image.size()) / (1024.0 * 1024.0);

    // Raw baselines.
    QElapsedTimer timer;
    timer.start();
    QByteArray copy(image.constData(), image.size());
    const double copyMs = msSince(timer);
    copy.clear();
    const double fsyncMs = writeWithFsync(dir.filePath(QStringLiteral("raw.db")), image);
    image.clear();
    image.squeeze();

    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    db::LocalDatabase database(&settings, root);
    timer.restart();
    settle(database.initDatabase());
    const double loadMs = msSince(timer);

    // Saves as the counter makes them: one sale with two lines and a repair status change.
    QList<double> uiMs;
    QList<double> durableMs;
    db::Database& db = database.getDatabase();
    for (int i = 0; i < saves; ++i) {
        const QString saleId = newId();
        timer.restart();
        db.run(QStringLiteral("INSERT INTO sales (id, transaction_id, subtotal, total, "
                              "payment_method) VALUES (?, ?, ?, ?, ?)"),
               {saleId, QStringLiteral("BENCH-%1").arg(i), 100.0, 119.0, QStringLiteral("cash")});
        for (int line = 0; line < 2; ++line) {
            db.run(QStringLiteral("INSERT INTO sale_items (id, sale_id, item_type, item_name, "
                                  "unit_price, quantity, total) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {newId(), saleId, QStringLiteral("product"), QStringLiteral("Écran"), 50.0, 1,
                    50.0});
        }
        db.run(QStringLiteral("UPDATE repairs SET status = ? WHERE rowid = ?"),
               {QStringLiteral("In Progress"), 1 + i});
        QFuture<void> saved = database.persistDatabase();
        uiMs << msSince(timer);
        settle(saved);
        durableMs << msSince(timer);
    }

    // Backups: the time the interface thread spends starting each, and the time until done.
    timer.restart();
    QFuture<void> binary = database.downloadDatabase(dir.filePath(QStringLiteral("backup.db")));
    const double exportUiMs = msSince(timer);
    settle(binary);
    const double exportMs = msSince(timer);

    timer.restart();
    QFuture<QByteArray> jsonFuture = database.exportDatabaseAsJSON();
    const double jsonUiMs = msSince(timer);
    const QByteArray json = settle(jsonFuture);
    const double jsonMs = msSince(timer);

    // For comparison: copying the whole image out of memory on the interface thread.
    timer.restart();
    const QByteArray fromMemory = database.exportDatabase();
    const double serializeMs = msSince(timer);

    std::printf("size_mb=%.1f copy_ms=%.1f write_fsync_ms=%.1f load_ms=%.1f save_ui_median_ms=%.3f "
                "save_ui_max_ms=%.3f save_durable_median_ms=%.1f save_durable_max_ms=%.1f "
                "export_ui_ms=%.2f export_ms=%.1f json_ui_ms=%.2f json_ms=%.1f json_mb=%.1f "
                "serialize_ms=%.1f peak_rss_mb=%.0f\n",
                imageMb, copyMs, fsyncMs, loadMs, median(uiMs), maximum(uiMs), median(durableMs),
                maximum(durableMs), exportUiMs, exportMs, jsonUiMs, jsonMs,
                double(json.size()) / (1024.0 * 1024.0), serializeMs, peakMemoryMb());
    return 0;
}
