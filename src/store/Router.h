#pragma once

#include <QObject>
#include <QString>

namespace kelvaro {

// The interface's current address ("/repairs/abc", "/settings?tab=profile"). It outlives
// logins, so after logging in the screen of the address that was current is shown.
class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(QString address = QStringLiteral("/"), QObject* parent = nullptr);

    QString address() const { return m_address; }
    // The address without its query ("/settings").
    QString path() const;
    // The query without "?" ("tab=profile"), empty when there is none.
    QString query() const;

    // Goes to `address` (a path, optionally with a query); nothing happens when it is current.
    void navigate(const QString& address);

signals:
    void addressChanged(const QString& address);

private:
    QString m_address;
};

} // namespace kelvaro
