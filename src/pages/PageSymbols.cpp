#include "pages/PageSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Resources of a static library must be registered by hand.
static void registerPageSymbols() {
    Q_INIT_RESOURCE(pagesymbols);
}

namespace kelvaro::pages {

QIcon pageSymbol(const QString& name, const QColor& color, int size) {
    static const bool registered = (registerPageSymbols(), true);
    Q_UNUSED(registered);
    // Tables ask for the same few symbols on every paint: draw each once.
    static QHash<QString, QIcon> drawn;
    const QString key = name + QLatin1Char('/') + color.name(QColor::HexArgb) + QLatin1Char('/') +
                        QString::number(size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd()) {
        return *found;
    }
    QIcon icon;
    QSvgRenderer renderer(QStringLiteral(":/pages/symbols/%1.svg").arg(name));
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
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
    drawn.insert(key, icon);
    return icon;
}

QString deviceTypeSymbol(const QString& deviceType) {
    const QString type = deviceType.toLower();
    if (type == QLatin1String("gaming console")) {
        return QStringLiteral("console");
    }
    for (const char* known :
         {"smartphone", "tablet", "laptop", "desktop", "smartwatch", "console", "other"}) {
        if (type == QLatin1String(known)) {
            return type;
        }
    }
    return QStringLiteral("smartphone");
}

} // namespace kelvaro::pages
