#pragma once

#include "store/LocalUser.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelvaro {
class LocalAuthStore;
}

namespace kelvaro::auth {

// Shows its protected content only to a logged-in user whose role is allowed; anyone else sees
// the replacement, or the access-denied panel. The content is built only when it may be shown
// and follows role changes of the local auth state.
class RoleGuard : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<QWidget*()>;

    RoleGuard(LocalAuthStore& auth, QList<UserRole> allowedRoles, Factory content,
              Factory replacement = {}, QWidget* parent = nullptr);

    bool isAllowed() const;
    QWidget* current() const { return m_current; }

private:
    void refresh();

    LocalAuthStore& m_auth;
    QList<UserRole> m_allowed;
    Factory m_content;
    Factory m_replacement;
    QPointer<QWidget> m_current;
    std::optional<bool> m_showing;
};

} // namespace kelvaro::auth
