#pragma once

#include "records/Progress.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace kelvaro {
struct Services;
}

// The database as a whole, as the backup tab and the account screen see it: copies out,
// an import that replaces everything, a reset, and this installation's identity.
namespace kelvaro::hooks {

// "kelvaro-backup-YYYY-MM-DD.<extension>" for today (UTC).
QString backupFileName(const QString& extension);
// Writes a copy of the database to `path`: the database file, or its readable JSON form.
QFuture<void> useExportDatabase(const Services& services, const QString& path, bool asJson,
                                ProgressPtr progress);
// Checks the file at `path` as an import would, changing nothing: asked before anyone is asked
// to replace the shop's data with it.
QFuture<void> useCheckImport(const Services& services, const QString& path);
// Replaces the open database with the checked file at `path`; a failure changes nothing.
// A success is remembered (markRestored).
QFuture<void> useImportDatabase(const Services& services, const QString& path,
                                ProgressPtr progress);
// Set once a backup replaced the database, taken (true once) by the next login screen, which
// says so: the accounts that sign in are now the restored data's.
void markRestored();
bool takeRestoredMark();
// Empties the database back to a fresh one.
QFuture<void> useResetDatabase(const Services& services);

// This installation's identifier; nullopt without a database, without one stored yet or when
// it could not be read.
std::optional<QString> readDeviceId(const Services& services);

} // namespace kelvaro::hooks
