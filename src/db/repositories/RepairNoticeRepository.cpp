/*
 * Records and reads notices sent to a repair's customer. Each notice is stored as a
 * repair_status_history row whose old and new status are the same and whose note is
 * noteFor(channel). record checks the channel before the write is queued, then copies the repair's
 * current status into the row. findByRepair finds notices by those same notes and equal statuses,
 * and gets the channel back by stripping the note's prefix.
 */
#include "db/repositories/RepairNoticeRepository.h"

#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "db/repositories/RepositoryHelpers.h"
#include "db/repositories/RepositorySupport.h"
#include "utils/Identifiers.h"

namespace kelvaro {

namespace {

// The accepted channels. findByRepair binds one note per entry, which fills the three placeholders
// of its IN list.
const QStringList Channels{QStringLiteral("whatsapp"), QStringLiteral("sms"),
                           QStringLiteral("email")};

// Keeps a NULL or missing column apart from empty text: only those give nullopt.
std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

RepairNoticeRepository::RepairNoticeRepository(db::LocalDatabase& database)
    : m_database(database) {}

QString RepairNoticeRepository::noteFor(const QString& channel) {
    // The prefix length is what findByRepair strips to get the channel back, so the text must stay
    // in step with that read.
    return QStringLiteral("Notice sent: ") + channel;
}

QFuture<std::optional<RepairNotice>>
RepairNoticeRepository::record(const QString& repairId, const QString& channel,
                               const std::optional<QString>& userId) {
    // The channel check runs in repo::guarded before the write is queued, so an unknown channel
    // writes nothing.
    return repo::guarded([&]() -> QFuture<std::optional<RepairNotice>> {
        if (!Channels.contains(channel)) {
            throw db::DbError(QStringLiteral("Unknown notice channel"));
        }
        return repository::write(m_database, [&](db::Database& db) -> std::optional<RepairNotice> {
            const QVariant status =
                db.scalar(QStringLiteral("SELECT status FROM repairs WHERE id = ?"), {repairId});
            // An invalid QVariant means no repair has this id, and the write then resolves to
            // nullopt.
            if (!status.isValid()) {
                return std::nullopt;
            }
            // user_name stays empty here; it is filled only when reading, from the users join.
            const RepairNotice notice{newId(), repairId, channel,       status.toString(),
                                      userId,  {},       isoTimestamp()};
            db.run(QStringLiteral("INSERT INTO repair_status_history (id, repair_id, old_status, "
                                  "new_status, changed_by, notes, created_at) VALUES (?, ?, ?, ?, "
                                  "?, ?, ?)"),
                   {notice.id, repairId, notice.status, notice.status, repo::textOrNull(userId),
                    noteFor(channel), notice.created_at});
            return notice;
        });
    });
}

QList<RepairNotice> RepairNoticeRepository::findByRepair(const QString& repairId) const {
    QVariantList params{repairId};
    for (const QString& channel : Channels) {
        params.append(noteFor(channel));
    }
    QList<RepairNotice> notices;
    // IS treats two NULLs as equal, unlike =. The rowid tiebreak keeps notices with the same
    // created_at newest first.
    const QList<QVariantMap> rows = m_database.getDatabase().select(
        QStringLiteral("SELECT h.id, h.repair_id, h.new_status, h.changed_by, h.notes, "
                       "h.created_at, u.full_name FROM repair_status_history h LEFT JOIN users u "
                       "ON u.id = h.changed_by WHERE h.repair_id = ? AND h.notes IN (?, ?, ?) AND "
                       "h.old_status IS h.new_status ORDER BY h.created_at DESC, h.rowid DESC"),
        params);
    for (const QVariantMap& row : rows) {
        const QString note = row.value(QStringLiteral("notes")).toString();
        // noteFor(QString()) is the bare prefix, so mid() from its length leaves the channel:
        // "Notice sent: sms" gives "sms".
        notices.append({row.value(QStringLiteral("id")).toString(),
                        row.value(QStringLiteral("repair_id")).toString(),
                        note.mid(noteFor(QString()).size()),
                        row.value(QStringLiteral("new_status")).toString(),
                        optionalText(row.value(QStringLiteral("changed_by"))),
                        optionalText(row.value(QStringLiteral("full_name"))),
                        row.value(QStringLiteral("created_at")).toString()});
    }
    return notices;
}

} // namespace kelvaro
