/*
 * Keeps the automatic-backup settings in a persisted store and drives daily copies of the database
 * into the chosen folder. An hourly timer and start() both call due(). due() fires when a folder
 * is set, no backup is running and the last recorded backup falls on an earlier UTC date.
 * backupNow checks the folder and asks the database to write a copy under the day's file name. On
 * success it records the time, clears the error and prunes old files; on failure it stores
 * lastError and fails the returned future. m_running marks one backup in progress, so a timer tick
 * does not start a second.
 */
#include "hooks/AutoBackup.h"

#include "db/DbError.h"
#include "db/LocalDatabase.h"

#include <QDir>
#include <QJsonObject>
#include <QPromise>
#include <QRegularExpression>

namespace kelvaro::hooks {

namespace {

// Matches only the day-stamped backup names, so prune leaves every other file alone. The
// function-local static compiles the pattern once.
const QRegularExpression& backupName() {
    static const QRegularExpression pattern(
        QStringLiteral("^kelvaro-backup-\\d{4}-\\d{2}-\\d{2}\\.db$"));
    return pattern;
}

} // namespace

QJsonObject AutoBackupSettings::toJson() const {
    return {{QStringLiteral("folder"), folder},
            {QStringLiteral("keep"), keep},
            {QStringLiteral("lastBackupAt"), lastBackupAt},
            {QStringLiteral("lastError"), lastError}};
}

AutoBackupSettings AutoBackupSettings::fromJson(const QJsonObject& o) {
    AutoBackupSettings s;
    s.folder = o.value(QStringLiteral("folder")).toString();
    // A missing keep defaults to 14 and any value below 1 is raised to 1, so prune always leaves
    // at least one file.
    s.keep = qMax(1, o.value(QStringLiteral("keep")).toInt(14));
    s.lastBackupAt = o.value(QStringLiteral("lastBackupAt")).toString();
    s.lastError = o.value(QStringLiteral("lastError")).toString();
    return s;
}

AutoBackup::AutoBackup(SettingsStore& settings, db::LocalDatabase& database, QObject* parent)
    : PersistedStore(settings, QLatin1String(SettingsKey), AutoBackupSettings{}, 0, {}, parent)
    , m_database(database) {
    // One hour, 3,600,000 ms, between checks.
    m_timer.setInterval(60 * 60 * 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The returned future is dropped; the outcome reaches the settings through backupNow's own
        // handlers.
        if (due(QDateTime::currentDateTimeUtc())) {
            (void)backupNow();
        }
    });
}

void AutoBackup::setFolder(const QString& folder) {
    update([&](AutoBackupSettings& s) {
        s.folder = folder;
        // Choosing a new folder clears the error left by the previous one.
        s.lastError.clear();
    });
}

void AutoBackup::setKeep(int keep) {
    update([&](AutoBackupSettings& s) { s.keep = qMax(1, keep); });
}

void AutoBackup::recordBackup(const QDateTime& at) {
    update([&](AutoBackupSettings& s) { s.lastBackupAt = at.toUTC().toString(Qt::ISODateWithMs); });
}

QDateTime AutoBackup::lastBackupAt() const {
    // An empty or unreadable stored string gives an invalid QDateTime, which due and isStale treat
    // as never backed up.
    return QDateTime::fromString(state().lastBackupAt, Qt::ISODateWithMs);
}

bool AutoBackup::isStale(const QDateTime& lastBackupAt, const QDateTime& now) {
    // A last backup 8 days before now is stale. Exactly 7 days before now is not, since the
    // comparison is strict.
    return !lastBackupAt.isValid() || lastBackupAt.addDays(StaleDays) < now;
}

bool AutoBackup::due(const QDateTime& now) const {
    if (!enabled() || m_running) {
        return false;
    }
    const QDateTime last = lastBackupAt();
    // Compares UTC calendar dates, not 24-hour spans, so a backup at 23:00 UTC makes the next one
    // due from 00:00 UTC.
    return !last.isValid() || last.toUTC().date() < now.toUTC().date();
}

void AutoBackup::start() {
    m_timer.start();
    if (due(QDateTime::currentDateTimeUtc())) {
        (void)backupNow();
    }
}

int AutoBackup::prune(const QString& folder, int keep) {
    QDir dir(folder);
    QStringList names;
    const QStringList entries = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : entries) {
        if (backupName().match(name).hasMatch()) {
            names.append(name);
        }
    }
    // Names sort by date; the newest come last.
    int removed = 0;
    // Removes entries from the front of the sorted list until only keep remain. With 16 matching
    // files and keep 14, indices 0 and 1 go; with keep at or above the count, the loop does not
    // run. A file that fails to delete is not counted and not retried.
    for (qsizetype i = 0; i + keep < names.size(); ++i) {
        if (dir.remove(names.at(i))) {
            ++removed;
        }
    }
    return removed;
}

QFuture<QString> AutoBackup::backupNow(const QDateTime& now) {
    // Held in a shared_ptr so the promise outlives this call and both the success and the failure
    // continuations can finish it.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    const QString folder = state().folder;
    auto fail = [this, promise](const QString& message) {
        qWarning("Automatic backup failed: %s", qPrintable(message));
        m_running = false;
        update([&](AutoBackupSettings& s) { s.lastError = message; });
        promise->setException(std::make_exception_ptr(db::DbError(message)));
        promise->finish();
    };
    // Checked before m_running is set, so these early failures leave no running flag behind; fail
    // still records lastError.
    if (folder.isEmpty()) {
        fail(QStringLiteral("No backup folder chosen"));
        return promise->future();
    }
    if (!QDir(folder).exists()) {
        fail(QStringLiteral("The backup folder is not available: %1").arg(folder));
        return promise->future();
    }
    m_running = true;
    // The name uses the same helper as a manual export and is keyed on now's date, so a second
    // backup on the same day targets the same path.
    const QString path =
        QDir(folder).filePath(db::LocalDatabase::backupFileName(QStringLiteral("db"), now));
    const int keep = state().keep;
    m_database.downloadDatabase(path)
        .then(this,
              [this, promise, path, folder, keep, now] {
                  m_running = false;
                  update([&](AutoBackupSettings& s) {
                      s.lastBackupAt = now.toUTC().toString(Qt::ISODateWithMs);
                      s.lastError.clear();
                  });
                  // Pruning runs only after a successful write, so a failed backup never deletes
                  // older copies.
                  prune(folder, keep);
                  qInfo("Automatic backup written: %s", qPrintable(path));
                  promise->addResult(path);
                  promise->finish();
              })
        .onFailed(this, [fail](const db::DbError& e) { fail(e.message()); })
        .onFailed(this, [fail] { fail(QStringLiteral("Unknown error")); });
    return promise->future();
}

} // namespace kelvaro::hooks
