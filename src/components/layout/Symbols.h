#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kelvaro::layout {

// A navigation symbol ("house", "wrench", ...) drawn in `color`, as an icon. Our own artwork,
// embedded as resources.
QIcon symbolIcon(const QString& name, const QColor& color, int size = 20);

} // namespace kelvaro::layout
