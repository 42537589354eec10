#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kelvaro::marketplace {

// The pictures of offers and vendors (`imageUrl`, `logo`): kept in memory and in a folder of
// the user's cache with a size limit, fetched over the network otherwise. Nothing runs on the
// interface thread but the request bookkeeping: files are read, decoded, written and pruned
// on a worker thread, and answers arrive asynchronously.
//
// Only http and https addresses are fetched. The marketplace bearer token is sent only to
// addresses under the marketplace server's address (same scheme, host, port and path prefix),
// and a request carrying it follows no redirect to another origin. A failed address is not
// asked again in this run.
//
// Callers ask pixmap(url): the picture when it is in memory, else a null pixmap (draw a
// placeholder) and the load starts; loaded(url) tells when to draw again.
class ImageCache : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString folder;                      // the disk cache; empty: memory only
        qint64 maxDiskBytes = 64LL << 20;    // the folder is pruned, oldest first, above this
        int maxMemoryKb = 48 * 1024;         // decoded pictures kept in memory
        qint64 maxDownloadBytes = 8LL << 20; // a bigger answer is dropped
        int maxEdge = 480;                   // pictures are scaled down to this edge
        int timeoutMs = 30000;
        QString marketplaceAddress;     // e.g. "https://market.example" (no "/api")
        std::function<QString()> token; // the current bearer token, or empty
    };

    enum class State { Unknown, Loading, Ready, Failed };

    explicit ImageCache(Options options, QObject* parent = nullptr);
    ~ImageCache() override;

    // The cache of the running program: the user's cache folder, the build's marketplace
    // address and the stored token.
    static ImageCache& shared();

    // Non-blocking: the picture when in memory, else null (and the load starts).
    QPixmap pixmap(const QString& url);
    State state(const QString& url) const;

    static bool isFetchable(const QUrl& url);
    bool sendsToken(const QUrl& url) const;

    // Empties the memory and the folder (tests, and the disk folder's own pruning).
    void clear();
    // Waits for the worker (tests).
    void waitForDisk();

signals:
    // The picture of `url` is ready or failed for good.
    void loaded(const QString& url);

private:
    void startNetwork(const QString& url);
    void finishNetwork(QNetworkReply* reply, const QString& url);
    void deliver(const QString& url, const QImage& image);
    QString fileFor(const QString& url) const;

    Options m_options;
    QNetworkAccessManager* m_network;
    QThreadPool m_worker;
    QCache<QString, QPixmap> m_memory;
    QSet<QString> m_loading;
    QSet<QString> m_failed;
};

} // namespace kelvaro::marketplace
