/*
 * Tests SessionRepository's local and marketplace sessions against a clock the test controls. The
 * Fixture builds the repository with a callback that returns the fixture's now field, so tests
 * move time by assigning to it. Local sessions cover replacement per user, expiry parsing in two
 * text forms, cleanup and deletion. Marketplace sessions cover a thirty-minute inactivity limit,
 * its remaining time, and renewal by activity.
 */
#include "RepositoryFixture.h"

#include "db/Database.h"
#include "db/repositories/SessionRepository.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using kelvaro::test::settle;

namespace {

// Every expiry below is checked relative to this instant.
const QDateTime Start =
    QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00.000Z"), Qt::ISODateWithMs);

// A repository whose clock the test moves.
struct Fixture {
    // Members are built in declaration order (t, now, sessions), so the database and clock exist
    // before the repository. The lambda reads now on each call rather than once.
    Fixture()
        : sessions(t.database, [this] { return now; }) {}
    // The argument is pasted after FROM, so callers may pass a WHERE clause along with the table
    // name.
    int rows(const QString& table) {
        return t.database.getDatabase()
            .scalar(QStringLiteral("SELECT count(*) FROM ") + table)
            .toInt();
    }
    // Writes the expiry text raw, bypassing the repository, so tests can store any text form.
    void insertLocal(const QString& id, const QString& expiresAt) {
        t.database.getDatabase().run(
            QStringLiteral(
                "INSERT INTO local_sessions (id, user_id, expires_at) VALUES (?, 'u', ?)"),
            {id, expiresAt});
    }

    // Open::Later leaves opening to each test through t.open().
    test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
    QDateTime now = Start;
    SessionRepository sessions;
};

} // namespace

class TestSessionRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void newSessionReplacesTheUsersOlderOne() {
        Fixture f;
        QVERIFY(f.t.open());
        auto first = f.sessions.createLocalSession(QStringLiteral("u1"));
        KVERIFY_OK(first);
        auto second = f.sessions.createLocalSession(QStringLiteral("u1"));
        KVERIFY_OK(second);
        KVERIFY_OK(f.sessions.createLocalSession(QStringLiteral("u2")));
        // Creating a second session for u1 leaves one u1 row and does not touch u2.
        QCOMPARE(f.rows(QStringLiteral("local_sessions WHERE user_id = 'u1'")), 1);
        QVERIFY(!f.sessions.isLocalSessionValid(first.result().id));
        QCOMPARE(f.sessions.findLocalSessionByUserId(QStringLiteral("u1"))->id, second.result().id);
        // A local session lasts seven days from the clock: 2026-03-01T10:00Z + 7 days =
        // 2026-03-08T10:00Z.
        QCOMPARE(second.result().expiresAt, QStringLiteral("2026-03-08T10:00:00.000Z"));
        // The test expects session writes to leave the database's dirty flag unset.
        QVERIFY(!f.t.database.isDirty());
    }

    void validityFollowsTheExpiry_data() {
        QTest::addColumn<QString>("expiresAt");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one minute ahead") << QStringLiteral("2026-03-01T10:01:00.000Z") << true;
        QTest::newRow("expired yesterday") << QStringLiteral("2026-02-28T10:00:00.000Z") << false;
        // The space-separated form without milliseconds must be read as the same kind of instant
        // as the ISO form with Z.
        QTest::newRow("engine form ahead") << QStringLiteral("2026-03-01 10:01:00") << true;
        QTest::newRow("engine form behind") << QStringLiteral("2026-03-01 09:59:00") << false;
        QTest::newRow("unreadable") << QStringLiteral("soon") << false;
    }

    void validityFollowsTheExpiry() {
        QFETCH(QString, expiresAt);
        QFETCH(bool, valid);
        Fixture f;
        QVERIFY(f.t.open());
        f.insertLocal(QStringLiteral("s"), expiresAt);
        QCOMPARE(f.sessions.isLocalSessionValid(QStringLiteral("s")), valid);
        QVERIFY(!f.sessions.isLocalSessionValid(QStringLiteral("missing")));

        // Cleanup keeps exactly the valid sessions, whatever the text form.
        KVERIFY_OK(f.sessions.cleanupExpiredLocalSessions());
        // Cleanup must read the expiry the same way as isLocalSessionValid, so the one row
        // survives exactly when it is valid.
        QCOMPARE(f.rows(QStringLiteral("local_sessions")), valid ? 1 : 0);
    }

    void deletions() {
        Fixture f;
        QVERIFY(f.t.open());
        auto session = f.sessions.createLocalSession(QStringLiteral("u1"));
        KVERIFY_OK(session);
        KVERIFY_OK(f.sessions.deleteLocalSession(session.result().id));
        QVERIFY(!f.sessions.findLocalSessionById(session.result().id));
        KVERIFY_OK(f.sessions.createLocalSession(QStringLiteral("u1")));
        KVERIFY_OK(f.sessions.deleteUserLocalSessions(QStringLiteral("u1")));
        QCOMPARE(f.rows(QStringLiteral("local_sessions")), 0);
    }

    void marketplaceSessionLapsesAfterThirtyMinutes() {
        Fixture f;
        QVERIFY(f.t.open());
        KVERIFY_OK(f.sessions.createMarketplaceSession(QStringLiteral("u1")));
        // 29 min 59 s after creation, one second is left, reported as 1000, so remaining time is
        // in milliseconds.
        f.now = Start.addSecs(29 * 60 + 59);
        QVERIFY(f.sessions.isMarketplaceSessionValid(QStringLiteral("u1")));
        QCOMPARE(f.sessions.getMarketplaceSessionRemainingTime(QStringLiteral("u1")), 1000);
        // At exactly thirty minutes, the session is already invalid.
        f.now = Start.addSecs(30 * 60);
        QVERIFY(!f.sessions.isMarketplaceSessionValid(QStringLiteral("u1")));
        QCOMPARE(f.sessions.getMarketplaceSessionRemainingTime(QStringLiteral("u1")), 0);

        // Activity on a lapsed session makes it valid again.
        KVERIFY_OK(f.sessions.updateMarketplaceActivity(QStringLiteral("u1")));
        QVERIFY(f.sessions.isMarketplaceSessionValid(QStringLiteral("u1")));
        KVERIFY_OK(f.sessions.createMarketplaceSession(QStringLiteral("u2")));
        // u1's last activity is now 31 minutes old, while u2 renews right after, so cleanup
        // removes only u1.
        f.now = f.now.addSecs(31 * 60);
        KVERIFY_OK(f.sessions.updateMarketplaceActivity(QStringLiteral("u2")));
        KVERIFY_OK(f.sessions.cleanupExpiredMarketplaceSessions());
        QVERIFY(!f.sessions.findMarketplaceSessionByUserId(QStringLiteral("u1")));
        QVERIFY(f.sessions.findMarketplaceSessionByUserId(QStringLiteral("u2")));
        KVERIFY_OK(f.sessions.deleteMarketplaceSession(QStringLiteral("u2")));
        QCOMPARE(f.rows(QStringLiteral("marketplace_sessions")), 0);
        QCOMPARE(f.sessions.getMarketplaceSessionRemainingTime(QStringLiteral("u2")), 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionRepository)
#include "tst_sessionrepository.moc"
