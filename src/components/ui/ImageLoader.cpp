/*
 * load answers from the m_done cache when it can. Otherwise it adds the caller to m_waiting under
 * the address, and only the first caller for an address starts a request. A successful reply goes
 * to decode, which decodes on a worker thread. A failure or refusal goes straight to finish with a
 * null image. finish caches the result, failures included, and calls every waiter whose context
 * still exists.
 */
#include "components/ui/ImageLoader.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

namespace kelvaro::ui {

namespace {

QImage decodeImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // QImageReader counts this limit in megabytes.
    reader.setAllocationLimit(64); // megabytes: a tiny file cannot unfold into a huge image
    return reader.read();
}

} // namespace

ImageLoader::ImageLoader(QObject* parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {
    // Its own manager: no cookie jar shared with the program's clients, no cache.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->setTransferTimeout(TimeoutMs);
}

bool ImageLoader::isFetchable(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

void ImageLoader::load(const QString& address, QObject* context,
                       std::function<void(const QImage&)> loaded) {
    // Failures are cached as null images too, so a failed address is not fetched again while the
    // loader lives.
    const auto done = m_done.constFind(address);
    if (done != m_done.constEnd()) {
        QMetaObject::invokeMethod(
            context, [loaded, image = *done] { loaded(image); }, Qt::QueuedConnection);
        return;
    }
    // Checked before the append, because operator[] creates the entry.
    const bool started = m_waiting.contains(address);
    m_waiting[address].append({context, std::move(loaded)});
    if (started) {
        return;
    }
    QUrl url(address.trimmed(), QUrl::StrictMode);
    // An unusable address still finishes queued, so `loaded` never runs before load returns, and
    // the null answer is cached.
    if (!isFetchable(url)) {
        QMetaObject::invokeMethod(
            this, [this, address] { finish(address, {}); }, Qt::QueuedConnection);
        return;
    }
    url.setUserInfo(QString()); // a login written into the address is never sent
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_network->get(request);
    // `total` is -1 when the server sends no length, and then only `received` counts. An abort
    // ends in finished with an error, which answers null.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > MaximumBytes || total > MaximumBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, address, reply] {
        reply->deleteLater();
        // After redirects, reply->url() is the final address, and it must still be http or https
        // with a host.
        const QUrl final = reply->url();
        if (reply->error() != QNetworkReply::NoError || !isFetchable(final)) {
            finish(address, {});
            return;
        }
        decode(address, reply);
    });
}

void ImageLoader::decode(const QString& address, QNetworkReply* reply) {
    const QByteArray bytes = reply->readAll();
    // The limit is checked again on the whole body.
    if (bytes.size() > MaximumBytes) {
        finish(address, {});
        return;
    }
    auto* watcher = new QFutureWatcher<QImage>(this);
    // The finished signal is handled on the watcher's thread, so finish runs there and not on the
    // worker thread.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, address] {
        watcher->deleteLater();
        finish(address, watcher->future().result());
    });
    watcher->setFuture(QtConcurrent::run(decodeImage, bytes));
}

void ImageLoader::finish(const QString& address, const QImage& image) {
    m_done.insert(address, image);
    // take() removes the waiters, so later loads of this address are served from m_done.
    const QList<Waiting> waiting = m_waiting.take(address);
    for (const Waiting& w : waiting) {
        // The QPointer is null once the context was destroyed, and that waiter is skipped.
        if (w.context) {
            w.loaded(image);
        }
    }
}

} // namespace kelvaro::ui
