/*
 * Qt Test cases for CustomerRepository, each test function running on a fresh RepositoryFixture
 * database with a repository built on it in init and released in cleanup. Writes such as create,
 * update, quickCreate and remove return futures that are settled before anything is read, while
 * search, findAll, findById and count answer at once. The seed leaves three active customers and
 * one removed one. The expectations show removal as deactivation: lists, counts and search skip
 * the row, yet lookups by id or phone still return it.
 */
#include "RepositoryFixture.h"

#include "db/repositories/CustomerRepository.h"

#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::test;

namespace {

// Settles the write and stops the whole run with qFatal on a failure message, so a broken seed
// aborts at once instead of showing up later as unrelated mismatches; otherwise it returns the
// resolved customer.
Customer created(CustomerRepository& repo, const CreateCustomerData& data) {
    auto future = repo.create(data);
    const auto failure = settle(future);
    if (failure) {
        qFatal("create failed: %s", qPrintable(*failure));
    }
    return future.result();
}

} // namespace

class TestCustomerRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_db = std::make_unique<RepositoryFixture>();
        m_repo = std::make_unique<CustomerRepository>(m_db->database);
        // Seeds, oldest to newest, Amira Ben Salah, Karim Trabelsi, amine 100% and Amira Gone; the
        // listing tests rely on this order.
        created(*m_repo, {QStringLiteral("Amira Ben Salah"),
                          QStringLiteral("+216 20 111 222"),
                          QStringLiteral("amira@example.tn"),
                          QStringLiteral("+216 98 765 432"),
                          {},
                          {}});
        created(*m_repo, {QStringLiteral("Karim Trabelsi"),
                          QStringLiteral("55 333 444"),
                          QStringLiteral("k_trabelsi@mail.tn"),
                          {},
                          {},
                          {}});
        created(*m_repo, {QStringLiteral("amine 100%"), {}, {}, {}, {}, {}});
        // Its name starts with Amira and its phone holds 20 111, so the searches that find only
        // Amira Ben Salah show that removed customers are skipped.
        const Customer gone = created(
            *m_repo,
            {QStringLiteral("Amira Gone"), QStringLiteral("+216 20 111 999"), {}, {}, {}, {}});
        KVERIFY_OK(m_repo->remove(gone.id));
    }

    // The repository was built on the fixture's database, so it is released first.
    void cleanup() {
        m_repo.reset();
        m_db.reset();
    }

    void searchMatchesAnyContactColumn_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name, any ASCII case") << "AMIRA" << QStringList{"Amira Ben Salah"};
        QTest::newRow("part of a phone") << "20 111" << QStringList{"Amira Ben Salah"};
        QTest::newRow("part of an e-mail") << "@mail.tn" << QStringList{"Karim Trabelsi"};
        QTest::newRow("part of a WhatsApp number") << "765" << QStringList{"Amira Ben Salah"};
        // Both names hold ami without regard to case; upper-case Amira sorts before amine as in
        // plain code-point order, where a case-folded order would put amine first.
        QTest::newRow("ordered by name") << "ami" << QStringList{"Amira Ben Salah", "amine 100%"};
        QTest::newRow("underscore matches itself") << "k_t" << QStringList{"Karim Trabelsi"};
        // Were _ a wildcard, m_r would match the mir in Amira; the empty result shows it is taken
        // literally.
        QTest::newRow("underscore is no wildcard") << "m_r" << QStringList{};
        QTest::newRow("percent matches itself") << "0%" << QStringList{"amine 100%"};
        // A wildcard % would let m%r match both Amira and Karim Trabelsi.
        QTest::newRow("percent is no wildcard") << "m%r" << QStringList{};
        // The quote and comment marker are searched for as text, so nothing matches.
        QTest::newRow("quotes are plain text") << "' OR 1=1 --" << QStringList{};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void searchMatchesAnyContactColumn() {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        QStringList found;
        for (const Customer& c : m_repo->search(query)) {
            found.append(c.customer_name);
        }
        QCOMPARE(found, names);
    }

    // The letter a matches all three active customers, so getting 2 shows that the limit cuts the
    // list.
    void searchHonoursLimit() { QCOMPARE(m_repo->search(QStringLiteral("a"), 2).size(), 2); }

    void deactivatedCustomersAreOnlyFoundById() {
        QCOMPARE(m_repo->count(), 3);
        const QList<Customer> all = m_repo->findAll();
        QCOMPARE(all.size(), 3);
        const auto byPhone = m_repo->findByPhone(QStringLiteral("+216 20 111 999"));
        QVERIFY(byPhone);
        QVERIFY(!byPhone->is_active);
        QCOMPARE(m_repo->findById(byPhone->id)->customer_name, QStringLiteral("Amira Gone"));
    }

    void findAllListsNewestFirstWithLimitAndOffset() {
        const QList<Customer> all = m_repo->findAll();
        QCOMPARE(all.first().customer_name, QStringLiteral("amine 100%"));
        QCOMPARE(all.last().customer_name, QStringLiteral("Amira Ben Salah"));
        // A one-row page after skipping the newest gives the middle seed, Karim Trabelsi.
        const QList<Customer> page = m_repo->findAll(1, 1);
        QCOMPARE(page.size(), 1);
        QCOMPARE(page.first().customer_name, QStringLiteral("Karim Trabelsi"));
    }

    // A null mobile and an empty e-mail both come back unset, so empty text is stored as null;
    // points start at zero and created_at is UTC text ending in Z.
    void createStoresEmptyTextsAsNullAndIsDurable() {
        auto future = m_repo->create({QStringLiteral("Nour"),
                                      QString(),
                                      QStringLiteral(""),
                                      QStringLiteral("+216 1"),
                                      {},
                                      {}});
        KVERIFY_OK(future);
        const Customer c = future.result();
        QCOMPARE(c.name(), c.id);
        QVERIFY(!c.mobile_no && !c.email_id);
        QCOMPARE(c.loyalty_points, qint64(0));
        QVERIFY(c.created_at.endsWith(QLatin1Char('Z')));
        QCOMPARE(*m_repo->findById(c.id), c);

        // The save resolved: a second program on the same folder sees the customer.
        m_repo.reset();
        // Runs after the repository is released and before the reopen, so the fixture's pending
        // saves are done before a second LocalDatabase reads the same folder.
        m_db->database.waitForPendingSaves();
        db::LocalDatabase reopened(nullptr, m_db->dir.filePath(QStringLiteral("kelvaro-local-db")));
        KVERIFY_OK(reopened.initDatabase());
        QCOMPARE(CustomerRepository(reopened).findById(c.id)->customer_name,
                 QStringLiteral("Nour"));
    }

    void emptyNamesAreRefusedAndNothingIsWritten_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  \t ";
    }
    void emptyNamesAreRefusedAndNothingIsWritten() {
        QFETCH(QString, name);
        const qint64 before = rows("customers");
        QCOMPARE(settle(m_repo->create({name, {}, {}, {}, {}, {}})),
                 QStringLiteral("Customer name is required"));
        QCOMPARE(settle(m_repo->quickCreate(name)), QStringLiteral("Customer name is required"));
        QCOMPARE(rows("customers"), before);

        // The update also sets mobile_no, so an unchanged number afterwards proves that the
        // refused update wrote nothing.
        const QString id = m_repo->findAll().first().id;
        UpdateCustomerData rename;
        rename.customer_name = name;
        rename.mobile_no = QStringLiteral("000");
        QCOMPARE(settle(m_repo->update(id, rename)), QStringLiteral("Customer name is required"));
        QVERIFY(m_repo->findById(id)->mobile_no != QStringLiteral("000"));
    }

    void updateWritesOnlyThePresentFields() {
        const Customer karim = *m_repo->findByPhone(QStringLiteral("55 333 444"));
        UpdateCustomerData data;
        data.whatsapp_number = QStringLiteral("+216 55 000 000");
        auto future = m_repo->update(karim.id, data);
        KVERIFY_OK(future);
        const Customer after = *future.result();
        QCOMPARE(after.whatsapp_number, QStringLiteral("+216 55 000 000"));
        QCOMPARE(after.customer_name, karim.customer_name);
        QCOMPARE(after.email_id, karim.email_id);
        // The >= allows an equal stamp when both writes fall in the same clock tick.
        QVERIFY(after.updated_at >= karim.updated_at);

        // An empty change set succeeds and returns the customer exactly as it was.
        auto nothing = m_repo->update(karim.id, {});
        KVERIFY_OK(nothing);
        QCOMPARE(*nothing.result(), after);

        // An unknown id is not a failure: the future succeeds with an empty optional.
        auto unknown = m_repo->update(QStringLiteral("no-such-id"), data);
        KVERIFY_OK(unknown);
        QVERIFY(!unknown.result());
    }

    void quickCreateReturnsTheNewId() {
        auto future = m_repo->quickCreate(QStringLiteral("Walk-in"), QStringLiteral("71 000 000"));
        KVERIFY_OK(future);
        QCOMPARE(m_repo->findById(future.result())->mobile_no, QStringLiteral("71 000 000"));
    }

private:
    // The table name is spliced into the SQL, so only fixed names from this file may be passed.
    qint64 rows(const char* table) {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table))
            .toLongLong();
    }

    std::unique_ptr<RepositoryFixture> m_db;
    std::unique_ptr<CustomerRepository> m_repo;
};

QTEST_GUILESS_MAIN(TestCustomerRepository)
#include "tst_customerrepository.moc"
