#pragma once

#include "components/print/Receipt.h"

#include <QSizeF>
#include <QString>

class QPrinter;

// Receipts on real printers. The system print dialog may replace the paper with the printer's
// default (a roll queue's "80 × 297 mm"), turn it or add margins; printDocument() sets the
// document's own page again afterwards, and where the printer takes no page of that length it
// cuts the document into pages of the printer's paper at block boundaries. Nothing is lost.
namespace kelvaro::print {

// The paper of the printer a document goes to, as the print view names it.
struct PrinterPaper {
    QString printer;           // empty when no printer is installed
    QString paperName;         // the printer's default paper
    QSizeF paperMm;            // its width and length
    bool customLength = false; // the printer takes a page of any length (roll printers do)
    double maxLengthMm = 0;    // the longest such page, 0 when the printer does not say

    bool isNull() const { return printer.isEmpty(); }
};

// The default printer (else the first installed one) and its paper. It asks the print service,
// which may be slow: call it off the interface thread.
PrinterPaper defaultPrinterPaper();

// How a document will come out of a printer.
struct PrintPlan {
    double lengthMm = 0;    // the document's own length
    bool ownLength = false; // one page of that length
    int pages = 1;          // otherwise this many pages of the printer's paper
};

// The plan for `receipt` on `paper` (measured at the PDF resolution; the printer's own may move
// a page break by a line).
PrintPlan planPrint(const Receipt& receipt, const PrinterPaper& paper);

// Whether the printer may be given the document's own length.
enum class PageLength {
    Own,          // when the printer takes a page of that length, else the printer's paper
    PrinterPaper, // always the paper the printer has (pages broken as needed)
};

struct PrintOutcome {
    bool printed = false;
    bool ownLength = false; // one page of the document's length
    int pages = 0;
};

// Prints `receipt` on `printer`, as the system print dialog left it: the job is named after
// the document's title, the layout keeps the document's paper width and margins from the
// paper's edge whatever the dialog set (turned upright, its margins ignored; scaled down only
// on paper narrower than the document), on one page of the document's own length when the
// printer takes it, else on as many pages of the printer's paper as it needs.
PrintOutcome printDocument(const Receipt& receipt, QPrinter& printer,
                           PageLength length = PageLength::Own);

} // namespace kelvaro::print
