/*
 * Builds and checks base64 image data addresses. Checking and decoding share one path: a text
 * counts as valid only when the header matches at the start and the rest decodes as strict base64.
 */
#include "records/ProductImage.h"

#include <QRegularExpression>

namespace kelvaro {

namespace {

const QRegularExpression& header() {
    // Anchored at the start; the subtype admits letters, digits, dot, plus and minus, so "svg+xml"
    // passes.
    static const QRegularExpression pattern(QStringLiteral("^data:image/[A-Za-z0-9.+-]+;base64,"));
    return pattern;
}

} // namespace

QString imageDataUrl(const QByteArray& bytes, const QString& mimeType) {
    return QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

bool isImageDataUrl(const QString& text) {
    return imageDataUrlBytes(text).has_value();
}

std::optional<QByteArray> imageDataUrlBytes(const QString& text) {
    const QRegularExpressionMatch match = header().match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The text after the header is taken as Latin-1; any invalid base64 aborts decoding. An empty
    // body decodes to empty bytes and still counts as valid.
    const auto decoded =
        QByteArray::fromBase64Encoding(QStringView(text).mid(match.capturedLength()).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

} // namespace kelvaro
