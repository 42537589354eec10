#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Tickets, receipts and device labels: a receipt is an ordered list of blocks of plain text
// (never markup) for a paper of a given width (an 80 mm roll unless told otherwise), laid out in
// monospace type and painted by one piece of code for the screen preview, images, PDF files and
// printers.
namespace kelvaro::print {

// The paper a document is laid out for: its width and the blank margin kept on every side, in
// millimetres, and its type. A roll's length is the document's own, cut into pages only on
// printers that take no custom length; a label has a fixed height, smaller type and a shorter
// barcode, and cuts its text to one line each.
struct Paper {
    double widthMm = 80.0;
    double heightMm = 0; // 0: a roll, as long as the content
    double marginMm = 5.0;
    // Type sizes in points: the body at 11 CSS pixels, the barcode's text at 12.
    double bodyPoints = 8.25;
    double titlePoints = 11.5;
    double barcodeTextPoints = 9.0;
    double barHeightMm = 13.0;
    double barcodeMarginMm = 1.3;

    bool isLabel() const { return heightMm > 0; }
    bool operator==(const Paper&) const = default;
};

class Receipt {
public:
    enum class BlockKind {
        Title,
        Centered,
        Text,
        Row,
        Section,
        Rule,
        Barcode,
        Space,
        FinePrint,
        QrCode
    };

    struct Block {
        BlockKind kind;
        QString text;  // the title, line, paragraph, row label, section title or barcode data
        QString value; // a row's value
        bool bold = false;
        double sizeMm = 0; // a QR code's width
    };

    void addTitle(const QString& text);    // centred, bold, larger
    void addCentered(const QString& text); // centred line
    void addText(const QString& text);     // wrapped paragraph, aligned to the start
    // Label at the start of the line, value at its end.
    void addRow(const QString& label, const QString& value, bool bold = false);
    void addSection(const QString& title); // small bold capitals on a light band
    void addRule();                        // dashed rule
    void addBarcode(const QString& data);  // CODE128 scaled to the width, its text under it
    void addSpace();
    void addFinePrint(const QString& text); // centred, small type: a reference that must not wrap
    // A QR code of `data`, centred, `sizeMm` wide with its quiet zone; its data is not printed.
    void addQrCode(const QString& data, double sizeMm = 24);

    void setDirection(Qt::LayoutDirection direction); // RightToLeft for Arabic
    Qt::LayoutDirection direction() const { return m_direction; }

    // The print job's, the print view's and the proposed PDF file's name ("Ticket REP-...").
    void setDocumentTitle(const QString& title) { m_title = title; }
    QString documentTitle() const { return m_title; }

    void setPaper(const Paper& paper) { m_paper = paper; }
    const Paper& paper() const { return m_paper; }

    const QList<Block>& blocks() const { return m_blocks; }
    void setBlocks(QList<Block> blocks) { m_blocks = std::move(blocks); }
    // Every text of the receipt, one block a line (rows as "label value"); what a screen
    // reader is given for the preview.
    QString plainText() const;

private:
    QList<Block> m_blocks;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QString m_title;
    Paper m_paper;
};

// The 80 mm roll's width and the blank border around the content, in millimetres.
inline constexpr double PaperWidthMm = Paper().widthMm;
inline constexpr double PaddingMm = Paper().marginMm;

// The receipt's length on paper, in millimetres (a label's own height).
double receiptHeightMm(const Receipt& receipt);

// The receipt painted on white at `dpi` dots per inch, as wide as its paper, by the code that
// prints.
QImage renderImage(const Receipt& receipt, double dpi = 203);

// How many pages the receipt needs on paper `paperWidthMm` × `pageLengthMm` whose printer takes
// no page of the receipt's own length (pages break between blocks, never through a row or a
// barcode).
int pageCount(const Receipt& receipt, double paperWidthMm, double pageLengthMm);

// Those pages painted at `dpi`, each the paper's length (the document's width).
QList<QImage> renderPages(const Receipt& receipt, double dpi, double paperWidthMm,
                          double pageLengthMm);

// A one-page PDF of the paper's width and the receipt's length, its text kept as text.
bool savePdf(const Receipt& receipt, const QString& path);

// Opens the print view over `parent` for a screen that shows no document of its own (a
// reprint from a list): the preview on the printer's paper, the system print dialog at once
// when a printer is installed, and "Save as PDF". Without a printer the user is told so and the
// preview and the PDF still work. Returns at once; the view deletes itself when closed.
// A window that shows the document itself embeds print::PrintActions instead.
void printReceipt(const Receipt& receipt, QWidget* parent);

} // namespace kelvaro::print
