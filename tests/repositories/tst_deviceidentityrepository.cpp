/*
 * Checks that a fresh fixture database yields a device id shaped as a lower-case version-4 UUID,
 * and that reading it twice gives the same value. It also checks that once the device_identity
 * rows are deleted, getDeviceId returns empty instead of making a new id.
 */
#include "RepositoryFixture.h"

#include "db/repositories/DeviceIdentityRepository.h"

#include <QRegularExpression>
#include <QStandardPaths>

using namespace kelvaro;

class TestDeviceIdentityRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void identifierOrNone() {
        test::RepositoryFixture fx;
        DeviceIdentityRepository repo(fx.database);
        const std::optional<QString> id = repo.getDeviceId();
        QVERIFY(id.has_value());
        QVERIFY(QRegularExpression(
                    QStringLiteral(
                        "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(*id)
                    .hasMatch());
        QCOMPARE(repo.getDeviceId(), id);
        fx.db().run(QStringLiteral("DELETE FROM device_identity"));
        QVERIFY(!repo.getDeviceId().has_value());
    }
};

QTEST_GUILESS_MAIN(TestDeviceIdentityRepository)
#include "tst_deviceidentityrepository.moc"
