#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Tickets and receipts for 80 mm receipt rolls, and device labels: a receipt is an ordered list of
// blocks of plain text (never markup), laid out in monospace type and painted by one piece of code
// for the screen preview, images, PDF files and printers.
namespace kelvaro::print {

// The roll's width and the blank border around the content, in millimetres.
inline constexpr double PaperWidthMm = 80.0;
inline constexpr double PaddingMm = 5.0;

// What a receipt is laid out on: by default the 80 mm roll, as long as its content; a label
// has a fixed height, smaller type and a shorter barcode, and cuts its text to one line each.
struct Paper {
    double widthMm = PaperWidthMm;
    double heightMm = 0; // 0: a roll, as long as the content
    double paddingMm = PaddingMm;
    double bodyPoints = 8.25;
    double titlePoints = 11.5;
    double barcodeTextPoints = 9.0;
    double barHeightMm = 13.0;
    double barcodeMarginMm = 1.3;

    bool isLabel() const { return heightMm > 0; }
};

class Receipt {
public:
    enum class BlockKind { Title, Centered, Text, Row, Section, Rule, Barcode, Space, QrCode };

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
    // A QR code of `data`, centred, `sizeMm` wide with its quiet zone; its data is not printed.
    void addQrCode(const QString& data, double sizeMm = 24);

    void setPaper(const Paper& paper) { m_paper = paper; }
    const Paper& paper() const { return m_paper; }

    void setDirection(Qt::LayoutDirection direction); // RightToLeft for Arabic
    Qt::LayoutDirection direction() const { return m_direction; }

    // The print job's and the print view's title ("Repair Ticket - ...").
    void setDocumentTitle(const QString& title) { m_title = title; }
    QString documentTitle() const { return m_title; }

    const QList<Block>& blocks() const { return m_blocks; }
    // Every text of the receipt, one block a line (rows as "label value"); what a screen
    // reader is given for the preview.
    QString plainText() const;

private:
    QList<Block> m_blocks;
    Paper m_paper;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QString m_title;
};

// The receipt's height on paper, in millimetres (a label's own height).
double receiptHeightMm(const Receipt& receipt);

// The receipt painted on white at `dpi` dots per inch, as wide as its paper, by the code that
// prints.
QImage renderImage(const Receipt& receipt, double dpi = 203);

// A one-page PDF of the paper's width and the receipt's height, its text kept as text.
bool savePdf(const Receipt& receipt, const QString& path);

// Opens the print view over `parent`: the preview, the system print dialog at once when a
// printer is installed, and "Save as PDF". Without a printer the user is told so and the
// preview and the PDF still work. Returns at once; the view deletes itself when closed.
void printReceipt(const Receipt& receipt, QWidget* parent);

} // namespace kelvaro::print
