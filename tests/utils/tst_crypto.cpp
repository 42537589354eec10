/*
 * Pins the stored password format and its verification rules. hashPasswordNow writes "<32 hex
 * salt>$<64 hex SHA-256>", the digest taken over the salt text followed by the UTF-8 password.
 * passwordMatches compares the typed text exactly, with no trimming or case folding, and rejects
 * stored values without a usable salt and digest. The asynchronous hashPassword and verifyPassword
 * must agree with these; KVERIFY_OK comes from the database test support.
 */
#include "../db/DbTestSupport.h"

#include "utils/Crypto.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace kelvaro;

class TestCrypto : public QObject {
    Q_OBJECT
private slots:
    void hashHasTheStoredLayout() {
        const QString hash = hashPasswordNow(QStringLiteral("secret1"));
        // 97 = 32 salt characters + 1 '$' + 64 digest characters, all lowercase hex per the
        // pattern below.
        QCOMPARE(hash.size(), 97);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\$[0-9a-f]{64}$"))
                    .match(hash)
                    .hasMatch());
    }

    void digestCoversSaltTextThenPassword() {
        // A hash written by another installation must keep verifying: the digest is taken
        // over the 32 hex characters of the salt, not its 16 bytes.
        const QString salt = QStringLiteral("00112233445566778899aabbccddeeff");
        // Built here with QCryptographicHash alone, so the check does not depend on
        // hashPasswordNow: SHA-256 over (salt text + password) as UTF-8, hex-encoded.
        const QString stored = salt + QLatin1Char('$') +
                               QString::fromLatin1(QCryptographicHash::hash(
                                                       (salt + QStringLiteral("pässwörd")).toUtf8(),
                                                       QCryptographicHash::Sha256)
                                                       .toHex());
        QVERIFY(passwordMatches(QStringLiteral("pässwörd"), stored));
    }

    void saltsDifferAndBothVerify() {
        const QString first = hashPasswordNow(QStringLiteral("same"));
        const QString second = hashPasswordNow(QStringLiteral("same"));
        // Each call draws a new salt, so the same password gives two different stored strings that
        // must both verify.
        QVERIFY(first != second);
        QVERIFY(passwordMatches(QStringLiteral("same"), first));
        QVERIFY(passwordMatches(QStringLiteral("same"), second));
    }

    void verify_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("matches");
        // Leading spaces, a capital and an accented letter make any trimming, case folding or
        // encoding change visible in the rows below.
        const QString password = QStringLiteral("  Mot dé passe");
        const QString hash = hashPasswordNow(password);
        QString alteredSalt = hash;
        // Swaps the first salt character between '0' and '1' (anything else becomes '0'), so the
        // salt always changes and the digest no longer fits it.
        alteredSalt[0] = alteredSalt[0] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QTest::newRow("identical") << password << hash << true;
        // Only the first two '$'-separated fields are read; extra text after a second '$' still
        // verifies.
        QTest::newRow("trailing part after a second $ ignored")
            << password << (hash + QStringLiteral("$extra")) << true;
        QTest::newRow("leading spaces dropped") << password.trimmed() << hash << false;
        QTest::newRow("other letter case") << password.toUpper() << hash << false;
        QTest::newRow("altered salt") << password << alteredSalt << false;
        QTest::newRow("no separator")
            << password << QString(hash).remove(QLatin1Char('$')) << false;
        QTest::newRow("only separator") << password << QStringLiteral("$") << false;
        QTest::newRow("empty") << password << QString() << false;
    }

    void verify() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, matches);
        QCOMPARE(passwordMatches(typed, stored), matches);
    }

    void asynchronousFormsAgree() {
        QFuture<QString> hashed = hashPassword(QStringLiteral("abcdef"));
        KVERIFY_OK(hashed);
        // The stored string comes from the asynchronous hash, so both asynchronous forms are
        // checked against each other.
        QFuture<bool> verified = verifyPassword(QStringLiteral("abcdef"), hashed.result());
        KVERIFY_OK(verified);
        QVERIFY(verified.result());
    }
};

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
