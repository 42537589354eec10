/*
 * Turns text into CODE128 bars or QR cells through zint. Each function encodes the UTF-8 bytes
 * into zint's vector output and works out how many vector units make one module. It then divides
 * every dark rectangle by that figure, so callers get geometry in modules. Any zint error, a
 * missing vector or a zero width yields a result with only error set, which isValid reports as
 * invalid.
 */
#include "components/print/Barcode.h"

#include <zint.h>

#include <memory>

namespace kelvaro::print {

BarcodeBars code128(const QString& data) {
    BarcodeBars result;
    // ZBarcode_Delete frees the symbol on every return path, including the early ones.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("zint: out of memory");
        return result;
    }
    symbol->symbology = BARCODE_CODE128;
    symbol->show_hrt = 0; // the text under the bars is drawn in the receipt's own type
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
        0);
    // A status below ZINT_ERROR (a warning) still goes on to the output, and errtxt is read only
    // on failure.
    if (status >= ZINT_ERROR || symbol->vector == nullptr || symbol->width <= 0) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    // Vector units per module: the vector spans exactly the symbol (no border, no whitespace).
    const double unit = double(symbol->vector->width) / double(symbol->width);
    if (unit <= 0) {
        result.error = QStringLiteral("zint: empty symbol");
        return result;
    }
    // Worked example: a vector 220 units wide for a 110-module symbol gives a unit of 2. A
    // rectangle at x 22 with width 4 then becomes a bar that starts at module 11 and is two
    // modules wide.
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr;
         rect = rect->next) {
        if (rect->colour == -1 || rect->colour == 7) { // foreground or black
            result.bars.append({double(rect->x) / unit, double(rect->width) / unit});
        }
    }
    result.modules = symbol->width;
    return result;
}

MatrixCode qrCode(const QString& data) {
    MatrixCode result;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("zint: out of memory");
        return result;
    }
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = UNICODE_MODE;
    symbol->option_1 = 2; // error correction level M
    const QByteArray bytes = data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
        0);
    if (status >= ZINT_ERROR || symbol->vector == nullptr || symbol->width <= 0) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    // The same scaling as code128, applied to both axes. The symbol's width in modules also gives
    // its height, because the code is square.
    const double unit = double(symbol->vector->width) / double(symbol->width);
    if (unit <= 0) {
        result.error = QStringLiteral("zint: empty symbol");
        return result;
    }
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr;
         rect = rect->next) {
        if (rect->colour == -1 || rect->colour == 7) {
            result.cells.append(QRectF(double(rect->x) / unit, double(rect->y) / unit,
                                       double(rect->width) / unit, double(rect->height) / unit));
        }
    }
    result.modules = symbol->width;
    return result;
}

} // namespace kelvaro::print
