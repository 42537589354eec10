/*
 * Tests the picture cache and the outside-link helpers against the fixture's test server: which
 * addresses are fetched at all, where the bearer token goes, reuse of pictures from disk after a
 * restart, remembered failures, the byte limit of the disk folder, and how phone, mail and web
 * links are encoded before they reach the opener. The fetch helper turns the cache's pixmap call
 * and its loaded signal into one blocking call that reports whether a picture arrived.
 */
#include "MarketplaceFixture.h"

#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/RemotePicture.h"

#include <QDir>
#include <QStandardPaths>

using namespace kelvaro;
using namespace kelvaro::marketplace;
using kelvaro::test::MarketplaceFixture;

class TestImageCache : public QObject {
    Q_OBJECT

    std::unique_ptr<MarketplaceFixture> m_fx;

    // Addresses a picture under the test server's /images/ path.
    QString picture(const QString& name) const {
        return m_fx->server->address() + QStringLiteral("/images/") + name;
    }

    // Asks for the picture and waits for its answer; true when it arrived.
    bool fetch(ImageCache& cache, const QString& url) {
        QSignalSpy loaded(&cache, &ImageCache::loaded);
        if (!cache.pixmap(url).isNull()) {
            return true;
        }
        if (!QTest::qWaitFor([&] { return loaded.size() > 0; }, 5000)) {
            return false;
        }
        return !cache.pixmap(url).isNull();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_fx = std::make_unique<MarketplaceFixture>();
        m_fx->signIn();
    }

    void cleanup() {
        // Resets the opener so a lambda that captured a finished test's locals is never called
        // again.
        links::setOpener({});
        m_fx.reset();
    }

    void onlyWebAddressesAreFetched_data() {
        QTest::addColumn<QString>("url");
        // Each row is a non-http address or a relative path: it fails at once, its state is Failed
        // and the server serves nothing.
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("data") << QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        QTest::newRow("resource") << QStringLiteral("qrc:/symbols/cart.svg");
        QTest::newRow("relative") << QStringLiteral("/images/a.png");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/a.png");
    }

    void onlyWebAddressesAreFetched() {
        QFETCH(QString, url);
        QVERIFY(m_fx->images->pixmap(url).isNull());
        QCOMPARE(m_fx->images->state(url), ImageCache::State::Failed);
        QCOMPARE(m_fx->server->imagesServed(), 0);
    }

    void tokenGoesOnlyUnderTheMarketplaceAddress() {
        const QString base = m_fx->server->address();
        // The token goes only where scheme, host and port all match the marketplace address:
        // "localhost" is a different host name from the server's own, and the next port and https
        // both differ.
        QVERIFY(m_fx->images->sendsToken(QUrl(base + QStringLiteral("/images/a.png"))));
        QVERIFY(!m_fx->images->sendsToken(
            QUrl(QStringLiteral("http://localhost:%1/images/a.png").arg(m_fx->server->port()))));
        QVERIFY(!m_fx->images->sendsToken(
            QUrl(QStringLiteral("http://127.0.0.1:%1/a.png").arg(m_fx->server->port() + 1))));
        QVERIFY(!m_fx->images->sendsToken(
            QUrl(QStringLiteral("https://127.0.0.1:%1/a.png").arg(m_fx->server->port()))));
        // A path prefix counts by whole segments.
        ImageCache::Options options;
        options.marketplaceAddress = QStringLiteral("https://market.example/shop");
        ImageCache scoped(options);
        QVERIFY(scoped.sendsToken(QUrl(QStringLiteral("https://market.example/shop/img/a.png"))));
        QVERIFY(!scoped.sendsToken(QUrl(QStringLiteral("https://market.example/shopping/a.png"))));
        QVERIFY(!scoped.sendsToken(QUrl(QStringLiteral("https://market.example.evil/shop/a.png"))));
        // On the wire: the header only where it belongs.
        QVERIFY(fetch(*m_fx->images, picture(QStringLiteral("own.png"))));
        QVERIFY(m_fx->server->lastRequest().header("authorization").startsWith("Bearer "));
        QVERIFY(fetch(
            *m_fx->images,
            QStringLiteral("http://localhost:%1/images/other.png").arg(m_fx->server->port())));
        QVERIFY(m_fx->server->lastRequest().header("authorization").isEmpty());
    }

