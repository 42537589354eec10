#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kelvaro::pages {

// A line symbol of the screens ("pencil", "trash", "box", "warning", "image", the device types
// "smartphone" ... "console", "other") drawn in `color`. Our own artwork, embedded.
QIcon pageSymbol(const QString& name, const QColor& color, int size = 16);

// The symbol of a device type: the local vocabulary or a screen label, in any letter case
// ("Gaming Console" is a console); anything unknown shows a smartphone.
QString deviceTypeSymbol(const QString& deviceType);

} // namespace kelvaro::pages
