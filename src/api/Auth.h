#pragma once

#include "store/RemoteUser.h"

#include <QFuture>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kelvaro::api {

class ApiClient;
class MarketplaceClient;

struct MarketplaceLogin {
    QString token;
    RemoteUser user;
};

// Sign-in operations of the ERPNext site (through the ERP client) and of the marketplace
// (through the marketplace client). None of them changes the credential state itself.
namespace auth {

// POST /api/method/login; answers `message`, `home_page` and `full_name`.
QFuture<QJsonObject> login(ApiClient& client, const QString& user, const QString& password);
QFuture<void> logout(ApiClient& client);
QFuture<RemoteUser> getCurrentUser(ApiClient& client);
// Checks a key pair against the site; fails with "Invalid credentials" when the site names
// no user. Details the site will not give leave full_name = the user name and no roles.
QFuture<RemoteUser> loginWithApiKey(ApiClient& client, const QString& key, const QString& secret);

// POST /auth/login with e-mail, password and, only when the machine has one, the
// installation identifier as `deviceId`.
QFuture<MarketplaceLogin> loginToMarketplace(MarketplaceClient& client, const QString& email,
                                             const QString& password,
                                             const std::optional<QString>& deviceId);

// The marketplace user record the program keeps, from the answer's `user`.
RemoteUser marketplaceUser(const QJsonObject& user);

} // namespace auth
} // namespace kelvaro::api
