#pragma once

#include "../db/DbTestSupport.h"

#include "db/LocalDatabase.h"
#include "utils/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kelvaro::test {

// A fresh, migrated database saved into a throw-away folder, as a repository test needs.
struct RepositoryFixture {
    RepositoryFixture()
        : settings(dir.filePath(QStringLiteral("settings.json")))
        , database(&settings, dir.filePath(QStringLiteral("kelvaro-local-db"))) {
        const auto failure = settle(database.initDatabase());
        if (failure) {
            qFatal("database did not open: %s", qPrintable(*failure));
        }
    }
    ~RepositoryFixture() { database.waitForPendingSaves(); }

    db::Database& db() { return database.getDatabase(); }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return db().scalar(sql, params);
    }

    void addCustomer(const QString& id, qint64 points = 0) {
        db().run(QStringLiteral("INSERT INTO customers (id, customer_name, loyalty_points) VALUES "
                                "(?, ?, ?)"),
                 {id, QString(QStringLiteral("Customer ") + id), points});
    }

    QTemporaryDir dir;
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
