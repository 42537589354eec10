#include "hooks/useLogout.h"

#include "db/repositories/SessionRepository.h"
#include "hooks/Services.h"
#include "store/LocalAuthStore.h"
#include "utils/Futures.h"

namespace kelvaro::hooks {

void useLogout(const Services& services) {
    LocalAuthStore& auth = *services.localAuth;
    const std::optional<QString> sessionId = auth.localSessionId();
    if (sessionId) {
        whenFinished(
            &auth, SessionRepository(*services.database).deleteLocalSession(*sessionId), [] {},
            [](const QString& message) {
                qWarning("Logout: could not delete the local session: %s", qPrintable(message));
            });
    }
    auth.logoutLocal();
}

} // namespace kelvaro::hooks
