/*
 * Hands out product thumbnails by id, reading a picture on request and decoding it on a worker
 * thread, then keeping up to 400 pixmaps in a QCache that owns them. Ids with no picture or a
 * failed decode go into one set, and ids being decoded into another, so a row painted again and
 * again triggers neither another read nor another decode. clear empties all three and bumps a
 * generation number, so decodes that finish later are dropped.
 */
#include "pages/catalog/ThumbnailCache.h"

#include "pages/catalog/ProductPicture.h"
#include "utils/Futures.h"

#include <QtConcurrent/QtConcurrentRun>

namespace kelvaro::pages::catalog {

ThumbnailCache::ThumbnailCache(Reader read, int side, QObject* parent)
    : QObject(parent)
    , m_read(std::move(read))
    , m_side(side)
    , m_pixmaps(400) {}

QPixmap ThumbnailCache::thumbnail(const QString& id) {
    if (QPixmap* cached = m_pixmaps.object(id)) {
        return *cached;
    }
    if (m_none.contains(id) || m_pending.contains(id)) {
        return {};
    }
    // The reader runs directly on the calling thread; an empty string is treated the same as no
    // picture.
    const std::optional<QString> picture = m_read(id);
    if (!picture || picture->isEmpty()) {
        m_none.insert(id);
        return {};
    }
    m_pending.insert(id);
    const quint64 generation = m_generation;
    // Decoded at twice the side and later tagged with pixel ratio 2: for a side of 48 the image is
    // 96 by 96 but lays out as 48 by 48.
    const int side = m_side * 2; // sharp on high-density screens
    whenFinished(
        this, QtConcurrent::run([data = *picture, side] {
            return pictureImage(data, QSize(side, side));
        }),
        [this, id, generation](const QImage& image) {
            // A clear() since this request started has already reset the sets, so a late result
            // must not touch them.
            if (generation != m_generation) {
                return;
            }
            m_pending.remove(id);
            if (image.isNull()) {
                m_none.insert(id);
                return;
            }
            QPixmap pixmap = QPixmap::fromImage(image);
            pixmap.setDevicePixelRatio(2);
            m_pixmaps.insert(id, new QPixmap(pixmap));
            emit ready();
        },
        [this, id, generation](const QString&) {
            if (generation == m_generation) {
                m_pending.remove(id);
                m_none.insert(id);
            }
        });
    return {};
}

void ThumbnailCache::clear() {
    ++m_generation;
    m_pixmaps.clear();
    m_none.clear();
    m_pending.clear();
}

} // namespace kelvaro::pages::catalog
