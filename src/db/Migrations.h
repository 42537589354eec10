#pragma once

#include <QMap>
#include <QStringList>

namespace kelvaro::db {

class Database;

inline constexpr int SCHEMA_VERSION = 14;

// The statements of each schema version, in the order they run.
const QMap<int, QStringList>& migrations();

// Every statement of the versions above `currentVersion`, in version order.
QStringList getMigrations(int currentVersion);

// Runs versions currentVersion+1 .. SCHEMA_VERSION, each inside one transaction so a failed
// version leaves the database as it was before it. Returns the version reached.
int runMigrations(Database& db, int currentVersion);

} // namespace kelvaro::db
