#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace kelvaro {

// The person signed in on a remote backend (ERPNext user name, or the marketplace user's id).
struct RemoteUser {
    QString user;
    QString full_name;
    QString firstName;      // marketplace only
    QString lastName;       // marketplace only
    QString whatsappNumber; // marketplace only
    QString user_image;     // ERPNext only
    QStringList roles;

    QJsonObject toJson() const;
    static RemoteUser fromJson(const QJsonObject& o);
    bool operator==(const RemoteUser&) const = default;
};

} // namespace kelvaro
