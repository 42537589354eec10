#pragma once

#include "components/print/Receipt.h"

#include <QList>

class QPainter;
class QPaintDevice;

namespace kelvaro::print {

// Lays `receipt` out for a device of `dpi` dots per inch, as wide as its paper, its top-left corner
// at the painter's origin, and paints it when `painter` is given (without one it only measures).
// `device` gives the font metrics; it is the device painted on. Returns the height in device
// pixels. Every image, PDF, preview and print goes through this one function.
double paintReceipt(const Receipt& receipt, double dpi, QPaintDevice* device,
                    QPainter* painter = nullptr);

// Where pages of `room` device pixels of content break: the index of each page's first block,
// the first page starting at 0. Pages break between blocks only, so never through a row or a
// barcode; a block marked to keep with the next one starts a page with it; a block taller
// than a page has a page of its own.
QList<qsizetype> breakIntoPages(const QList<double>& heights, const QList<bool>& keepWithNext,
                                double room);

// A receipt cut into pages of one paper length.
struct PagedReceipt {
    Receipt receipt;             // the receipt, paragraphs taller than a page split by line
    QList<qsizetype> pageStarts; // each page's first block
    int pageCount() const { return int(pageStarts.size()); }
};

// Cuts `receipt` into pages `pageLengthPx` long on a device of `dpi` (its paper's margin kept
// at the top and bottom of each page), at block boundaries; a section's title stays with its
// first line.
PagedReceipt paginate(const Receipt& receipt, double dpi, QPaintDevice* device,
                      double pageLengthPx);

// Paints page `page` of `paged` with its top-left corner at the painter's origin.
void paintPage(const PagedReceipt& paged, int page, double dpi, QPaintDevice* device,
               QPainter* painter);

// Millimetres to pixels of a device of `dpi`.
inline double mmToPixels(double mm, double dpi) {
    return mm * dpi / 25.4;
}

} // namespace kelvaro::print
