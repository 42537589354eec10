#pragma once

#include "../db/DbTestSupport.h"

#include "db/LocalDatabase.h"
#include "utils/SettingsStore.h"

#include <QTemporaryDir>

namespace kelvaro::test {

// A database on a throw-away folder that stays closed until open() (so tests can also try
// operations on a database that never opened), saving for real.
struct ScratchDatabase {
    ScratchDatabase()
        : settings(dir.filePath(QStringLiteral("settings.json")))
        , database(&settings, dir.filePath(QStringLiteral("kelvaro-local-db"))) {}
    // Call from a test function: opens and migrates the database.
    bool open() { return !settle(database.initDatabase()).has_value(); }

    QTemporaryDir dir;
    SettingsStore settings;
    db::LocalDatabase database;
};

} // namespace kelvaro::test
