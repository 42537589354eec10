/*
 * Passes the backup tab's and account screen's whole-database operations on to LocalDatabase. It
 * also keeps a process-wide flag that a successful import sets and the next login screen consumes.
 */
#include "hooks/useDatabaseFile.h"

#include "db/LocalDatabase.h"
#include "db/repositories/DeviceIdentityRepository.h"
#include "hooks/ScreenReads.h"
#include "hooks/Services.h"

#include <atomic>

namespace kelvaro::hooks {

QString backupFileName(const QString& extension) {
    return db::LocalDatabase::backupFileName(extension);
}

QFuture<void> useExportDatabase(const Services& services, const QString& path, bool asJson,
                                ProgressPtr progress) {
    db::LocalDatabase& database = *services.database;
    return asJson ? database.downloadDatabaseAsJSON(path, std::move(progress))
                  : database.downloadDatabase(path, std::move(progress));
}

QFuture<void> useCheckImport(const Services& services, const QString& path) {
    return services.database->checkImport(path);
}

namespace {
// Set wherever the import finishes, read on the interface thread.
std::atomic<bool> restoredMark = false;
} // namespace

QFuture<void> useImportDatabase(const Services& services, const QString& path,
                                ProgressPtr progress) {
    // markRestored runs as a continuation only after the import succeeds, on whichever thread
    // finished it, hence the atomic flag.
    return services.database->importDatabase(path, std::move(progress)).then(markRestored);
}

void markRestored() {
    restoredMark = true;
}

bool takeRestoredMark() {
    // exchange reads the flag and clears it in one step, so each mark is reported true exactly
    // once.
    return restoredMark.exchange(false);
}

QFuture<void> useResetDatabase(const Services& services) {
    return services.database->resetDatabase();
}

std::optional<QString> readDeviceId(const Services& services) {
    // Without a database this returns nullopt without logging. Otherwise a failed read is logged,
    // and a missing identifier also gives nullopt.
    if (services.database == nullptr) {
        return std::nullopt;
    }
    return readOrLog("Error reading the device identifier",
                     [&] { return DeviceIdentityRepository(*services.database).getDeviceId(); })
        .value_or(std::nullopt);
}

} // namespace kelvaro::hooks