    void picturesComeBackFromDiskAfterARestart() {
        const QString url = picture(QStringLiteral("disk.png"));
        QVERIFY(fetch(*m_fx->images, url));
        // Waits for the cached files to be written; without it the restarted cache could find an
        // empty folder.
        m_fx->images->waitForDisk();
        QCOMPARE(m_fx->server->imagesServed(), 1);
        ImageCache::Options options;
        // The restarted cache shares only the folder, with no server address or token; a served
        // count still at 1 proves the picture came from disk.
        options.folder = m_fx->dir.filePath(QStringLiteral("images"));
        ImageCache restarted(options);
        QVERIFY(fetch(restarted, url));
        QCOMPARE(m_fx->server->imagesServed(), 1);
    }

    void failuresGiveThePlaceholderAndAreNotAskedAgain() {
        const QString url = picture(QStringLiteral("missing.gif")); // 404
        QVERIFY(!fetch(*m_fx->images, url));
        // The failure is remembered: asking again returns null without any request to the server.
        QCOMPARE(m_fx->images->state(url), ImageCache::State::Failed);
        m_fx->server->clearRequests();
        QVERIFY(m_fx->images->pixmap(url).isNull());
        QCOMPARE(m_fx->server->requests().size(), 0);
        RemotePicture widget(*m_fx->images, symbols::Symbol::Package, 64);
        widget.setUrl(url);
        QVERIFY(!widget.showsPicture());
        // A widget given a failed URL shows no picture but still draws its placeholder symbol.
        QVERIFY(!widget.grab().isNull()); // draws the placeholder
    }

    void theDiskFolderKeepsToItsLimit() {
        ImageCache::Options options;
        options.folder = m_fx->dir.filePath(QStringLiteral("small"));
        // Thirty pictures of a few hundred bytes each would pass 3000 bytes without eviction, so
        // the folder must end at or under the limit yet not empty.
        options.maxDiskBytes = 3000; // a generated picture weighs a few hundred bytes
        ImageCache cache(options);
        for (int i = 0; i < 30; ++i) {
            QVERIFY(fetch(cache, picture(QStringLiteral("p%1.png").arg(i))));
        }
        cache.waitForDisk();
        qint64 total = 0;
        for (const QFileInfo& file : QDir(options.folder).entryInfoList(QDir::Files)) {
            total += file.size();
        }
        QVERIFY2(total <= options.maxDiskBytes, qPrintable(QString::number(total)));
        QVERIFY(total > 0);
    }

    void outsideLinksAreEncoded() {
        QList<QUrl> opened;
        // The opener records each URL instead of launching it and reports success.
        links::setOpener([&](const QUrl& url) {
            opened.append(url);
            return true;
        });
        QVERIFY(links::openPhone(QStringLiteral("+216 71 456 210")));
        QVERIFY(links::openMail(QStringLiteral("a@b.tn?subject=x&bcc=c@d.tn")));
        // javascript:, file: and a blank phone number are refused before reaching the opener, so
        // three of the six calls are recorded.
        QVERIFY(!links::openWeb(QUrl(QStringLiteral("javascript:alert(1)"))));
        QVERIFY(!links::openWeb(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(links::openWeb(QUrl(QStringLiteral("https://kelvaro.example/aide"))));
        QVERIFY(!links::openPhone(QStringLiteral("   ")));
        QCOMPARE(opened.size(), 3);
        // Spaces become %20, and the mail address's '?', '=' and '&' are encoded into the path, so
        // the URL has no query to carry extra fields such as a subject or bcc.
        QCOMPARE(opened[0].toEncoded(), QByteArray("tel:+216%2071%20456%20210"));
        QCOMPARE(opened[1].toEncoded(), QByteArray("mailto:a@b.tn%3Fsubject%3Dx%26bcc%3Dc@d.tn"));
        QVERIFY(opened[1].query().isEmpty());
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
