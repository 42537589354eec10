#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kelvaro {

// Product pictures are stored in the row as data addresses: "data:<image type>;base64,<data>".
// Only that form is accepted, so a stored picture never names a file or a remote address.
QString imageDataUrl(const QByteArray& bytes, const QString& mimeType);
bool isImageDataUrl(const QString& text);
// The picture's bytes; nullopt for anything but a base64 image data address.
std::optional<QByteArray> imageDataUrlBytes(const QString& text);

} // namespace kelvaro
