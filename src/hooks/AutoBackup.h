#pragma once

#include "store/PersistedState.h"

#include <QDateTime>
#include <QFuture>
#include <QTimer>

namespace kelvaro {
class SettingsStore;
namespace db {
class LocalDatabase;
}
} // namespace kelvaro

namespace kelvaro::hooks {

// The automatic daily backup's settings: off until a folder is chosen.
struct AutoBackupSettings {
    QString folder;
    int keep = 14;
    QString lastBackupAt; // ISO UTC of the last good backup (automatic or exported), or empty
    QString lastError;    // the last automatic backup's failure, empty after a good one

    QJsonObject toJson() const;
    static AutoBackupSettings fromJson(const QJsonObject& o);
    bool operator==(const AutoBackupSettings&) const = default;
};

// Shops forget to export: once a day, while the program runs, the database is copied into a
// folder the user chose (a USB key, a synced folder) under the export's own name
// ("kelvaro-backup-YYYY-MM-DD.db", one file a day), and only the newest `keep` such files are
// kept. The copy is read from the stored image on the save thread and written under a
// temporary name first, so a failure never leaves a partial file under a final name.
class AutoBackup : public PersistedStore<AutoBackupSettings> {
public:
    static constexpr auto SettingsKey = "kelvaro-auto-backup";
    static constexpr int StaleDays = 7;

    AutoBackup(SettingsStore& settings, db::LocalDatabase& database, QObject* parent = nullptr);

    bool enabled() const { return !state().folder.isEmpty(); }
    void setFolder(const QString& folder); // empty turns it off
    void setKeep(int keep);                // at least 1
    // A backup exported by hand counts as the last backup too.
    void recordBackup(const QDateTime& at = QDateTime::currentDateTimeUtc());
    QDateTime lastBackupAt() const;

    // Writes today's file now and prunes; resolves with the file's path.
    QFuture<QString> backupNow(const QDateTime& now = QDateTime::currentDateTimeUtc());
    // Checks every hour (and once now) whether today's backup is due.
    void start();
    bool due(const QDateTime& now) const;

    // The dashboard's warning: no backup at all, or the last older than seven days.
    static bool isStale(const QDateTime& lastBackupAt, const QDateTime& now);

    // Deletes the oldest "kelvaro-backup-YYYY-MM-DD.db" files of `folder` beyond `keep`;
    // returns how many went. Other files are never touched.
    static int prune(const QString& folder, int keep);

private:
    db::LocalDatabase& m_database;
    QTimer m_timer;
    bool m_running = false;
};

} // namespace kelvaro::hooks
