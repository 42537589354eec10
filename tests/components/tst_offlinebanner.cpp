/*
 * Checks when the offline banner appears, what its text and count badge say, and that its retry
 * button emits a signal. It does this by changing the network tracker, the offline queue and the
 * auth settings directly, then reading the banner's child widgets by object name. init builds the
 * whole chain fresh for every test: settings file, translations, auth store, offline queue,
 * network tracker and a shown host widget that owns the banner. cleanup tears that chain down in
 * reverse. The settings file sits in one temporary directory shared by all tests, so init also
 * resets the backend mode and site URL and calls clearSyncedItems.
 */
#include "components/OfflineBanner.h"
#include "i18n/I18n.h"
#include "store/AuthStore.h"
#include "store/CredentialVault.h"
#include "store/OfflineStore.h"
#include "utils/SettingsStore.h"

#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kelvaro;

class TestOfflineBanner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<I18n> m_i18n;
    MemoryCredentialVault m_vault;
    std::unique_ptr<AuthStore> m_auth;
    std::unique_ptr<OfflineStore> m_offline;
    std::unique_ptr<api::NetworkStatusTracker> m_network;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host through the Qt parent, so it is destroyed when the host is reset.
    OfflineBanner* m_banner = nullptr;

    // Reads the banner's main message label by object name.
    QString text() const {
        return m_banner->findChild<QLabel*>(QStringLiteral("offlineBannerText"))->text();
    }
    QLabel* badge() const {
        return m_banner->findChild<QLabel*>(QStringLiteral("offlineBannerBadge"));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("s.json")));
        m_i18n = std::make_unique<I18n>(m_settings.get());
        // Only English is loaded, so every compared text below is the English one.
        m_i18n->init({QStringLiteral("en")});
        m_auth = std::make_unique<AuthStore>(*m_settings, m_vault);
        // The settings file outlives each test: start every one from an ERPNext set-up.
        m_auth->setBackendMode(QStringLiteral("erpnext"));
        QVERIFY(m_auth->setSiteUrl(QStringLiteral("http://127.0.0.1:9")));
        m_offline = std::make_unique<OfflineStore>(*m_settings);
        m_offline->clearSyncedItems();
        m_network = std::make_unique<api::NetworkStatusTracker>();
        m_host = std::make_unique<QWidget>();
        m_banner = new OfflineBanner(*m_offline, *m_auth, *m_network, m_host.get());
        m_host->show();
    }

    // The host and banner go first, while the stores and tracker the banner was given by reference
    // still exist.
    void cleanup() {
        m_host.reset();
        m_network.reset();
        m_offline.reset();
        m_auth.reset();
        m_i18n.reset();
        m_settings.reset();
    }

    void showsWhatTheStateCallsFor() {
        QVERIFY(m_banner->isHidden()); // online, nothing waiting

        m_network->setOnline(false);
        // Visibility is checked without waiting, so the banner reacts to setOnline synchronously.
        // With nothing queued, the badge stays hidden.
        QVERIFY(m_banner->isVisible());
        QCOMPARE(text(), QStringLiteral("You are offline. Some features may be limited."));
        QVERIFY(badge()->isHidden());

        // Two queued records of different kinds add up to a single count of 2 in the badge.
        m_offline->addPendingRepair({{"tracking_id", "REP-1"}});
        m_offline->addPendingDevice(QStringLiteral("A15"), QStringLiteral("Samsung"),
                                    QStringLiteral("Smartphone"));
        QVERIFY(badge()->isVisible());
        QCOMPARE(badge()->text(), QStringLiteral("2 Changes will sync when online"));

        // Back online with items still queued, the banner stays visible and the message itself
        // carries the count.
        m_network->setOnline(true);
        QVERIFY(m_banner->isVisible());
        QCOMPARE(text(), QStringLiteral("Changes will sync when online (2)"));
    }

    void outsideErpnextQueuedRecordsAreDiscarded() {
        for (int i = 0; i < 3; ++i) {
            m_offline->addPendingDevice(QStringLiteral("D%1").arg(i), QStringLiteral("Apple"),
                                        QStringLiteral("Smartphone"));
        }
        QVERIFY(m_banner->isVisible());
        // Leaving the synced backend mode drops the whole queue, so pendingCount falls to 0 and
        // the banner hides.
        m_auth->setBackendMode(QStringLiteral("marketplace"));
        QCOMPARE(m_offline->pendingCount(), 0);
        QVERIFY(m_banner->isHidden());
    }

    // A shop with no site works purely locally: whatever sits in the queue cannot sync, so no
    // "will sync" count is shown, online or offline.
    void aPurelyLocalShopSeesNoQueue() {
        // An empty URL is accepted by setSiteUrl, which here means no site at all.
        QVERIFY(m_auth->setSiteUrl(QString()));
        m_offline->addPendingDevice(QStringLiteral("A15"), QStringLiteral("Samsung"),
                                    QStringLiteral("Smartphone"));
        QVERIFY(m_banner->isHidden());
        m_network->setOnline(false);
        QVERIFY(m_banner->isVisible());
        QCOMPARE(text(), QStringLiteral("You are offline. Some features may be limited."));
        QVERIFY(badge()->isHidden());
        m_network->setOnline(true);
        QVERIFY(m_banner->isHidden());
        // With a site the same record is shown waiting.
        QVERIFY(m_auth->setSiteUrl(QStringLiteral("https://shop.example.tn")));
        QVERIFY(m_banner->isVisible());
        QCOMPARE(text(), QStringLiteral("Changes will sync when online (1)"));
    }

    void retryAsksForAReload() {
        m_network->setOnline(false);
        auto* retry = m_banner->findChild<QToolButton*>(QStringLiteral("offlineBannerRetry"));
        QCOMPARE(retry->toolTip(), QStringLiteral("Retry connection"));
        QSignalSpy spy(m_banner, &OfflineBanner::retryRequested);
        // One click must emit retryRequested exactly once.
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_MAIN(TestOfflineBanner)
#include "tst_offlinebanner.moc"
