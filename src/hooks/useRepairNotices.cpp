/*
 * Reads a repair's customer notices as a cached JSON list and records new ones. The read turns
 * RepairNoticeRepository rows into plain objects under a three-part key that starts with the
 * repair's own key. The write attaches the signed-in local user's id when there is one, treats an
 * empty result from the repository as an unknown repair, and hands the future to the query cache's
 * mutation. That mutation names only the repair's key, which is a prefix of the notices key.
 */
#include "hooks/useRepairNotices.h"

#include "db/DbError.h"
#include "db/repositories/RepairNoticeRepository.h"
#include "db/repositories/RepositorySupport.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useRepairs.h"
#include "store/LocalAuthStore.h"

#include <QJsonObject>

namespace kelvaro::hooks {

QueryKey repairNoticesKey(const QString& repairId) {
    return {QStringLiteral("repair"), repairId, QStringLiteral("notices")};
}

QueryObserver* useRepairNotices(const Services& services, QObject* owner, const QString& repairId) {
    // An empty id builds no query at all, so callers get a null observer and must check it before
    // use.
    if (repairId.isEmpty()) {
        return nullptr;
    }
    db::LocalDatabase* database = services.database;
    return services.queryCache->watch(
        QueryOptions<QJsonArray>{
            repairNoticesKey(repairId),
            [database, repairId] {
                // The database pointer is captured by value rather than the Services reference, so
                // the query can run again after this call returns.
                return readNow([database, repairId] {
                    QJsonArray notices;
                    for (const RepairNotice& notice :
                         RepairNoticeRepository(*database).findByRepair(repairId)) {
                        // A notice recorded without a user gets an empty user_name string rather
                        // than a null, so the screen can always read it as text.
                        notices.append(QJsonObject{
                            {QStringLiteral("channel"), notice.channel},
                            {QStringLiteral("status"), notice.status},
                            {QStringLiteral("user_name"), notice.user_name.value_or(QString())},
                            {QStringLiteral("created_at"), notice.created_at},
                        });
                    }
                    return notices;
                });
            }},
        owner);
}

QFuture<void> useRecordRepairNotice(const Services& services, const QString& repairId,
                                    const QString& channel) {
    // Without an auth store or a local user, userId stays empty and the notice is recorded with no
    // user.
    std::optional<QString> userId;
    if (services.localAuth != nullptr && services.localAuth->localUser()) {
        userId = services.localAuth->localUser()->id;
    }
    const QFuture<void> write =
        repo::guarded([&] {
            return RepairNoticeRepository(*services.database).record(repairId, channel, userId);
        }).then([](const std::optional<RepairNotice>& notice) {
            // An empty optional from record() means no repair matched the id; throwing turns it
            // into a failed future with that message.
            if (!notice) {
                throw db::DbError(QStringLiteral("Repair not found"));
            }
        });
    // Only the repair's key is passed, so the repair lists under repairsKey() are not named by
    // this write.
    return services.queryCache->mutation(write, {repairKey(repairId)});
}

} // namespace kelvaro::hooks
