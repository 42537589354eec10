#pragma once

#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"

#include <QFuture>
#include <QJsonArray>
#include <QString>

namespace kelvaro {
struct Services;
}

// The notices sent to a repair's customer (WhatsApp, SMS, e-mail), kept in the repair's
// timeline. They live under the repair's key, so a repair write reads them again too.
namespace kelvaro::hooks {

// {"repair", repairId, "notices"}
QueryKey repairNoticesKey(const QString& repairId);

// [{channel, status, user_name, created_at}], newest first (QJsonArray).
QueryObserver* useRepairNotices(const Services& services, QObject* owner, const QString& repairId);

// Records that the logged-in user just sent a notice through `channel` ("whatsapp", "sms",
// "email"); fails with "Repair not found" for an unknown repair. Shows no notice of its own:
// the sending screen says what happened.
QFuture<void> useRecordRepairNotice(const Services& services, const QString& repairId,
                                    const QString& channel);

} // namespace kelvaro::hooks
