#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <functional>
#include <optional>

namespace kelvaro::pages::catalog {

// Small pictures of the products a table shows, made on demand: the picture of a row is read
// when the row is first drawn and decoded off the interface thread, then kept (a few hundred
// at most). Lists never carry the pictures themselves.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    // Reads a product's picture (nullopt without one); it reports its own failures.
    using Reader = std::function<std::optional<QString>(const QString& id)>;

    ThumbnailCache(Reader read, int side, QObject* parent = nullptr);

    // The thumbnail when ready; a null pixmap while it loads or when there is no picture.
    QPixmap thumbnail(const QString& id);
    // Forget everything (after the list was read again).
    void clear();

signals:
    void ready();

private:
    Reader m_read;
    int m_side;
    QCache<QString, QPixmap> m_pixmaps;
    QSet<QString> m_none;
    QSet<QString> m_pending;
    quint64 m_generation = 0;
};

} // namespace kelvaro::pages::catalog
