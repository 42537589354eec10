#pragma once

#include <QList>
#include <QString>

// CODE128 symbols encoded by zint. The bars come from zint's vector output, so the symbol is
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

} // namespace kelvaro::print
