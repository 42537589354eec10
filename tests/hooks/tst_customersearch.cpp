/*
 * Checks that CustomerSearch, which works through the customers in stretches of rows, answers
 * exactly as the single CustomerRepository::search statement does. A newer search or a cancel must
 * stop an older one. init fills a fresh database with 25 numbered clients stored in reverse order,
 * plus a few customers that differ in case, accents, contact fields and activity. setFixedStretch
 * keeps stretches small, so every search spans several. Each search answers once through the
 * answered signal, carrying the searched text and a JSON array of customers.
 */
#include "../repositories/RepositoryFixture.h"

#include "db/repositories/CustomerRepository.h"
#include "hooks/CustomerSearch.h"
#include "hooks/useCustomers.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::hooks;

class TestCustomerSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RepositoryFixture> m_db;

    void add(const QString& name, const QString& mobile, const QString& email,
             const QString& whatsapp, bool active = true) {
        // The counter is static, so ids keep counting across tests.
        static int next = 0;
        const auto orNull = [](const QString& text) {
            // A null QString becomes a typed null QVariant, so an absent contact is stored as SQL
            // NULL rather than as empty text.
            return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
        };
        m_db->db().run(QStringLiteral("INSERT INTO customers (id, customer_name, mobile_no, "
                                      "email_id, whatsapp_number, is_active) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"),
                       {QStringLiteral("c-%1").arg(++next), name, orNull(mobile), orNull(email),
                        orNull(whatsapp), active ? 1 : 0});
    }

    // What the single statement answers.
    QJsonArray expected(const QString& text) {
        QJsonArray list;
        // The reference answer, built through the same toAppCustomer conversion the search answers
        // with.
        for (const Customer& c : CustomerRepository(m_db->database).search(text)) {
            list.append(toAppCustomer(c));
        }
        return list;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_db = std::make_unique<test::RepositoryFixture>();
        // Stored out of name order, so stretches of three rows each hold names from all over.
        for (int i = 25; i >= 1; --i) {
            add(QStringLiteral("Client %1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("+216 20 000 %1").arg(i, 3, 10, QLatin1Char('0')), {}, {});
        }
        add(QStringLiteral("Émile Gharbi"), {}, QStringLiteral("emile@mail.tn"), {});
        add(QStringLiteral("amira Ben Salah"), QStringLiteral("+216 55 123 456"),
            QStringLiteral("amira@mail.tn"), {});
        add(QStringLiteral("Zoé Jebali"), {}, {}, {});
        add(QStringLiteral("AMINE Trabelsi"), {}, {}, QStringLiteral("+216 98 777 111"));
        add(QStringLiteral("Zied Inactif"), QStringLiteral("+216 55 999 000"), {}, {}, false);
    }

    void cleanup() { m_db.reset(); }

    // Stretch by stretch, the answer is exactly the single statement's.
    void answersAsTheSingleStatement_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // All 25 clients match, but the answer holds 20, so answers are capped at 20.
        QTest::newRow("more than 20 matches across stretches") << "client" << 20;
        // Matches the two names beginning with ami in different cases.
        QTest::newRow("ASCII letters in any case") << "AMI" << 2;
        QTest::newRow("phone") << "55 123" << 1;
        QTest::newRow("e-mail") << "@mail" << 2;
        QTest::newRow("WhatsApp number") << "98 777" << 1;
        QTest::newRow("names by their bytes") << "i" << 20;
        QTest::newRow("inactive customers left out") << "zied" << 0;
        // Taken as a wildcard, the underscore would match two names; answering 0 shows it is
        // matched literally.
        QTest::newRow("typed underscore matches itself") << "a_i" << 0;
        // Upper-case unaccented text finds the one name that begins with an accented capital.
        QTest::newRow("accents aside") << "EMILE" << 1;
        QTest::newRow("nothing") << "zzqx" << 0;
    }
    void answersAsTheSingleStatement() {
        QFETCH(QString, text);
        QFETCH(int, count);
        CustomerSearch search(m_db->database);
        search.setFixedStretch(3);
        QSignalSpy answers(&search, &CustomerSearch::answered);
        search.search(text);
        // search returns before answering and the work continues from the event loop, so QTRY
        // waits for the single answered signal.
        QVERIFY(search.isRunning());
        QTRY_COMPARE(answers.size(), 1);
        QVERIFY(!search.isRunning());
        // The first signal argument is the searched text, and the second is the customer array.
        QCOMPARE(answers.at(0).at(0).toString(), text);
        const QJsonArray found = answers.at(0).at(1).toJsonArray();
        QCOMPARE(found.size(), count);
        QCOMPARE(found, expected(text));
    }

    // A new search or a cancel stops the one under way: only the latest text is answered.
    void onlyTheLatestSearchAnswers() {
        CustomerSearch search(m_db->database);
        search.setFixedStretch(2);
        QSignalSpy answers(&search, &CustomerSearch::answered);
        search.search(QStringLiteral("client"));
        QCoreApplication::processEvents(); // the first stretch of "client" has run
        // Replacing the search after its first stretch: the partial client search must never
        // answer.
        search.search(QStringLiteral("amira"));
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).at(0).toString(), QStringLiteral("amira"));
        QCOMPARE(answers.at(0).at(1).toJsonArray(), expected(QStringLiteral("amira")));

        search.search(QStringLiteral("client"));
        QCoreApplication::processEvents();
        // After cancel and a new search, only the new search answers, and it finds nothing.
        search.cancel();
        search.search(QStringLiteral("zzqx"));
        QTRY_COMPARE(answers.size(), 2);
        QCOMPARE(answers.at(1).at(0).toString(), QStringLiteral("zzqx"));
        QVERIFY(answers.at(1).at(1).toJsonArray().isEmpty());
    }
};

QTEST_MAIN(TestCustomerSearch)
#include "tst_customersearch.moc"
