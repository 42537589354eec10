#include "components/auth/RoleGuard.h"

#include "components/auth/AccessDeniedPanel.h"
#include "store/LocalAuthStore.h"

#include <QVBoxLayout>

namespace kelvaro::auth {

RoleGuard::RoleGuard(LocalAuthStore& auth, QList<UserRole> allowedRoles, Factory content,
                     Factory replacement, QWidget* parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_allowed(std::move(allowedRoles))
    , m_content(std::move(content))
    , m_replacement(std::move(replacement)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_auth, &PersistedState::changed, this, &RoleGuard::refresh);
    refresh();
}

bool RoleGuard::isAllowed() const {
    const auto& user = m_auth.localUser();
    return m_auth.isLocallyAuthenticated() && user && m_allowed.contains(user->role);
}

void RoleGuard::refresh() {
    const bool allowed = isAllowed();
    if (m_showing == allowed) {
        return;
    }
    m_showing = allowed;
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    if (allowed) {
        m_current = m_content();
    } else {
        m_current = m_replacement ? m_replacement() : new AccessDeniedPanel;
    }
    layout()->addWidget(m_current);
}

} // namespace kelvaro::auth
