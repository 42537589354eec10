/*
 * Wraps the sign-in calls of the ERPNext site and the marketplace. The ERP key-pair check and the
 * current-user lookup share loggedUser. It chains two requests, get_logged_user and then the User
 * document, through one shared QPromise, so a failure in either step, or an empty user name, ends
 * the single returned future. erpUser and marketplaceUser turn each side's user record into the
 * RemoteUser the program keeps. No function here writes credential state.
 */
#include "api/Auth.h"

#include "api/ApiClient.h"
#include "api/MarketplaceClient.h"

#include <QJsonArray>
#include <QPromise>

#include <memory>

namespace kelvaro::api::auth {

namespace {

// A missing or empty full_name falls back to the user name. Role entries without a `role` text are
// skipped, so a null document, as passed after a failed detail fetch, gives no roles.
RemoteUser erpUser(const QString& name, const QJsonValue& doc) {
    RemoteUser user;
    user.user = name;
    user.full_name = jsonText(doc, QStringLiteral("full_name"));
    if (user.full_name.isEmpty()) {
        user.full_name = name;
    }
    user.user_image = jsonText(doc, QStringLiteral("user_image"));
    for (const QJsonValue& role : doc.toObject().value(QStringLiteral("roles")).toArray()) {
        const QString r = jsonText(role, QStringLiteral("role"));
        if (!r.isEmpty()) {
            user.roles << r;
        }
    }
    return user;
}

// The user of the answer's `message`, then that user's document (optional when `lenient`).
QFuture<RemoteUser> loggedUser(ApiClient& client, const QByteArray& authorization, bool lenient) {
    // With an empty authorization no header is set here, so ApiClient's hook adds the stored pair.
    // A header given here is kept by that hook and becomes the request's credential.
    RestRequest who;
    who.path = "/api/method/frappe.auth.get_logged_user";
    if (!authorization.isEmpty()) {
        who.headers.insert("Authorization", authorization);
    }
    // Both continuation chains share this promise through a shared_ptr, and every outcome ends it
    // with finish. That shared promise is what lets the nested second request resolve the future
    // returned below.
    auto promise = std::make_shared<QPromise<RemoteUser>>();
    promise->start();
    const auto failWith = [promise](std::exception_ptr e) {
        promise->setException(e);
        promise->finish();
    };
    client.send(who)
        .then(&client,
              [&client, promise, authorization, lenient, failWith](const QJsonValue& answer) {
                  // A site that names no user is treated as a 401 status error, the same kind a
                  // rejected request fails with.
                  const QString name = jsonText(answer, QStringLiteral("message"));
                  if (name.isEmpty()) {
                      failWith(std::make_exception_ptr(HttpError(
                          HttpError::Kind::Status, 401, QStringLiteral("Invalid credentials"))));
                      return;
                  }
                  RestRequest doc;
                  // The user name goes through resourcePath, so a name such as "a/b" stays one
                  // encoded path component.
                  doc.path = ApiClient::resourcePath(QStringLiteral("User"), name);
                  if (!authorization.isEmpty()) {
                      doc.headers.insert("Authorization", authorization);
                  }
                  client.send(doc)
                      .then(&client,
                            [promise, name](const QJsonValue& v) {
                                promise->addResult(
                                    erpUser(name, v.toObject().value(QStringLiteral("data"))));
                                promise->finish();
                            })
                      .onFailed(&client, [promise, name, lenient, failWith](const HttpError& e) {
                          // Only the key-pair check is lenient, because its first request already
                          // proved the user. getCurrentUser passes false, so a failed detail fetch
                          // fails the whole lookup.
                          if (!lenient) {
                              failWith(std::make_exception_ptr(e));
                              return;
                          }
                          qWarning("Could not fetch user details: %s", qPrintable(e.message()));
                          promise->addResult(erpUser(name, QJsonValue()));
                          promise->finish();
                      });
              })
        .onFailed(&client,
                  [failWith](const HttpError& e) { failWith(std::make_exception_ptr(e)); });
    // The future is returned before either request has answered. Its continuations run with the
    // client as their context object.
    return promise->future();
}

} // namespace

QFuture<QJsonObject> login(ApiClient& client, const QString& user, const QString& password) {
    return client
        .post("/api/method/login",
              QJsonObject{{QStringLiteral("usr"), user}, {QStringLiteral("pwd"), password}})
        .then([](const QJsonValue& v) {
            const QJsonObject o = v.toObject();
            // Only these three fields of the login answer are passed on; all others are dropped.
            return QJsonObject{{QStringLiteral("message"), o.value(QStringLiteral("message"))},
                               {QStringLiteral("home_page"), o.value(QStringLiteral("home_page"))},
                               {QStringLiteral("full_name"), o.value(QStringLiteral("full_name"))}};
        });
}

QFuture<void> logout(ApiClient& client) {
    return client.post("/api/method/logout").then([](const QJsonValue&) {});
}

QFuture<RemoteUser> getCurrentUser(ApiClient& client) {
    return loggedUser(client, {}, false);
}

QFuture<RemoteUser> loginWithApiKey(ApiClient& client, const QString& key, const QString& secret) {
    // The header is built as "token key:secret" and passed to loggedUser, so the hook keeps it
    // instead of adding the stored pair.
    return loggedUser(client, "token " + key.toUtf8() + ':' + secret.toUtf8(), true);
}

RemoteUser marketplaceUser(const QJsonObject& user) {
    RemoteUser u;
    u.user = jsonText(user, QStringLiteral("id"));
    u.firstName = jsonText(user, QStringLiteral("firstName"));
    u.lastName = jsonText(user, QStringLiteral("lastName"));
    u.whatsappNumber = jsonText(user, QStringLiteral("whatsappNumber"));
    // Trimming covers a missing half: firstName "Sam" with no lastName gives "Sam". With both
    // halves missing the name is empty and falls back to the e-mail.
    u.full_name = QString(u.firstName + QLatin1Char(' ') + u.lastName).trimmed();
    if (u.full_name.isEmpty()) {
        u.full_name = jsonText(user, QStringLiteral("email"));
    }
    // roles always holds exactly one entry, which is empty when the record has no role.
    u.roles = QStringList{jsonText(user, QStringLiteral("role"))};
    return u;
}

QFuture<MarketplaceLogin> loginToMarketplace(MarketplaceClient& client, const QString& email,
                                             const QString& password,
                                             const std::optional<QString>& deviceId) {
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (deviceId) {
        body.insert(QStringLiteral("deviceId"), *deviceId);
    }
    return client.post("/auth/login", body).then([](const QJsonValue& answer) {
        const QString token = jsonText(answer, QStringLiteral("accessToken"));
        // A 200 answer without accessToken becomes a BadAnswer error. It is thrown inside the
        // continuation, so the returned future fails with it.
        if (token.isEmpty()) {
            throw HttpError(HttpError::Kind::BadAnswer, 200,
                            QStringLiteral("The server sent no access token"));
        }
        return MarketplaceLogin{
            token, marketplaceUser(answer.toObject().value(QStringLiteral("user")).toObject())};
    });
}

} // namespace kelvaro::api::auth
