/*
 * Checks that `useUsers` gives a screen a `QueryObserver` for the user list, and that the observer
 * reacts to later events. The observer starts pending, turns successful, and refreshes after
 * `useCreateUser` and `useUpdateUser` write. Other cases end it in error on an unopened database,
 * or serve it from a restored cache. Each test builds a `RepositoryFixture`, a `QueryCache` on its
 * settings and a `Services` bundle, then passes them to the hooks with a `QObject` standing for
 * the screen.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/UserRepository.h"
#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useUsers.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace kelvaro;
using namespace kelvaro::hooks;

// The pattern every data-access module follows, end to end on a real database: a screen asks
// for a query, sees it pending then successful, and is updated after a write marks it stale.
class TestUseUsers : public QObject {
    Q_OBJECT
private slots:
    // Test mode points writable standard locations at test folders, so settings and caches stay
    // out of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void screenSeesTheListAndIsUpdatedAfterAWrite() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        QueryCache cache(&t.settings);
        const Services services{&t.settings, &t.database, &cache, nullptr};
        QObject screen;

        QueryObserver* users = useUsers(services, &screen);
        QVERIFY(users->isPending());
        // The spy starts after the pending state, so `changed.count() >= 3` must come from three
        // later states: first success, after the create, after the update.
        QSignalSpy changed(users, &QueryObserver::changed);
        QTRY_VERIFY(users->isSuccess());
        QVERIFY(users->data<QList<LocalUser>>().isEmpty());

        // The existing observer updates after the write without a new `useUsers` call; `QTRY`
        // spins the event loop until it does.
        auto created = useCreateUser(services, {QStringLiteral("a@shop.tn"), QStringLiteral("h$h"),
                                                QStringLiteral("Amira"), UserRole::Admin});
        KVERIFY_OK(created);
        QTRY_COMPARE(users->data<QList<LocalUser>>().size(), 1);
        QCOMPARE(users->data<QList<LocalUser>>().first().fullName, QStringLiteral("Amira"));

        auto updated =
            useUpdateUser(services, created.result().id, {.fullName = QStringLiteral("Amira B.")});
        KVERIFY_OK(updated);
        QTRY_COMPARE(users->data<QList<LocalUser>>().first().fullName, QStringLiteral("Amira B."));
        QVERIFY(changed.count() >= 3);
    }

    void aFailedReadEndsInErrorAfterItsRetry() {
        // Reading from the unopened database fails, so the observer's error text carries the
        // database's message.
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later}; // never opened
        QueryCache cache(&t.settings);
        const Services services{&t.settings, &t.database, &cache, nullptr};
        QObject screen;
        QueryObserver* users = useUsers(services, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(users->isError(), 5000);
        QVERIFY(users->error().startsWith(QStringLiteral("Database not initialized")));
    }

    void persistedListReadsBackAfterARestart() {
        test::RepositoryFixture t{test::RepositoryFixture::Open::Later};
        QVERIFY(t.open());
        KVERIFY_OK(UserRepository(t.database)
                       .create({QStringLiteral("a@shop.tn"), QStringLiteral("h$h"),
                                QStringLiteral("A"), UserRole::Technicien}));
        {
            QueryCache cache(&t.settings);
            cache.restore();
            QObject screen;
            QueryObserver* users = useUsers({&t.settings, &t.database, &cache, nullptr}, &screen);
            QTRY_VERIFY(users->isSuccess());
            cache.persistNow();
        }
        QueryCache next(&t.settings);
        next.restore();
        QObject screen;
        QueryObserver* users = useUsers({&t.settings, &t.database, &next, nullptr}, &screen);
        // No `QTRY` here: success must hold at the moment `useUsers` returns.
        QVERIFY(users->isSuccess()); // served from the restored cache without waiting
        QCOMPARE(users->data<QList<LocalUser>>().first().email, QStringLiteral("a@shop.tn"));
    }
};

QTEST_GUILESS_MAIN(TestUseUsers)
#include "tst_useusers.moc"
