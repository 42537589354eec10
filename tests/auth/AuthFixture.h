/*
 * Builds the shared objects one test needs: a scratch RepositoryFixture, whose settings and
 * database back a LocalAuthStore, a QueryCache and a Services bundle. A signal spy records every
 * notice, and helpers create users and sessions and query notices and row counts. Services only
 * holds pointers to the fixture's own members, so it is valid only while the fixture lives. fill
 * and click find widgets by object name and fail the test if one is missing.
 */
#pragma once

#include "../repositories/RepositoryFixture.h"

#include "db/Database.h"
#include "db/repositories/SessionRepository.h"
#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "i18n/I18n.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/Router.h"
#include "utils/Crypto.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace kelvaro::test {

// One program run's shared objects on a scratch database, in English, with every notice
// recorded.
struct AuthFixture {
    // Members are initialised in declaration order, and scratch is declared first, so auth and
    // cache can already use scratch.settings here.
    AuthFixture()
        : i18n(nullptr)
        , auth(scratch.settings)
        , cache(&scratch.settings)
        , notices(&Notices::instance(), &Notices::posted) {
        services.settings = &scratch.settings;
        services.database = &scratch.database;
        services.queryCache = &cache;
        services.localAuth = &auth;
        services.router = &router;
    }
    // Waiting for pending saves keeps a background save from running while the database member is
    // being destroyed.
    ~AuthFixture() { scratch.database.waitForPendingSaves(); }

    // An empty password falls back to "secret1", the password the tests type when logging in; a
    // failed insert aborts the whole run through qFatal instead of failing one check.
    LocalUser addUser(const QString& email, UserRole role, const QString& password = {},
                      const QString& fullName = QStringLiteral("Staff Member")) {
        const QString hash =
            hashPasswordNow(password.isEmpty() ? QStringLiteral("secret1") : password);
        auto created = UserRepository(scratch.database).create({email, hash, fullName, role});
        const auto failure = settle(created);
        if (failure) {
            qFatal("creating a user failed: %s", qPrintable(*failure));
        }
        return created.result();
    }
    // Logs `user` in as a previous run would have left it: a session row and the stored state.
    QString logIn(const LocalUser& user) {
        auto session = SessionRepository(scratch.database).createLocalSession(user.id);
        if (settle(session)) {
            qFatal("creating a session failed");
        }
        auth.setLocalUser(user, session.result().id);
        return session.result().id;
    }
    // The table name is concatenated into the SQL as given, so callers pass fixed table names.
    qint64 count(const QString& table) {
        return scratch.database.getDatabase()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            .toLongLong();
    }
    // The text of the last notice, or empty.
    QString lastNotice() const {
        // Each spy entry holds the notice signal's arguments; argument 1 is the notice text.
        return notices.isEmpty() ? QString() : notices.last().at(1).toString();
    }
    // Searches every recorded notice, not only the last one, since other notices may follow the
    // one a test looks for.
    bool noticed(const QString& text) const {
        for (const auto& notice : notices) {
            if (notice.at(1).toString() == text) {
                return true;
            }
        }
        return false;
    }

    RepositoryFixture scratch{RepositoryFixture::Open::Later};
    I18n i18n;
    LocalAuthStore auth;
    hooks::QueryCache cache;
    Router router;
    QSignalSpy notices;
    Services services;
};

// Types into the field named `name` under `root`.
inline void fill(QWidget* root, const QString& name, const QString& text) {
    auto* field = root->findChild<QLineEdit*>(name);
    QVERIFY2(field, qPrintable(name));
    field->setText(text);
}

// A missing or disabled button fails the check here, instead of being clicked to no effect.
inline void click(QWidget* root, const QString& name) {
    auto* button = root->findChild<QPushButton*>(name);
    QVERIFY2(button, qPrintable(name));
    QVERIFY2(button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace kelvaro::test
