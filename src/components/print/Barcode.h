#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// CODE128 and QR symbols encoded by zint. The bars come from zint's vector output, so the symbol is
// zint's; callers only place and scale it for their device.
namespace kelvaro::print {

struct BarcodeBars {
    struct Bar {
        double start = 0; // in modules from the symbol's left edge
        double width = 0; // in modules
    };
    QList<Bar> bars;
    int modules = 0; // the symbol's width in modules, without quiet zones
    QString error;   // zint's message when it refused the data

    bool isValid() const { return modules > 0 && !bars.isEmpty(); }
};

// Quiet zone each side of a CODE128 symbol, in modules.
inline constexpr int QuietZoneModules = 10;

BarcodeBars code128(const QString& data);

// A QR code's dark cells, in modules from its top-left corner (no quiet zone).
struct MatrixCode {
    QList<QRectF> cells;
    int modules = 0; // the symbol's width and height in modules
    QString error;

    bool isValid() const { return modules > 0 && !cells.isEmpty(); }
};

// Quiet zone around a QR code, in modules.
inline constexpr int QrQuietZoneModules = 4;

// A QR code of `data` (UTF-8, error correction level M), encoded by zint.
MatrixCode qrCode(const QString& data);

} // namespace kelvaro::print
