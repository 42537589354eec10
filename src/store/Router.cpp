/*
 * Keeps the current address and a capped history of earlier ones. navigate normalises the address,
 * pushes the old one and shows the new one. back pops the latest address, or navigates to a
 * fallback when the history is empty. Either way, show stores the address and emits
 * addressChanged.
 */
#include "store/Router.h"

namespace kelvaro {

Router::Router(QString address, QObject* parent)
    : QObject(parent)
    , m_address(std::move(address)) {}

QString Router::path() const {
    const qsizetype mark = m_address.indexOf(QLatin1Char('?'));
    return mark < 0 ? m_address : m_address.left(mark);
}

QString Router::query() const {
    const qsizetype mark = m_address.indexOf(QLatin1Char('?'));
    return mark < 0 ? QString() : m_address.mid(mark + 1);
}

void Router::navigate(const QString& address) {
    // An empty address becomes "/", and "settings" becomes "/settings".
    QString next = address.isEmpty() ? QStringLiteral("/") : address;
    if (!next.startsWith(QLatin1Char('/'))) {
        next.prepend(QLatin1Char('/'));
    }
    if (next == m_address) {
        return;
    }
    m_history.append(m_address);
    // Once more than 50 addresses are kept, the oldest is dropped.
    if (m_history.size() > MaxHistory) {
        m_history.removeFirst();
    }
    show(next);
}

void Router::back(const QString& fallback) {
    if (m_history.isEmpty()) {
        navigate(fallback);
        return;
    }
    // The current address is not pushed here, so repeated calls walk down the history.
    show(m_history.takeLast());
}

void Router::show(const QString& address) {
    m_address = address;
    emit addressChanged(m_address);
}

} // namespace kelvaro
