/*
 * Checks the customer hooks against a fixture database seeded with 55 active customers, each with
 * a numbered name, a numbered WhatsApp number and a creation time one minute later than the one
 * before. Each test gets a Services holding only the database and a fresh QueryCache. List results
 * are read through QueryObserver once it reports success. The tests cover the two-character search
 * threshold, a creation refreshing a watched search, and a lookup and an update of an unknown id
 * failing with a notice.
 */
#include "../repositories/RepositoryFixture.h"

#include "hooks/QueryCache.h"
#include "hooks/Services.h"
#include "hooks/useCustomers.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUuid>

using namespace kelvaro;
using namespace kelvaro::hooks;

class TestUseCustomers : public QObject {
    Q_OBJECT
    kelvaro::I18n m_french{nullptr};

    // These three are rebuilt in init and released in cleanup, so no test sees another's rows or
    // cached queries.
    std::unique_ptr<test::RepositoryFixture> m_db;
    std::unique_ptr<QueryCache> m_cache;
    Services m_services;

    // QTRY_VERIFY returns from the enclosing function when it fails, which only compiles in a void
    // scope. The immediately invoked lambda gives it one, and the data is then read whatever the
    // outcome.
    static QJsonArray listOf(QueryObserver* observer) {
        [&] { QTRY_VERIFY(observer->isSuccess()); }();
        return observer->data<QJsonArray>();
    }

private slots:
    // The texts these tests pin are the French ones.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        m_french.setLanguage(QStringLiteral("fr"));
    }

    void init() {
        // Services is reset before it is filled, so no pointer set by an earlier test survives.
        m_db = std::make_unique<test::RepositoryFixture>();
        m_cache = std::make_unique<QueryCache>();
        m_services = {};
        m_services.database = &m_db->database;
        m_services.queryCache = m_cache.get();
        // For i = 7 the row gets the name "Client 07", a number ending in "007" and minute 07. A
        // higher i therefore means a newer customer.
        for (int i = 0; i < 55; ++i) {
            m_db->db().run(
                QStringLiteral("INSERT INTO customers (id, customer_name, whatsapp_number, "
                               "is_active, created_at) VALUES (?, ?, ?, 1, ?)"),
                {QUuid::createUuid().toString(QUuid::WithoutBraces),
                 QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("+216 50 %1").arg(i, 3, 10, QLatin1Char('0')),
                 QStringLiteral("2026-01-01T10:%1:00.000Z").arg(i, 2, 10, QLatin1Char('0'))});
        }
    }

    void cleanup() {
        m_cache.reset();
        m_db.reset();
    }

    void listsTheNewestUnlessTwoCharactersAreTyped() {
        QObject owner;
        // One character is below the search threshold, so the newest list comes back: 50 of the 55
        // rows, led by the last one inserted.
        const QJsonArray newest = listOf(useCustomers(m_services, QStringLiteral("5"), &owner));
        QCOMPARE(newest.size(), 50);
        QCOMPARE(newest.first()[QStringLiteral("customer_name")].toString(),
                 QStringLiteral("Client 54"));
        // In the mapped record the name key mirrors the id, and the number appears under a
        // camelCase key.
        QCOMPARE(newest.first()[QStringLiteral("name")], newest.first()[QStringLiteral("id")]);
        QCOMPARE(newest.first()[QStringLiteral("whatsappNumber")].toString(),
                 QStringLiteral("+216 50 054"));
        // Only numbers ending 050 to 054 contain "50 05". No name does, because names carry a
        // space between the word and the two digits.
        const QJsonArray found = listOf(useCustomers(m_services, QStringLiteral("50 05"), &owner));
        QCOMPARE(found.size(), 5); // +216 50 050 to 054
        // Below two characters the search hook returns no observer at all, rather than an empty
        // one.
        QVERIFY(useSearchCustomers(m_services, QStringLiteral("C"), &owner) == nullptr);
    }

    void creatingRefreshesTheListsOnScreen() {
        QObject owner;
        QueryObserver* search = useCustomers(m_services, QStringLiteral("Walk"), &owner);
        QCOMPARE(listOf(search).size(), 0);
        // The spy is created after the first read, so it records only the creation's notice.
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        KVERIFY_OK(useCreateCustomer(
            m_services, {{"customer_name", "Walk-in"}, {"whatsappNumber", "+216 99 000 000"}}));
        // QTRY is needed because the watched query is refetched asynchronously after the write.
        QTRY_COMPARE(listOf(search).size(), 1);
        QCOMPARE(notices.first().at(1).toString(), QStringLiteral("Client créé avec succès"));
    }

    void unknownCustomersAreNotFound() {
        QObject owner;
        QueryObserver* one = useCustomer(m_services, QStringLiteral("missing"), &owner);
        // The timeout is longer than QTRY's default of five seconds, leaving the query time to
        // settle into its error state.
        QTRY_VERIFY_WITH_TIMEOUT(one->isError(), 10000);
        QCOMPARE(one->error(), QStringLiteral("Customer not found"));
        QSignalSpy notices(&Notices::instance(), &Notices::posted);
        QCOMPARE(test::settle(useUpdateCustomer(m_services, QStringLiteral("missing"),
                                                {{"customer_name", "X"}})),
                 QStringLiteral("Customer not found"));
        // The spy starts after the read has failed, so the single notice it waits for comes from
        // the update.
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(0).value<NoticeKind>(), NoticeKind::Error);
    }
};

QTEST_GUILESS_MAIN(TestUseCustomers)
#include "tst_usecustomers.moc"
