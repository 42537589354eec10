#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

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

    // Back arrows: to the address shown before this one, or to `fallback` when there is none
    // (the screen was the first one shown, or was opened after a reload).
    void back(const QString& fallback);
    bool canGoBack() const { return !m_history.isEmpty(); }

signals:
    void addressChanged(const QString& address);

private:
    static constexpr int MaxHistory = 50;
    void show(const QString& address);

    QString m_address;
    QStringList m_history; // earlier addresses, the latest last
};

} // namespace kelvaro
