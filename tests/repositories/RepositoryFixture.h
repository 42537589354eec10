#pragma once

#include "../db/DbTestSupport.h"

#include "db/Database.h"
#include "db/LocalDatabase.h"
#include "utils/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace kelvaro::test {

// The one fixture of every test that needs a database: a LocalDatabase saving for real into a
// throw-away folder, with the settings store beside it. It opens and migrates the database at
// once, unless asked to wait (to try what happens before it opens, or to drive the opening);
// given a folder, it plays one run of the program on the files there, so a test can start the
// program again on what an earlier run left.
struct RepositoryFixture {
    enum class Open { Now, Later };

    explicit RepositoryFixture(Open when = Open::Now)
        : RepositoryFixture(QString(), when) {}
    explicit RepositoryFixture(const QString& folder, Open when = Open::Later)
        : root(folder.isEmpty() ? dir.path() : folder)
        , settings(QDir(root).filePath(QStringLiteral("settings.json")))
        , database(&settings, QDir(root).filePath(QStringLiteral("kelvaro-local-db"))) {
        if (when == Open::Now) {
            const auto failure = settle(database.initDatabase());
            if (failure) {
                qFatal("database did not open: %s", qPrintable(*failure));
            }
        }
    }
    ~RepositoryFixture() { database.waitForPendingSaves(); }

    // Opens and migrates the database; false when that failed.
    bool open() { return !settle(database.initDatabase()).has_value(); }

    db::Database& db() { return database.getDatabase(); }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params);
    }

    void addCustomer(const QString& id, qint64 points = 0) {
        db().run(QStringLiteral("INSERT INTO customers (id, customer_name, loyalty_points) VALUES "
                                "(?, ?, ?)"),
                 {id, QString(QStringLiteral("Customer ") + id), points});
    }

    QTemporaryDir dir; // the folder, unless one was given
    QString root;
    SettingsStore settings;
    db::LocalDatabase database;
};

} // namespace kelvaro::test

// Expects `future` to fail with a message containing `fragment`.
#define KVERIFY_FAILS(future, fragment)                                                            \
    do {                                                                                           \
        const auto failure_ = kelvaro::test::settle(future);                                       \
        QVERIFY2(failure_, "the write did not fail");                                              \
        QVERIFY2(failure_->contains(QStringLiteral(fragment)), qPrintable(*failure_));             \
    } while (false)
