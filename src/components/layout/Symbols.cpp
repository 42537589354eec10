#include "components/layout/Symbols.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library must be registered by hand.
static void registerSymbolResources() {
    Q_INIT_RESOURCE(symbols);
}

namespace kelvaro::layout {

QIcon symbolIcon(const QString& name, const QColor& color, int size) {
    static const bool registered = (registerSymbolResources(), true);
    Q_UNUSED(registered);
    QIcon icon;
    // Render at 1x and 2x so the symbol stays crisp on high-density screens.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QSvgRenderer renderer(QStringLiteral(":/layout/symbols/%1.svg").arg(name));
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // The artwork is black strokes; paint the requested colour through them.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace kelvaro::layout
