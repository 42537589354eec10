#pragma once

#include "components/marketplace/MarketplaceSymbols.h"

#include <QPointer>
#include <QWidget>

namespace kelvaro::marketplace {

class ImageCache;

// A picture from the image cache in a rounded grey square, or a symbol while it loads, when it
// fails and when there is none. Never waits for the picture.
class RemotePicture : public QWidget {
    Q_OBJECT
public:
    RemotePicture(ImageCache& cache, symbols::Symbol placeholder, int edge,
                  QWidget* parent = nullptr);

    void setUrl(const QString& url);
    QString url() const { return m_url; }
    bool showsPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<ImageCache> m_cache;
    symbols::Symbol m_placeholder;
    int m_edge;
    QString m_url;
};

// Draws a picture of the cache (or the placeholder) into `rect`; shared with the delegates.
void paintPicture(QPainter& painter, const QRect& rect, ImageCache& cache, const QString& url,
                  symbols::Symbol placeholder, qreal radius = 8);

} // namespace kelvaro::marketplace
