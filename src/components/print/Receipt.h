#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Tickets and receipts for 80 mm receipt rolls: a receipt is an ordered list of blocks of
// plain text (never markup), laid out in monospace type and painted by one piece of code for
// the screen preview, images, PDF files and printers.
namespace kelvaro::print {

class Receipt {
public:
    enum class BlockKind { Title, Centered, Text, Row, Section, Rule, Barcode, Space };

    struct Block {
        BlockKind kind;
        QString text;  // the title, line, paragraph, row label, section title or barcode data
        QString value; // a row's value
        bool bold = false;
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
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QString m_title;
};

// The roll's width and the blank border around the content, in millimetres.
inline constexpr double PaperWidthMm = 80.0;
inline constexpr double PaddingMm = 5.0;

// The receipt's height on paper, in millimetres.
double receiptHeightMm(const Receipt& receipt);

// The receipt painted on white at `dpi` dots per inch, 80 mm wide, by the code that prints.
QImage renderImage(const Receipt& receipt, double dpi = 203);

// A one-page PDF of the roll's width and the receipt's height, its text kept as text.
bool savePdf(const Receipt& receipt, const QString& path);

// Opens the print view over `parent`: the preview, the system print dialog at once when a
// printer is installed, and "Save as PDF". Without a printer the user is told so and the
// preview and the PDF still work. Returns at once; the view deletes itself when closed.
void printReceipt(const Receipt& receipt, QWidget* parent);

} // namespace kelvaro::print
