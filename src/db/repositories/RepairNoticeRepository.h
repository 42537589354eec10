#pragma once

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace kelvaro::db {
class LocalDatabase;
}

namespace kelvaro {

// A message sent to a repair's customer through the desktop's WhatsApp, SMS or mail handler.
struct RepairNotice {
    QString id;
    QString repair_id;
    QString channel; // "whatsapp", "sms", "email"
    QString status;  // the repair's status when it was sent
    std::optional<QString> user_id;
    std::optional<QString> user_name; // the sender's full name while the account exists
    QString created_at;
};

// Sent notices live in the repair's status history, as a row that changes nothing (the old and
// new status are the repair's current one), with the sender and the note "Notice sent: " +
// channel: the schema holds them as it is, and every release reads such a file.
class RepairNoticeRepository {
public:
    explicit RepairNoticeRepository(db::LocalDatabase& database);

    static QString noteFor(const QString& channel);

    // Records a notice sent now by `userId`; empty for an unknown repair. A channel other than
    // whatsapp, sms or email fails (DbError) before anything is written.
    QFuture<std::optional<RepairNotice>> record(const QString& repairId, const QString& channel,
                                                const std::optional<QString>& userId);
    // The repair's notices, newest first.
    QList<RepairNotice> findByRepair(const QString& repairId) const;

private:
    db::LocalDatabase& m_database;
};

} // namespace kelvaro
