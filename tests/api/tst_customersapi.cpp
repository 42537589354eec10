/*
 * Tests CustomersApi listing, lookup, update and quick creation against a fresh repository
 * fixture. Before each test it is seeded with 55 active customers whose names, mobile numbers and
 * creation times all derive from one index, so every expected count and first row can be worked
 * out from that index.
 */
#include "RepositoryFixture.h"

#include "api/CustomersApi.h"

#include <QStandardPaths>
#include <QUuid>

using namespace kelvaro;
using namespace kelvaro::test;

class TestCustomersApi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_db = std::make_unique<RepositoryFixture>();
        // Row i gets name "Client i", mobile "20 000 i" padded to three digits and created_at
        // second i, so Client 54 is the newest; for example i = 9 gives "Client 09" and "20 000
        // 009".
        for (int i = 0; i < 55; ++i) {
            m_db->db().run(
                QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no, "
                               "is_active, created_at) VALUES (?, ?, ?, 1, ?)"),
                {QUuid::createUuid().toString(QUuid::WithoutBraces),
                 QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')),
                 QStringLiteral("20 000 %1").arg(i, 3, 10, QLatin1Char('0')),
                 QStringLiteral("2026-01-01T00:00:%1.000Z").arg(i, 2, 10, QLatin1Char('0'))});
        }
    }
    void cleanup() { m_db.reset(); }

    // Fewer than two characters is no search at all: the newest customers, unfiltered.
    void shortSearchesListTheNewest_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        // With 55 rows the unfiltered list stops at 50 and starts at the newest.
        QTest::newRow("empty") << "" << 50 << "Client 54";
        QTest::newRow("one character") << "9" << 50 << "Client 54";
        // "09" matches only row 9, both in "Client 09" and in "20 000 009", so one result.
        QTest::newRow("two characters search") << "09" << 1 << "Client 09";
        // "Client" matches all 55 but only 20 come back, starting at Client 00 rather than the
        // newest.
        QTest::newRow("search stops at 20") << "Client" << 20 << "Client 00";
    }
    void shortSearchesListTheNewest() {
        QFETCH(QString, search);
        QFETCH(int, count);
        QFETCH(QString, first);
        api::CustomersApi customers(m_db->database);
        auto future = customers.getCustomers(search);
        KVERIFY_OK(future);
        const QJsonArray list = future.result();
        QCOMPARE(list.size(), count);
        QCOMPARE(list.first()[QStringLiteral("customer_name")].toString(), first);
        // 36 is the length of a UUID without braces, which is how the ids are seeded.
        QCOMPARE(list.first()[QStringLiteral("name")].toString().size(), 36);
    }

    void unknownIdsAreReportedAsNotFound() {
        api::CustomersApi customers(m_db->database);
        // Reading and updating an unknown id fail with the same message.
        QCOMPARE(settle(customers.getCustomer(QStringLiteral("missing"))),
                 QStringLiteral("Customer not found"));
        QCOMPARE(settle(customers.updateCustomer(
                     QStringLiteral("missing"),
                     {{QStringLiteral("customer_name"), QStringLiteral("X")}})),
                 QStringLiteral("Customer not found"));
    }

    void quickCreateGivesTheIdOfTheStoredCustomer() {
        api::CustomersApi customers(m_db->database);
        auto created = customers.quickCreateCustomer(
            QStringLiteral("Walk-in"), QStringLiteral("71 000 000"), QStringLiteral("walk@in.tn"));
        KVERIFY_OK(created);
        // The id returned by quick create is one that getCustomer accepts.
        auto read = customers.getCustomer(created.result());
        KVERIFY_OK(read);
        QCOMPARE(read.result()[QStringLiteral("email_id")].toString(),
                 QStringLiteral("walk@in.tn"));
        // An empty name is rejected with its own message.
        QCOMPARE(settle(customers.quickCreateCustomer(QString(), QString())),
                 QStringLiteral("Customer name is required"));
    }

private:
    std::unique_ptr<RepositoryFixture> m_db;
};

QTEST_GUILESS_MAIN(TestCustomersApi)
#include "tst_customersapi.moc"
