/*
 * Exposes the local user accounts through the query cache. A watched read sits under the users
 * key, with a codec that turns the list to and from JSON. Create and update writes go through the
 * cache's mutation with that same key, so the watched list is read again after they succeed.
 */
#include "hooks/useUsers.h"

#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"

#include <QJsonArray>

namespace kelvaro::hooks {

namespace {

QueryCodec<QList<LocalUser>> usersCodec() {
    return {[](const QList<LocalUser>& users) {
                QJsonArray array;
                for (const LocalUser& user : users) {
                    array.append(user.toJson());
                }
                return QJsonValue(array);
            },
            [](const QJsonValue& json) -> std::optional<QList<LocalUser>> {
                // Decoding is all or nothing: a non-array value, or any element that
                // LocalUser::fromJson rejects, makes the whole result nullopt rather than a
                // partial list. An empty array gives an empty list.
                if (!json.isArray()) {
                    return std::nullopt;
                }
                QList<LocalUser> users;
                for (const QJsonValue& item : json.toArray()) {
                    // A non-object element becomes an empty object here, so fromJson alone decides
                    // whether it is acceptable.
                    const std::optional<LocalUser> user = LocalUser::fromJson(item.toObject());
                    if (!user) {
                        return std::nullopt;
                    }
                    users.append(*user);
                }
                return users;
            }};
}

} // namespace

QueryKey usersKey() {
    return {QStringLiteral("users")};
}

QueryObserver* useUsers(const Services& services, QObject* owner) {
    db::LocalDatabase* database = services.database;
    // The fetch captures the database pointer by value rather than `services`, because the stored
    // query can run after this function has returned and a captured reference would dangle.
    return services.queryCache->watch(
        QueryOptions<QList<LocalUser>>{usersKey(),
                                       [database] {
                                           return readNow([database] {
                                               return UserRepository(*database).findAll();
                                           });
                                       },
                                       usersCodec()},
        owner);
}

QFuture<LocalUser> useCreateUser(const Services& services, const CreateUserData& data) {
    return services.queryCache->mutation(UserRepository(*services.database).create(data),
                                         {usersKey()});
}

QFuture<std::optional<LocalUser>> useUpdateUser(const Services& services, const QString& id,
                                                const UpdateUserData& data) {
    return services.queryCache->mutation(UserRepository(*services.database).update(id, data),
                                         {usersKey()});
}

} // namespace kelvaro::hooks
