#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kelvaro::ui {

// Fetches small pictures (brand logos) from web addresses without holding up the interface:
// only http and https, never with our credentials (no cookies, no stored logins, no user part
// of the address), at most MaximumBytes, decoded off the interface thread. Any failure answers
// a null image, so the caller shows its placeholder. Answers are kept while the loader lives.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaximumBytes = 2 * 1024 * 1024;
    static constexpr int TimeoutMs = 15000;

    explicit ImageLoader(QObject* parent = nullptr);

    // Calls `loaded` later (never before returning), through `context`, unless it is gone.
    void load(const QString& address, QObject* context, std::function<void(const QImage&)> loaded);

    // True for an absolute http or https address with a host.
    static bool isFetchable(const QUrl& url);

private:
    struct Waiting {
        QPointer<QObject> context;
        std::function<void(const QImage&)> loaded;
    };
    void finish(const QString& address, const QImage& image);
    void decode(const QString& address, QNetworkReply* reply);

    QNetworkAccessManager* m_network;
    QHash<QString, QImage> m_done;
    QHash<QString, QList<Waiting>> m_waiting;
};

} // namespace kelvaro::ui
