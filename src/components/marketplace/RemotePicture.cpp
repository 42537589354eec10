/*
 * Draws a cached remote image scaled into a rounded grey tile, or a centred placeholder symbol
 * when there is no URL or the cache holds no pixmap for it. The widget only stores the URL and
 * repaints when the shared cache reports that same URL as loaded, so painting never blocks on the
 * network. paintPicture is the same drawing, for code that paints without a widget.
 */
#include "components/marketplace/RemotePicture.h"

#include "components/marketplace/ImageCache.h"
#include "components/ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace kelvaro::marketplace {

void paintPicture(QPainter& painter, const QRect& rect, ImageCache& cache, const QString& url,
                  symbols::Symbol placeholder, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.fillPath(clip, ui::theme::MutedBackground);
    // An empty URL never reaches the cache and goes straight to the placeholder.
    const QPixmap pixmap = url.isEmpty() ? QPixmap() : cache.pixmap(url);
    if (!pixmap.isNull()) {
        painter.setClipPath(clip);
        // Fits the image inside the rect and keeps its proportions: a 400×200 image in a 100×100
        // rect becomes 100×50, centred vertically.
        const QSize size = pixmap.size().scaled(rect.size(), Qt::KeepAspectRatio);
        const QRect target(rect.center().x() - size.width() / 2 + 1,
                           rect.center().y() - size.height() / 2 + 1, size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, pixmap);
    } else {
        // The symbol takes half the shorter side, capped at 40: a 60×100 rect gives 30, and a
        // 200×200 rect gives 40.
        const int edge = std::min(40, std::min(rect.width(), rect.height()) / 2);
        const QRectF symbolRect(rect.center().x() - edge / 2.0, rect.center().y() - edge / 2.0,
                                edge, edge);
        symbols::paint(painter, symbolRect, placeholder, ui::theme::Muted);
    }
    painter.restore();
}

RemotePicture::RemotePicture(ImageCache& cache, symbols::Symbol placeholder, int edge,
                             QWidget* parent)
    : QWidget(parent)
    , m_cache(&cache)
    , m_placeholder(placeholder)
    , m_edge(edge) {
    setFixedSize(edge, edge);
    // The cache signals every URL it loads, and only a match with the current URL repaints this
    // widget.
    connect(&cache, &ImageCache::loaded, this, [this](const QString& url) {
        if (url == m_url) {
            update();
        }
    });
}

void RemotePicture::setUrl(const QString& url) {
    if (url != m_url) {
        m_url = url;
        update();
    }
}

bool RemotePicture::showsPicture() const {
    return m_cache && !m_url.isEmpty() && m_cache->state(m_url) == ImageCache::State::Ready;
}

QSize RemotePicture::sizeHint() const {
    return {m_edge, m_edge};
}

void RemotePicture::paintEvent(QPaintEvent*) {
    // m_cache is a QPointer, so it becomes null once the cache is destroyed, and then nothing is
    // painted.
    if (!m_cache) {
        return;
    }
    QPainter painter(this);
    paintPicture(painter, rect(), *m_cache, m_url, m_placeholder);
}

} // namespace kelvaro::marketplace
