/*
 * Turns a picture file into a small stored data address, and a stored one back into a thumbnail
 * image. preparePicture checks the file in order (readable, image content, at most
 * MaximumPictureFileBytes), decodes it at most MaximumPictureSide on its longer side, and writes
 * PNG or JPEG depending on usesTransparency. pictureImage decodes the stored bytes scaled to a
 * bound.
 */
#include "pages/catalog/ProductPicture.h"

#include "records/ProductImage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>

namespace kelvaro::pages::catalog {

namespace {

// True only when some pixel is not fully opaque, so an image with an alpha channel whose pixels
// all have alpha 255 is still written as JPEG.
bool usesTransparency(const QImage& image) {
    if (!image.hasAlphaChannel()) {
        return false;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

PreparedPicture preparePicture(const QString& path) {
    using Error = PreparedPicture::Error;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {Error::Unreadable, {}};
    }
    // Judged by content first, as the file's name may say anything.
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, &file);
    if (!type.name().startsWith(QLatin1String("image/"))) {
        return {Error::NotAnImage, {}};
    }
    // Checked after the type, so a large file that is not an image reports NotAnImage.
    if (QFileInfo(path).size() > MaximumPictureFileBytes) {
        return {Error::TooLarge, {}};
    }
    // Rewinds so the reader starts at the first byte, whatever the type check read.
    file.seek(0);
    QImageReader reader(&file);
    reader.setAutoTransform(true); // a phone photo stands as it was taken
    const QSize size = reader.size();
    // The decoder scales while reading: a 4000 by 3000 photo comes out 512 by 384.
    if (size.isValid() && std::max(size.width(), size.height()) > MaximumPictureSide) {
        reader.setScaledSize(
            size.scaled(MaximumPictureSide, MaximumPictureSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {Error::NotAnImage, {}};
    }
    // Catches a reader that reported no size beforehand, so no scaled size was set.
    if (std::max(image.width(), image.height()) > MaximumPictureSide) {
        image = image.scaled(MaximumPictureSide, MaximumPictureSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    }
    const bool png = usesTransparency(image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "png" : "jpeg");
    if (!png) {
        writer.setQuality(85);
        // JPEG has no alpha, so the image is flattened to RGB32 first.
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    if (!writer.write(image)) {
        return {Error::NotAnImage, {}};
    }
    return {Error::None,
            imageDataUrl(bytes, png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg"))};
}

QImage pictureImage(const QString& dataUrl, const QSize& bound) {
    const std::optional<QByteArray> bytes = imageDataUrlBytes(dataUrl);
    if (!bytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // A 512 by 384 picture in a 36 by 36 bound decodes at 36 by 27. With no size known, it decodes
    // at full size.
    if (size.isValid()) {
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace kelvaro::pages::catalog
