#pragma once

#include <QString>

namespace kelvaro::pages {

// The name of the ui::symbols symbol of a device type: the local vocabulary or a screen label, in
// any letter case ("Gaming Console" is a console); anything unknown shows a smartphone.
QString deviceTypeSymbol(const QString& deviceType);

} // namespace kelvaro::pages
