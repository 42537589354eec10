#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvaro {

// The local vocabulary of device types, as the tables' CHECK admits them.
const QStringList& deviceTypes();

// Turns a type as screens and remote backends write it ("Smartphone", "Gaming Console") into
// the local vocabulary: lower case, "gaming console" -> "console"; an absent type gives "".
QString normalizeDeviceType(const std::optional<QString>& type);

} // namespace kelvaro
