/*
 * Tests the Database wrapper on in-memory databases. The tests cover how QVariant values bind, how
 * errors and result sets come back, Transaction rollback, export and reopening of images, the
 * memory cap, and the stamp that must change on every write.
 */
#include "db/Database.h"
#include "db/DbError.h"
#include "db/SqlValue.h"
#include "db/Transaction.h"

#include <QTest>

#include <utility>

using namespace kelvaro::db;

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a bound value, the SQLite type it must be stored as and its text form after
    // CAST(v AS TEXT); a null value has no text form and is checked with isNull instead.
    void bindingRules_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("storedText");
        QTest::newRow("null") << sqlNull() << "null" << QString();
        QTest::newRow("true") << QVariant(true) << "integer"
                              << "1";
        QTest::newRow("false") << QVariant(false) << "integer"
                               << "0";
        QTest::newRow("int") << QVariant(42) << "integer"
                             << "42";
        // A double with no fractional part is stored as an integer, so 19.0 reads back as 19 and
        // not as 19.0.
        QTest::newRow("whole double") << QVariant(19.0) << "integer"
                                      << "19";
        QTest::newRow("fraction") << QVariant(1.5) << "real"
                                  << "1.5";
        // 1 << 31 is 2147483648, one past the largest 32-bit int, and it is stored as real; the
        // next row shows the lowest 32-bit value, -2147483648, still stored as integer.
        QTest::newRow("beyond 32 bits") << QVariant(qint64(1) << 31) << "real"
                                        << "2147483648.0";
        QTest::newRow("lowest 32-bit") << QVariant(qint64(-2147483648LL)) << "integer"
                                       << "-2147483648";
        QTest::newRow("empty text") << QVariant(QString()) << "text"
                                    << "";
        QTest::newRow("text") << QVariant(QStringLiteral("é'; DROP")) << "text"
                              << "é'; DROP";
        // Bytes are stored as a blob and cast back unchanged, including bytes that are not
        // printable.
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << "blob"
                               << "\x01\x02";
    }
    void bindingRules() {
        QFETCH(QVariant, value);
        QFETCH(QString, storedType);
        QFETCH(QString, storedText);
        auto db = Database::openEmpty();
        db->run(QStringLiteral("CREATE TABLE t (v)"));
        db->run(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {value});
        QCOMPARE(db->scalar(QStringLiteral("SELECT typeof(v) FROM t")).toString(), storedType);
        // The value is read back as text so one comparison covers every stored type.
        const QVariant back = db->scalar(QStringLiteral("SELECT CAST(v AS TEXT) FROM t"));
        if (storedType == QLatin1String("null")) {
            QVERIFY(back.isNull());
        } else {
            QCOMPARE(back.toString(), storedText);
        }
    }

    void absentValueIsRefused() {
        auto db = Database::openEmpty();
        db->run(QStringLiteral("CREATE TABLE t (v)"));
        try {
            // A default-constructed QVariant has no type; binding it must throw instead of storing
            // NULL.
            db->run(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QVariant()});
            QFAIL("an absent value was bound");
        } catch (const DbError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Wrong API use : tried to bind a value of an unknown type "
                                    "(undefined)."));
        }
        // The count proves the refused insert left no row behind.
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    }

    void execReturnsOnlySetsWithRows() {
        auto db = Database::openEmpty();
        // exec runs the whole script. Statements without rows (CREATE, INSERT and the SELECT
        // matching nothing) yield no set, so exactly one set is expected.
        const QList<ResultSet> sets = db->exec(
            QStringLiteral("CREATE TABLE t (a, b); INSERT INTO t VALUES (1, 'x'), (2.5, NULL);"
                           "SELECT * FROM t WHERE a > 5; SELECT a, b FROM t ORDER BY a;"));
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.first().columns, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(sets.first().values.size(), 2);
        // A stored integer comes back as a 64-bit LongLong and not as int.
        QCOMPARE(sets.first().values.at(0).at(0).typeId(), int(QMetaType::LongLong));
        QCOMPARE(sets.first().values.at(1).at(0).toDouble(), 2.5);
        // SQL NULL comes back as a null QVariant.
        QVERIFY(sets.first().values.at(1).at(1).isNull());
    }

    void parametersBindOnlyTheFirstStatement() {
        auto db = Database::openEmpty();
        db->run(QStringLiteral("CREATE TABLE t (a)"));
        // The single parameter goes to the first INSERT. The expected result "1" shows that the
        // second INSERT, with 99, is not run at all.
        db->run(QStringLiteral("INSERT INTO t VALUES (?); INSERT INTO t VALUES (99)"), {1});
        QCOMPARE(db->scalar(QStringLiteral("SELECT group_concat(a) FROM t")).toString(),
                 QStringLiteral("1"));
    }

    void engineErrorsCarryTheEngineMessage() {
        auto db = Database::openEmpty();
        try {
            db->run(QStringLiteral("SELECT * FROM missing"));
            QFAIL("no error");
        } catch (const DbError& e) {
            // The message is the engine's own text, passed through without a prefix.
            QCOMPARE(e.message(), QStringLiteral("no such table: missing"));
        }
    }

    void transactionRollsBackUnlessCommitted() {
        auto db = Database::openEmpty();
        db->run(QStringLiteral("CREATE TABLE t (a UNIQUE)"));
        try {
            Transaction tx(*db);
            db->run(QStringLiteral("INSERT INTO t VALUES (?)"), {1});
            // The throw leaves the block before commit, so destroying tx must undo the first
            // insert as well.
            db->run(QStringLiteral("INSERT INTO t VALUES (?)"), {1}); // violates UNIQUE
            tx.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
        {
            Transaction tx(*db);
            db->run(QStringLiteral("INSERT INTO t VALUES (?)"), {2});
            tx.commit();
        }
        QCOMPARE(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    }

    // exportImage returns the database as the bytes of an ordinary SQLite file, and openImage
    // turns those bytes back into a working database.
    void imageRoundTrip() {
        auto db = Database::openEmpty();
        db->run(QStringLiteral("CREATE TABLE t (a); INSERT INTO t VALUES ('kept')"));
        const QByteArray image = db->exportImage();
        QVERIFY(image.startsWith("SQLite format 3"));
        auto copy = Database::openImage(image);
        QCOMPARE(copy->scalar(QStringLiteral("SELECT a FROM t")).toString(),
                 QStringLiteral("kept"));
        // 4096 bytes with no SQLite header must be refused with a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::openImage(QByteArray(4096, 'x')));
    }

    // The engine's default cap on a database in memory is 1 GiB: a shop's database of some
    // years would refuse every write there. Every way of opening lifts it.
    void growsPastTheEnginesDefaultCap() {
        // 1 << 30 bytes is 1 GiB.
        const qint64 engineDefault = qint64(1) << 30;
        auto empty = Database::openEmpty();
        QVERIFY(empty->memoryLimit() > engineDefault);
        empty->run(QStringLiteral("CREATE TABLE t (a)"));
        const QByteArray image = empty->exportImage();
        QVERIFY(Database::openImage(image)->memoryLimit() > engineDefault);
        // openUntrustedImage must lift the cap as well, so an image opened this way can grow as
        // far as one opened normally.
        QVERIFY(Database::openUntrustedImage(image)->memoryLimit() > engineDefault);
    }

    // A view made under a stamp is read again only while the stamp holds: every kind of write
    // must change it, reads must not, and another database never shares it.
    void imageStampChangesWithEveryWrite() {
        // The database is opened from an exported image, and the stamp taken after the first table
        // is created must point at data.
        auto db = Database::openImage(Database::openEmpty()->exportImage());
        db->run(QStringLiteral("CREATE TABLE t (a)"));
        Database::ImageStamp stamp = db->imageStamp();
        QVERIFY(stamp.data != nullptr);
        // std::exchange stores the new stamp and returns the old one, so each call compares
        // against the previous call and then advances the baseline.
        const auto changed = [&] {
            const Database::ImageStamp now = db->imageStamp();
            return !(std::exchange(stamp, now) == now);
        };
        db->scalar(QStringLiteral("SELECT count(*) FROM t"));
        QVERIFY(!changed());
        db->run(QStringLiteral("INSERT INTO t VALUES (1)"));
        QVERIFY(changed());
        db->run(QStringLiteral("UPDATE t SET a = a + 1"));
        QVERIFY(changed());
        {
            Transaction tx(*db);
            db->run(QStringLiteral("DELETE FROM t"));
            tx.commit();
        }
        QVERIFY(changed());
        db->run(QStringLiteral("CREATE INDEX t_a ON t (a)"));
        QVERIFY(changed());
        db->run(QStringLiteral("PRAGMA user_version = 3"));
        QVERIFY(changed());
        db->run(QStringLiteral("INSERT INTO t VALUES (zeroblob(100000))")); // grows the block
        QVERIFY(changed());
        // Called twice with nothing between them, the second call finds the baseline it just
        // stored, so it must report no change.
        QVERIFY(!changed());

        auto same = Database::openImage(db->exportImage());
        const Database::ImageStamp other = same->imageStamp();
        QCOMPARE(other.size, stamp.size);
        // The copy has the same size yet a different stamp, so the stamp depends on more than the
        // size.
        QVERIFY(!(other == stamp));

        // Reading through a read-only view must not change the stamp of the database it views.
        auto view = db->readOnlyView();
        QCOMPARE(view->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
        QVERIFY(!changed());
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
