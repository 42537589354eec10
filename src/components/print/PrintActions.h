#pragma once

#include "components/print/Printing.h"
#include "components/print/Receipt.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace kelvaro::print {

class ReceiptPrintView;

// The print actions of a window that shows a document (a ticket, a receipt, a label):
// "Print" opens the system print dialog at once, "Preview" shows the print view beside the
// window (the pages on the printer's paper, its name, a warning when more than one page is
// needed) and "Save as PDF" writes the document. A line above the buttons tells what goes on:
// looking for printers, no printer, a failed or a finished print. The printers are looked up
// off the interface thread, so a slow print service never freezes the window. The window adds
// its own buttons (Close) to buttonBox().
//
//     m_actions = new print::PrintActions(content);
//     m_actions->setDocument(ticket);
//     auto* close = m_actions->buttonBox()->addButton(tr("Close"), QDialogButtonBox::RejectRole);
class PrintActions : public QWidget {
    Q_OBJECT
public:
    enum Action { PrintAction = 0x1, PreviewAction = 0x2, PdfAction = 0x4 };
    Q_DECLARE_FLAGS(Actions, Action)

    // The installed printers' names, the default one first.
    using PrinterProbe = std::function<QStringList()>;
    // The paper of the printer a document would go to (PrinterPaper::isNull without one).
    using PaperProbe = std::function<PrinterPaper()>;
    static QStringList installedPrinters();

    // The buttons' texts where a window's texts are fixed ones; empty texts are the catalogue's.
    struct Texts {
        QString print;
        QString preview;
        QString pdf;
    };

    explicit PrintActions(QWidget* parent,
                          Actions actions = {PrintAction, PreviewAction, PdfAction},
                          PrinterProbe printers = &PrintActions::installedPrinters,
                          PaperProbe paper = &defaultPrinterPaper);
    ~PrintActions() override;

    // Other printer lookups (tests).
    void setProbes(PrinterProbe printers, PaperProbe paper) {
        m_printers = std::move(printers);
        m_paper = std::move(paper);
    }

    void setDocument(const Receipt& document) { m_document = document; }
    const Receipt& document() const { return m_document; }
    void setTexts(const Texts& texts);

    QDialogButtonBox* buttonBox() const { return m_buttons; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* pdfButton() const { return m_pdf; }
    // The open preview, if any.
    ReceiptPrintView* previewView() const;

    // Looks the printers up, then opens the system print dialog or tells that none exists.
    void print();
    // Shows the print view beside the window (never over it), or raises the one open.
    void preview();
    // Asks where to save, then writes the PDF.
    void savePdf();

signals:
    // Once the printers have been looked up for a print.
    void printersFound(const QStringList& printers);
    void printed(int pages);
    void printFailed();
    void pdfSaved(const QString& path);

protected:
    void changeEvent(QEvent* event) override;
    // The preview goes with the window it shows the document of.
    void hideEvent(QHideEvent* event) override;

private:
    enum class State { Idle, Searching, NoPrinter, Printed, Failed };
    void retranslateUi();
    void setState(State state);
    void openPrintDialog(const QString& printerName);
    void printOn(QPrinter& printer);

    Receipt m_document;
    PrinterProbe m_printers;
    PaperProbe m_paper;
    Texts m_texts;
    State m_state = State::Idle;
    QString m_printedOn;
    int m_pages = 0;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<ReceiptPrintView> m_view;
    QLabel* m_message;
    QDialogButtonBox* m_buttons;
    QPushButton* m_print;
    QPushButton* m_preview;
    QPushButton* m_pdf;
};

// Moves the top-level `view` beside `anchor` on its screen: after it in the reading direction,
// else before it, else offset, so it never hides what it was opened from.
void placeBeside(QWidget* view, const QWidget* anchor);

// A file name for the document's PDF: its title with only characters safe in a file name on
// every system ("Ticket REP-261214-5798.pdf").
QString pdfFileName(const Receipt& document);

} // namespace kelvaro::print

Q_DECLARE_OPERATORS_FOR_FLAGS(kelvaro::print::PrintActions::Actions)
