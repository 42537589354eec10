#pragma once

#include "../db/DbTestSupport.h"

#include "db/LocalDatabase.h"
#include "utils/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

namespace kelvaro::test {

// A freshly migrated database on a throw-away folder, as one program run would have it.
struct TestDatabase {
    TestDatabase()
        : settings(dir.filePath(QStringLiteral("settings.json")))
        , local(&settings, dir.filePath(QStringLiteral("kelvaro-local-db"))) {
        ok = !settle(local.initDatabase()).has_value();
    }
    qint64 count(const QString& table) {
        return local.getDatabase()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            .toLongLong();
    }

    QTemporaryDir dir;
    SettingsStore settings;
    db::LocalDatabase local;
    bool ok = false;
};

} // namespace kelvaro::test
