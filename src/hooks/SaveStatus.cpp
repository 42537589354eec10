/*
 * Presents the local database's save state to screens. The database's saveStateChanged is
 * forwarded as changed(), and the stored failure message is sorted into none, disk full or other.
 * A disk-full failure gets a translated reason, while any other failure shows its raw message.
 * Retrying and saving a copy to a file are passed straight to the database.
 */
#include "hooks/SaveStatus.h"

#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "i18n/I18n.h"
#include "utils/Futures.h"

namespace kelvaro::hooks {

SaveStatus::SaveStatus(db::LocalDatabase& database, QObject* parent)
    : QObject(parent)
    , m_database(database) {
    connect(&m_database, &db::LocalDatabase::saveStateChanged, this, &SaveStatus::changed);
}

// An empty message means no failure. Otherwise either text, matched case-insensitively anywhere in
// the message, means disk full.
SaveStatus::Problem SaveStatus::classify(const QString& message) {
    if (message.isEmpty()) {
        return Problem::None;
    }
    // SQLite's SQLITE_FULL and the system's ENOSPC.
    if (message.contains(QLatin1String("disk is full"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("No space left"), Qt::CaseInsensitive)) {
        return Problem::DiskFull;
    }
    return Problem::Other;
}

SaveStatus::Problem SaveStatus::problem() const {
    return classify(m_database.saveFailure());
}

QString SaveStatus::detail() const {
    return m_database.saveFailure();
}

QString SaveStatus::reason() const {
    return problem() == Problem::DiskFull ? i18n().t(QStringLiteral("save.diskFull")) : detail();
}

void SaveStatus::retry() {
    m_database.retrySave();
}

// done receives an empty string on success and the failure message otherwise.
void SaveStatus::saveCopy(const QString& filePath, QObject* context,
                          std::function<void(const QString& error)> done) {
    whenFinished(
        context, m_database.downloadDatabase(filePath), [done] { done({}); },
        [done](const QString& message) { done(message); });
}

} // namespace kelvaro::hooks
