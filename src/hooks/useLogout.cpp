#include "hooks/useLogout.h"

#include "db/repositories/SessionRepository.h"
#include "hooks/Services.h"
#include "store/AuthStore.h"
#include "store/LocalAuthStore.h"
#include "utils/Futures.h"

namespace kelvaro::hooks {

void useLogout(const Services& services) {
    if (services.remoteAuth != nullptr) {
        services.remoteAuth->logout();
    }
    LocalAuthStore* auth = services.localAuth;
    if (auth == nullptr) {
        return;
    }
    const std::optional<QString> sessionId = auth->localSessionId();
    if (!sessionId || services.database == nullptr) {
        auth->logoutLocal();
        return;
    }
    // The watcher is a child of the state, so the state is still there when the answer comes.
    whenFinished(
        auth, SessionRepository(*services.database).deleteLocalSession(*sessionId),
        [auth] { auth->logoutLocal(); },
        [auth](const QString& message) {
            qWarning("Logout error: %s", qPrintable(message));
            auth->logoutLocal();
        });
}

} // namespace kelvaro::hooks
