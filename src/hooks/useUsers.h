#pragma once

#include "db/repositories/LocalUserData.h"
#include "hooks/QueryObserver.h"
#include "hooks/QueryOptions.h"

#include <QFuture>

namespace kelvaro {
struct Services;
}

namespace kelvaro::hooks {

// {"users"}: every cached read of local accounts lives under it.
QueryKey usersKey();

// All local accounts, newest first (QList<LocalUser>). A LocalUser carries no password hash,
// so the list may be persisted.
QueryObserver* useUsers(const Services& services, QObject* owner);

// Writes through the user repository; on success the users' results are marked stale.
QFuture<LocalUser> useCreateUser(const Services& services, const CreateUserData& data);
QFuture<std::optional<LocalUser>> useUpdateUser(const Services& services, const QString& id,
                                                const UpdateUserData& data);

} // namespace kelvaro::hooks
