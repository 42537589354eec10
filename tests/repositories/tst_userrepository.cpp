/*
 * Tests UserRepository against a fixture database opened per test. createUser wraps the
 * asynchronous create and returns the stored user or aborts the run. The tests cover
 * case-insensitive email lookup and storage, the password hash being withheld for inactive users,
 * partial updates, newest-first listing, unique-email failures that leave the database clean,
 * removal, failure without an open database, and the role-based privilege check.
 */
#include "RepositoryFixture.h"

#include "db/Database.h"
#include "db/repositories/UserRepository.h"

#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using kelvaro::test::settle;

namespace {

// settle waits for the future and returns an error text only on failure, so any failed create
// aborts the test binary.
LocalUser createUser(UserRepository& users, const QString& email, UserRole role) {
    QFuture<LocalUser> created =
        users.create({email, QStringLiteral("salt$digest"), QStringLiteral("Full Name"), role});
    const auto failure = settle(created);
    if (failure) {
        qFatal("create failed: %s", qPrintable(*failure));
    }
    return created.result();
}

} // namespace

class TestUserRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void createdUserIsActiveAndFoundByAnyCase() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        QVERIFY(!users.hasAnyUser());
        const LocalUser created = createUser(users, QStringLiteral("ali@shop.tn"), UserRole::Admin);
        QCOMPARE(created.id.size(), 36);
        QVERIFY(created.isActive);
        QVERIFY(!created.lastLoginAt);
        // createdAt is stored as UTC text ending in Z.
        QVERIFY(created.createdAt.endsWith(QLatin1Char('Z')));
        // Lookup by email ignores case, and the full user read back equals the one create
        // returned.
        QCOMPARE(users.findByEmail(QStringLiteral("Ali@SHOP.tn")), created);
        QCOMPARE(users.findById(created.id), created);
        QCOMPARE(users.getPasswordHash(QStringLiteral("ALI@shop.tn")),
                 QStringLiteral("salt$digest"));
        QVERIFY(users.hasAnyUser());
        QVERIFY(!t.database.isDirty());
    }

    void deactivatedUserHasNoHashButIsStillFound() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        const LocalUser user =
            createUser(users, QStringLiteral("tech@shop.tn"), UserRole::Technicien);
        // Designated initialisers set only isActive, leaving every other field of the update
        // absent.
        auto updated = users.update(user.id, {.isActive = false});
        KVERIFY_OK(updated);
        QCOMPARE(updated.result()->isActive, false);
        QCOMPARE(
            t.database.getDatabase().scalar(QStringLiteral("SELECT is_active FROM users")).toInt(),
            0);
        // An inactive user yields no password hash, although findByEmail still returns the user.
        QVERIFY(!users.getPasswordHash(QStringLiteral("tech@shop.tn")));
        QCOMPARE(users.findByEmail(QStringLiteral("tech@shop.tn"))->isActive, false);
        QCOMPARE(users.count(), 1);
        QCOMPARE(users.countActive(), 0);
        QVERIFY(users.findActive().isEmpty());
    }

    void updateWritesOnlyPresentFields() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        const LocalUser user = createUser(users, QStringLiteral("a@shop.tn"), UserRole::Technicien);

        // An empty update writes nothing and returns the user as stored.
        auto unchanged = users.update(user.id, {});
        KVERIFY_OK(unchanged);
        QCOMPARE(*unchanged.result(), user);

        auto changed = users.update(
            user.id, {.email = QStringLiteral("NEW@Shop.tn"), .role = UserRole::Admin});
        KVERIFY_OK(changed);
        QCOMPARE(changed.result()->email, QStringLiteral("new@shop.tn"));
        QCOMPARE(changed.result()->role, UserRole::Admin);
        QCOMPARE(changed.result()->fullName, user.fullName);

        auto missing = users.update(QStringLiteral("nobody"), {.fullName = QStringLiteral("X")});
        // An unknown id is not an error: the future succeeds with an empty result.
        KVERIFY_OK(missing);
        QVERIFY(!missing.result());
    }

    void listsAreNewestFirst() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        const LocalUser older = createUser(users, QStringLiteral("old@shop.tn"), UserRole::Admin);
        const LocalUser newer = createUser(users, QStringLiteral("new@shop.tn"), UserRole::Admin);
        // Backdating the first user makes the order certain even when both were created within the
        // same timestamp.
        t.database.getDatabase().run(
            QStringLiteral("UPDATE users SET created_at = '2020-01-01T00:00:00.000Z' WHERE id = ?"),
            {older.id});
        const QList<LocalUser> all = users.findAll();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.first().id, newer.id);
    }

    void emailExistsIgnoresCaseAndExcludedUser() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        const LocalUser user = createUser(users, QStringLiteral("a@shop.tn"), UserRole::Admin);
        QVERIFY(users.emailExists(QStringLiteral("A@SHOP.TN")));
        // Passing the owner's own id excludes that user, so an unchanged email is not reported as
        // taken.
        QVERIFY(!users.emailExists(QStringLiteral("a@shop.tn"), user.id));
        QVERIFY(users.emailExists(QStringLiteral("a@shop.tn"), QStringLiteral("other")));
        QVERIFY(!users.emailExists(QStringLiteral("b@shop.tn")));
    }

    void constraintFailuresSaveNothing() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        createUser(users, QStringLiteral("a@shop.tn"), UserRole::Admin);
        const auto duplicate =
            settle(users.create({QStringLiteral("a@shop.tn"), QStringLiteral("h$h"),
                                 QStringLiteral("B"), UserRole::Technicien}));
        QVERIFY(duplicate);
        // The failure text carries the engine's UNIQUE constraint message. The count and clean
        // flag show that nothing of the failed insert was kept.
        QVERIFY2(duplicate->contains(QStringLiteral("UNIQUE")), qPrintable(*duplicate));
        QCOMPARE(users.count(), 1);
        QVERIFY(!t.database.isDirty());
    }

    void removeAndLastLogin() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        UserRepository users(t.database);
        const LocalUser user = createUser(users, QStringLiteral("a@shop.tn"), UserRole::Admin);
        KVERIFY_OK(users.updateLastLogin(user.id));
        QVERIFY(users.findById(user.id)->lastLoginAt.has_value());
        auto removed = users.remove(user.id);
        KVERIFY_OK(removed);
        QVERIFY(removed.result());
        auto again = users.remove(user.id);
        KVERIFY_OK(again);
        QVERIFY(again.result());
        QVERIFY(!users.hasAnyUser());
    }

    void operationsWithoutOpenDatabaseFail() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        UserRepository users(t.database);
        // With no database opened, the synchronous query throws DbError, while update and
        // updateLastLogin report failure through their futures instead.
        QVERIFY_THROWS_EXCEPTION(db::DbError, users.hasAnyUser());
        QVERIFY(settle(users.update(QStringLiteral("x"), {})));
        QVERIFY(settle(users.updateLastLogin(QStringLiteral("x"))));
    }

    void privileges_data() {
        QTest::addColumn<std::optional<LocalUser>>("user");
        QTest::addColumn<bool>("granted");
        LocalUser admin;
        admin.role = UserRole::Admin;
        LocalUser technician;
        technician.role = UserRole::Technicien;
        // With no user, every privilege is refused.
        QTest::newRow("nobody") << std::optional<LocalUser>() << false;
        QTest::newRow("admin") << std::optional(admin) << true;
        QTest::newRow("technician") << std::optional(technician) << false;
    }

    void privileges() {
        QFETCH(std::optional<LocalUser>, user);
        QFETCH(bool, granted);
        // Each of the three privileges is granted to the admin only.
        for (Privilege privilege :
             {Privilege::ManageCatalog, Privilege::ManageUsers, Privilege::ViewReports}) {
            QCOMPARE(UserRepository::hasPrivilege(user, privilege), granted);
        }
    }
};

QTEST_GUILESS_MAIN(TestUserRepository)
#include "tst_userrepository.moc"
