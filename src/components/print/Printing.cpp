/*
 * Finds the printer a receipt will go to, predicts how the receipt will come out on it, and prints
 * it. defaultPrinterPaper() queries the print service for the default printer, or else the first
 * installed one, and reports its paper. planPrint() uses that paper and the receipt's measured
 * length to predict one page or a page count. printDocument() measures the receipt at the
 * printer's resolution, tries a page of that exact length, and otherwise restores the paper the
 * dialog chose, upright and without margins. It then paints either one page or the paginated
 * blocks, scaled down only when the paper is narrower than the document.
 */
#include "components/print/Printing.h"

#include "components/print/ReceiptPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace kelvaro::print {

namespace {

// Page sizes are compared to a tenth of a millimetre: the print service rounds to points.
constexpr double ToleranceMm = 0.5;

// PDF output accepts any size. A real printer must support custom sizes, and neither dimension may
// exceed its largest page by more than ToleranceMm; for example, a 3100 mm length against a 3000
// mm maximum is refused.
bool takesLength(const QPrinter& printer, double widthMm, double lengthMm) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        return true; // a PDF file has pages of any size
    }
    const QPrinterInfo info(printer);
    if (info.isNull() || !info.supportsCustomPageSizes()) {
        return false;
    }
    const QSizeF largest = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    if (largest.isValid() && !largest.isEmpty() &&
        (lengthMm > largest.height() + ToleranceMm || widthMm > largest.width() + ToleranceMm)) {
        return false;
    }
    const QSizeF smallest = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    // A printer that reports no minimum page size accepts any width.
    return !smallest.isValid() || smallest.width() <= widthMm + ToleranceMm;
}

bool sameSize(const QSizeF& a, const QSizeF& b) {
    return std::abs(a.width() - b.width()) <= ToleranceMm &&
           std::abs(a.height() - b.height()) <= ToleranceMm;
}

} // namespace

PrinterPaper defaultPrinterPaper() {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        // With no printers installed, an empty PrinterPaper is returned, and its isNull() is then
        // true.
        if (names.isEmpty()) {
            return {};
        }
        info = QPrinterInfo::printerInfo(names.first());
    }
    PrinterPaper paper;
    paper.printer = info.printerName();
    const QPageSize size = info.defaultPageSize();
    paper.paperName = size.name();
    paper.paperMm = size.size(QPageSize::Millimeter);
    paper.customLength = info.supportsCustomPageSizes();
    const QPageSize largest = info.maximumPhysicalPageSize();
    // maxLengthMm stays 0 when no maximum is reported, and planPrint() then treats the length as
    // unbounded.
    if (largest.isValid()) {
        paper.maxLengthMm = largest.size(QPageSize::Millimeter).height();
    }
    return paper;
}

PrintPlan planPrint(const Receipt& receipt, const PrinterPaper& paper) {
    PrintPlan plan;
    // Rounded up to whole millimetres, so 152.3 becomes 153.
    plan.lengthMm = std::ceil(receiptHeightMm(receipt));
    // An unknown printer or paper size is planned as one page of the document's own length.
    // Otherwise only a printer that takes custom lengths, within its maximum, gets one page.
    plan.ownLength =
        paper.isNull() || !paper.paperMm.isValid() || paper.paperMm.isEmpty() ||
        (paper.customLength && (paper.maxLengthMm <= 0 || plan.lengthMm <= paper.maxLengthMm));
    if (!plan.ownLength) {
        plan.pages = pageCount(receipt, paper.paperMm.width(), paper.paperMm.height());
    }
    return plan;
}

PrintOutcome printDocument(const Receipt& receipt, QPrinter& printer, PageLength length) {
    PrintOutcome outcome;
    const Paper& paper = receipt.paper();
    printer.setDocName(receipt.documentTitle());
    // The document's margins are its own, measured from the paper's edge.
    printer.setFullPage(true);
    // Captured before anything changes, so the fallback can restore the paper the dialog chose.
    const QPageLayout chosen = printer.pageLayout();
    const double dpi = printer.resolution();
    // A label is its own height: rounded up, it would run onto the next label.
    const double lengthMm = paper.isLabel()
                                ? paper.heightMm
                                : std::ceil(paintReceipt(receipt, dpi, &printer) * 25.4 / dpi);

    if (length == PageLength::Own && takesLength(printer, paper.widthMm, lengthMm)) {
        const QSizeF own(paper.widthMm, lengthMm);
        const QPageLayout layout(
            QPageSize(own, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
        // The page counts as own-length only if the printer accepts the layout and reports back
        // the same size within the tolerance.
        outcome.ownLength =
            printer.setPageLayout(layout) &&
            sameSize(printer.pageLayout().fullRect(QPageLayout::Millimeter).size(), own);
    }
    if (!outcome.ownLength) {
        // The printer's paper as the dialog chose it, upright and without the dialog's margins.
        QPageLayout kept = chosen;
        kept.setOrientation(QPageLayout::Portrait);
        kept.setMode(QPageLayout::FullPageMode);
        kept.setMargins(QMarginsF());
        printer.setPageLayout(kept);
    }

    const QRect sheet = printer.pageLayout().fullRectPixels(int(dpi));
    const double documentWidth = mmToPixels(paper.widthMm, dpi);
    // Only paper narrower than the document makes it smaller: cut, it would lose its ends.
    const double scale = sheet.width() > 0 ? std::min(1.0, sheet.width() / documentWidth) : 1.0;

    QPainter painter;
    if (!painter.begin(&printer)) {
        qWarning("Printing \"%s\": the printer did not start", qPrintable(receipt.documentTitle()));
        return outcome;
    }
    painter.scale(scale, scale);
    if (outcome.ownLength) {
        paintReceipt(receipt, dpi, &printer, &painter);
        outcome.pages = 1;
    } else {
        // The painter is scaled, so the sheet's height is divided by the scale to give the room in
        // document pixels.
        const PagedReceipt paged = paginate(receipt, dpi, &printer, sheet.height() / scale);
        for (int page = 0; page < paged.pageCount(); ++page) {
            // If a page cannot be started, painting stops, and the outcome returns with printed
            // false and pages 0.
            if (page > 0 && !printer.newPage()) {
                painter.end();
                return outcome;
            }
            paintPage(paged, page, dpi, &printer, &painter);
        }
        outcome.pages = paged.pageCount();
    }
    outcome.printed = painter.end();
    return outcome;
}

} // namespace kelvaro::print
