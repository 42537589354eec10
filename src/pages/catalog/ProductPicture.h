#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kelvaro::pages::catalog {

// A product picture chosen from a file, made ready to store: at most 512 pixels on its longer
// side, JPEG (PNG when it has transparency), as an image data address. A phone photo of
// several megabytes thus stores as some tens of kilobytes, which every save and backup carries.
struct PreparedPicture {
    enum class Error { None, NotAnImage, TooLarge, Unreadable };
    Error error = Error::None;
    QString dataUrl;
};

constexpr int MaximumPictureSide = 512;
constexpr qint64 MaximumPictureFileBytes = 2 * 1024 * 1024;

// Reads and converts the file; safe to run off the interface thread.
PreparedPicture preparePicture(const QString& path);

// The stored picture decoded, scaled to fit `bound` (a thumbnail); null when it cannot be read.
QImage pictureImage(const QString& dataUrl, const QSize& bound);

} // namespace kelvaro::pages::catalog
