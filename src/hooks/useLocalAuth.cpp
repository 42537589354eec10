/*
 * Local accounts: opening the database, signing in with e-mail and password, starting sessions,
 * and the synchronous checks made before and after login. Sign-in is a chain of asynchronous steps
 * (hash read, password check, account lookup, session creation, last-login stamp). Each step
 * starts only after the previous future finishes on the notice area's context. Every path of the
 * chain settles one shared promise with an answer, with nullopt, or with a DbError. The read and
 * is functions run through readOrLog, which turns a database failure into nullopt or false instead
 * of an exception.
 */
#include "hooks/useLocalAuth.h"

#include "db/DbError.h"
#include "db/LocalDatabase.h"
#include "db/repositories/SessionRepository.h"
#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/ScreenReads.h"
#include "hooks/Services.h"
#include "hooks/useUsers.h"
#include "store/Notices.h"
#include "utils/Crypto.h"
#include "utils/Futures.h"

#include <QPromise>

#include <memory>

namespace kelvaro::hooks {

namespace {

using SignInPromise = std::shared_ptr<QPromise<std::optional<LocalSignIn>>>;

// Delivers the answer, where nullopt means no match, and finishes the promise so the future from
// useLocalSignIn resolves.
void settle(const SignInPromise& promise, std::optional<LocalSignIn> answer) {
    promise->addResult(std::move(answer));
    promise->finish();
}

// Fails the sign-in future with a DbError carrying the message, so the caller sees database and
// verification failures as one exception type.
void refuse(const SignInPromise& promise, const QString& message) {
    promise->setException(std::make_exception_ptr(db::DbError(message)));
    promise->finish();
}

} // namespace

QFuture<void> useOpenDatabase(const Services& services) {
    return services.database->initDatabase();
}

QFuture<std::optional<LocalSignIn>> useLocalSignIn(const Services& services, const QString& email,
                                                   const QString& password) {
    // A copy of the services, captured by value in the continuations below, so they do not depend
    // on the caller's reference after this function returns.
    const Services s = services;
    // Shared so that each continuation can hold the same promise; the future is taken before any
    // step can finish it.
    auto promise = std::make_shared<QPromise<std::optional<LocalSignIn>>>();
    promise->start();
    QFuture<std::optional<LocalSignIn>> answer = promise->future();
    std::optional<QString> hash;
    try {
        // Only active accounts have a hash to check.
        hash = UserRepository(*s.database).getPasswordHash(email);
    } catch (const std::exception& e) {
        // A failed hash read fails the future at once, before any asynchronous step starts.
        refuse(promise, QString::fromUtf8(e.what()));
        return answer;
    }
    // No hash answers nullopt, the same as a wrong password, so callers cannot tell an unknown or
    // disabled account from a bad password.
    if (!hash) {
        settle(promise, std::nullopt);
        return answer;
    }
    // The steps run on the interface thread; the notice area outlives every screen.
    QObject* context = &Notices::instance();
    // One failure handler is shared by every step, so a failed verification, session creation or
    // stamp all end in refuse.
    auto failed = [promise](const QString& message) { refuse(promise, message); };
    whenFinished(
        context, verifyPassword(password, *hash),
        [s, email, promise, context, failed](bool matches) {
            if (!matches) {
                settle(promise, std::nullopt);
                return;
            }
            std::optional<LocalUser> user;
            try {
                // The account is read again after the password check; if the e-mail no longer
                // finds it, the sign-in answers nullopt rather than failing.
                user = UserRepository(*s.database).findByEmail(email);
            } catch (const std::exception& e) {
                failed(QString::fromUtf8(e.what()));
                return;
            }
            if (!user) {
                settle(promise, std::nullopt);
                return;
            }
            whenFinished(
                context, SessionRepository(*s.database).createLocalSession(user->id),
                [s, user = *user, promise, context, failed](const LocalSession& session) {
                    // The stamp starts only once the session exists. When Services has a query
                    // cache, the stamp goes through its mutation with usersKey; without one, the
                    // bare write is awaited.
                    QFuture<void> stamped = UserRepository(*s.database).updateLastLogin(user.id);
                    if (s.queryCache != nullptr) {
                        stamped = s.queryCache->mutation(stamped, {usersKey()});
                    }
                    whenFinished(
                        context, stamped,
                        [user, promise, sessionId = session.id] {
                            settle(promise, LocalSignIn{user, sessionId});
                        },
                        failed);
                },
                failed);
        },
        failed);
    return answer;
}

// Maps the created session to its id; a failed creation fails the returned future through then.
QFuture<QString> useStartLocalSession(const Services& services, const QString& userId) {
    return SessionRepository(*services.database)
        .createLocalSession(userId)
        .then([](const LocalSession& session) { return session.id; });
}

std::optional<bool> readHasAnyUser(const Services& services) {
    return readOrLog("Error checking setup status",
                     [&] { return UserRepository(*services.database).hasAnyUser(); });
}

std::optional<bool> readLocalSessionValid(const Services& services, const QString& sessionId,
                                          const QString& userId) {
    return readOrLog("Error checking the local session", [&] {
        const SessionRepository sessions(*services.database);
        const std::optional<LocalSession> session = sessions.findLocalSessionById(sessionId);
        // True only when the session exists, belongs to userId and the repository still counts it
        // valid, so another account's session id reads as false.
        return session && session->userId == userId && sessions.isLocalSessionValid(sessionId);
    });
}

bool isEmailTaken(const Services& services, const QString& email,
                  const std::optional<QString>& excludeId) {
    return readOrLog(
               "Error checking e-mail",
               [&] { return UserRepository(*services.database).emailExists(email, excludeId); })
        .value_or(false);
}

} // namespace kelvaro::hooks
