/*
 * Serves remote pictures as pixmaps from three tiers: a memory cache costed in kilobytes, a disk
 * folder named by URL hash, and the network. pixmap() returns at once, either a cached pixmap or
 * an empty one, and starts at most one load per URL. Each load ends in loaded(url), after which
 * callers ask again. Disk reads, decoding, writes and pruning run on a one-thread pool, and their
 * results come back to the object's thread through queued calls. Failed URLs stay failed until
 * clear().
 */
#include "components/marketplace/ImageCache.h"

#include "api/MarketplaceClient.h"
#include "api/RemoteServices.h"
#include "store/AuthStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace kelvaro::marketplace {

namespace {

// Shrinks to fit maxEdge on both sides while keeping the aspect ratio: 2000×1000 with maxEdge 500
// becomes 500×250.
QImage decode(const QByteArray& bytes, int maxEdge) {
    QImage image = QImage::fromData(bytes);
    if (!image.isNull() && (image.width() > maxEdge || image.height() > maxEdge)) {
        image = image.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

// Oldest files go first until the folder holds at most 80 % of the limit.
void prune(const QString& folder, qint64 limit) {
    QList<QFileInfo> files;
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        files.append(it.fileInfo());
        total += it.fileInfo().size();
    }
    // Nothing is removed until the limit is exceeded; a 120 MB folder with a 100 MB limit then
    // loses its oldest files until it holds 80 MB or less.
    if (total <= limit) {
        return;
    }
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo& file : std::as_const(files)) {
        if (total <= limit * 8 / 10) {
            break;
        }
        if (QFile::remove(file.absoluteFilePath())) {
            // Only a successful removal lowers the total, so a file that cannot be removed keeps
            // counting and more files are removed after it.
            total -= file.size();
        }
    }
}

} // namespace

ImageCache::ImageCache(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this)) {
    m_worker.setMaxThreadCount(1); // disk work in the order it was asked
    // The memory cost unit is kilobytes, as set in deliver(); clamping to 1 keeps the cost limit
    // from being zero or negative.
    m_memory.setMaxCost(std::max(1, m_options.maxMemoryKb));
    if (!m_options.folder.isEmpty()) {
        QDir().mkpath(m_options.folder);
    }
}

ImageCache::~ImageCache() {
    m_worker.waitForDone();
}

ImageCache& ImageCache::shared() {
    static ImageCache* cache = [] {
        Options options;
        options.folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                         QStringLiteral("/images");
        options.marketplaceAddress = api::builtInMarketplaceAddress();
        // The token is read at each request, so a later sign-in is used without rebuilding the
        // cache; it is empty when no remote services exist.
        options.token = [] {
            api::RemoteServices* remote = api::RemoteServices::instance();
            return remote != nullptr ? remote->auth().state().marketplaceToken.value_or(QString())
                                     : QString();
        };
        // Lives as long as the application object; never deleted before it.
        return new ImageCache(std::move(options), qApp);
    }();
    return *cache;
}

