#pragma once

#include "components/print/PrintActions.h"
#include "components/print/Printing.h"
#include "components/print/Receipt.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace kelvaro::print {

// The print view of a document: the printer and its paper named, the document drawn on that
// paper page by page, and a warning when it needs more than one page (a printer that takes no
// page of the document's own length). The printer is looked up off the interface thread.
//
// Mode::Preview is the preview of a window that has its own print actions: the view only shows
// and closes. Mode::Print is the one window of a document printed from a list: it adds Print
// (the system print dialog, opened as soon as the view shows by startPrinting()) and Save as
// PDF, and closes once printed.
class ReceiptPrintView : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Preview, Print };

    explicit ReceiptPrintView(
        Receipt receipt, QWidget* parent = nullptr, Mode mode = Mode::Print,
        PrintActions::PrinterProbe printers = &PrintActions::installedPrinters,
        PrintActions::PaperProbe paper = &defaultPrinterPaper);
    ~ReceiptPrintView() override;

    // Mode::Print: looks the printers up, then opens the system print dialog or says that none
    // exists.
    void startPrinting();

    const Receipt& receipt() const { return m_receipt; }
    Mode mode() const { return m_mode; }
    // The print actions of Mode::Print, else null.
    PrintActions* actions() const { return m_actions; }
    // What the printer lookup found, once paperFound() was emitted.
    const PrinterPaper& paper() const { return m_paper; }
    const PrintPlan& plan() const { return m_plan; }

signals:
    void paperFound();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void showPages();

    Receipt m_receipt;
    Mode m_mode;
    bool m_searching = true;
    PrinterPaper m_paper;
    PrintPlan m_plan;
    PrintActions* m_actions = nullptr;
    QLabel* m_paperLine;
    QLabel* m_pagesWarning;
    QLabel* m_preview;
    QDialogButtonBox* m_buttons;
    QPushButton* m_close;
};

} // namespace kelvaro::print
