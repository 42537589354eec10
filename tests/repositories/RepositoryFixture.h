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

// Expects `expression` to throw DbError whose message contains `fragment`.
#define KVERIFY_THROWS(expression, fragment)                                                       \
    do {                                                                                           \
        try {                                                                                      \
            (void)(expression);                                                                    \
            QFAIL("no error thrown");                                                              \
        } catch (const kelvaro::db::DbError& e_) {                                                 \
            QVERIFY2(e_.message().contains(QStringLiteral(fragment)), qPrintable(e_.message()));   \
        }                                                                                          \
    } while (false)
