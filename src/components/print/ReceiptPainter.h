#pragma once

class QPainter;
class QPaintDevice;

namespace kelvaro::print {

class Receipt;

// Lays `receipt` out for a device of `dpi` dots per inch, as wide as its paper, its top-left corner
// at the painter's origin, and paints it when `painter` is given (without one it only measures).
// `device` gives the font metrics; it is the device painted on. Returns the height in device
// pixels. Every image, PDF, preview and print goes through this one function.
double paintReceipt(const Receipt& receipt, double dpi, QPaintDevice* device,
                    QPainter* painter = nullptr);

// Millimetres to pixels of a device of `dpi`.
inline double mmToPixels(double mm, double dpi) {
    return mm * dpi / 25.4;
}

} // namespace kelvaro::print