bool ImageCache::isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool ImageCache::sendsToken(const QUrl& url) const {
    const QUrl base(m_options.marketplaceAddress);
    if (!isFetchable(url) || !isFetchable(base)) {
        return false;
    }
    // The token goes only to the marketplace's own scheme, host and port, under its path. With
    // base path "/api", the prefix is "/api/": "/api/img/1" and "/api" match, while "/apix/1" does
    // not.
    const int defaultPort = url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    if (url.scheme().toLower() != base.scheme().toLower() ||
        url.host().toLower() != base.host().toLower() ||
        url.port(defaultPort) != base.port(defaultPort)) {
        return false;
    }
    QString prefix = base.path();
    if (!prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    return path.startsWith(prefix) || path + QLatin1Char('/') == prefix;
}

// The name is the 64-character hex SHA-256 of the URL, so any URL gives a fixed-length name with
// no path separators; an empty folder disables the disk tier.
QString ImageCache::fileFor(const QString& url) const {
    if (m_options.folder.isEmpty()) {
        return {};
    }
    return m_options.folder + QLatin1Char('/') +
           QString::fromLatin1(
               QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

ImageCache::State ImageCache::state(const QString& url) const {
    if (m_memory.contains(url)) {
        return State::Ready;
    }
    if (m_loading.contains(url)) {
        return State::Loading;
    }
    if (m_failed.contains(url)) {
        return State::Failed;
    }
    return State::Unknown;
}

QPixmap ImageCache::pixmap(const QString& url) {
    if (url.isEmpty()) {
        return {};
    }
    if (const QPixmap* cached = m_memory.object(url)) {
        return *cached;
    }
    // A URL that is already loading or has failed returns empty without a new request, so repeated
    // paints start only one load.
    if (m_loading.contains(url) || m_failed.contains(url)) {
        return {};
    }
    // URLs without http(s) or a host fail at once and are never requested.
    if (!isFetchable(QUrl(url))) {
        m_failed.insert(url);
        return {};
    }
    // The URL is marked loading before the disk or network step, so calls made in between see
    // Loading.
    m_loading.insert(url);
    const QString file = fileFor(url);
    if (file.isEmpty()) {
        startNetwork(url);
        return {};
    }
    const int maxEdge = m_options.maxEdge;
    ImageCache* self = this;
    m_worker.start([self, url, file, maxEdge] {
        QImage image;
        QFile in(file);
        if (in.open(QIODevice::ReadOnly)) {
            image = decode(in.readAll(), maxEdge);
        }
        // The cache waits for its worker before it goes, so `self` is alive here, and a queued
        // call still pending when it is deleted is dropped with it.
        QMetaObject::invokeMethod(
            self,
            [self, url, image] {
                if (!image.isNull()) {
                    self->deliver(url, image);
                } else {
                    // A missing or undecodable disk file falls back to the network.
                    self->startNetwork(url);
                }
            },
            Qt::QueuedConnection);
    });
    return {};
}

void ImageCache::startNetwork(const QString& url) {
    const QUrl address(url);
    QNetworkRequest request(address);
    request.setTransferTimeout(m_options.timeoutMs);
    const QString token = m_options.token ? m_options.token() : QString();
    // The bearer header goes only to marketplace addresses, and then redirects must stay on the
    // same origin; otherwise only redirects to a less safe scheme are refused.
    if (!token.isEmpty() && sendsToken(address)) {
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
    } else {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    QNetworkReply* reply = m_network->get(request);
    const qint64 limit = m_options.maxDownloadBytes;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [reply, limit](qint64 received, qint64) {
                // The abort makes the reply finish with an error, so finishNetwork marks the URL
                // failed.
                if (received > limit) {
                    reply->abort();
                }
            });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, url] { finishNetwork(reply, url); });
}

void ImageCache::finishNetwork(QNetworkReply* reply, const QString& url) {
    // deleteLater, because the reply is still inside its finished emission.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any status outside 2xx, including 0 when the reply carries no HTTP status, is remembered as
    // failed.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        m_loading.remove(url);
        m_failed.insert(url);
        emit loaded(url);
        return;
    }
    const QByteArray bytes = reply->readAll();
    const QString file = fileFor(url);
    const QString folder = m_options.folder;
    const qint64 diskLimit = m_options.maxDiskBytes;
    const int maxEdge = m_options.maxEdge;
    ImageCache* self = this;
    m_worker.start([self, url, bytes, file, folder, diskLimit, maxEdge] {
        const QImage image = decode(bytes, maxEdge);
        // Bytes that do not decode are never written. QSaveFile commits the file whole, and every
        // successful decode is followed by a prune.
        if (!image.isNull() && !file.isEmpty()) {
            QSaveFile out(file);
            if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
                out.commit();
            }
            prune(folder, diskLimit);
        }
        QMetaObject::invokeMethod(
            self, [self, url, image] { self->deliver(url, image); }, Qt::QueuedConnection);
    });
}

void ImageCache::deliver(const QString& url, const QImage& image) {
    m_loading.remove(url);
    if (image.isNull()) {
        m_failed.insert(url);
    } else {
        auto* pixmap = new QPixmap(QPixmap::fromImage(image));
        // The cost comes from the decoded size: a 500×250 32-bit image is 500,000 bytes, which
        // gives 488; anything under 1024 bytes still costs 1.
        const int kb = std::max(1, int(qint64(image.sizeInBytes()) / 1024));
        m_memory.insert(url, pixmap, kb);
    }
    emit loaded(url);
}

void ImageCache::clear() {
    m_memory.clear();
    m_failed.clear();
    if (!m_options.folder.isEmpty()) {
        const QString folder = m_options.folder;
        // With limit -1, prune deletes oldest-first until the counted size reaches zero; waiting
        // here makes clear() return only after the folder is emptied.
        m_worker.start([folder] { prune(folder, -1); });
        m_worker.waitForDone();
    }
}

void ImageCache::waitForDisk() {
    // Blocks until queued disk work ends; images from that work still arrive later through queued
    // calls.
    m_worker.waitForDone();
}

} // namespace kelvaro::marketplace
