#pragma once

#include "components/print/Receipt.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QDialogButtonBox;
class QLabel;
class QPrinter;
class QPushButton;

namespace kelvaro::print {

// The print view of a receipt: its preview as it will print, the system print dialog opened
// as soon as the view shows (when a printer is installed), and "Save as PDF". The printers are
// looked up off the interface thread, so a slow print service never freezes the window.
// Printing closes the view; without a printer it says so and stays for the PDF.
class ReceiptPrintView : public QDialog {
    Q_OBJECT
public:
    // The installed printers' names, the default one first.
    using PrinterProbe = std::function<QStringList()>;
    static QStringList installedPrinters();

    explicit ReceiptPrintView(Receipt receipt, QWidget* parent = nullptr,
                              PrinterProbe probe = &ReceiptPrintView::installedPrinters);
    ~ReceiptPrintView() override;

    // Looks the printers up, then opens the system print dialog or tells that none exists.
    void startPrinting();

    const Receipt& receipt() const { return m_receipt; }

signals:
    // Once the printers have been looked up.
    void printersFound(const QStringList& printers);
    void pdfSaved(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class State { Idle, Searching, NoPrinter, Printed, Failed };
    void retranslateUi();
    void showPreview();
    void openPrintDialog(const QString& printerName);
    void printOn(QPrinter& printer);
    void savePdfAs();
    void setState(State state);

    Receipt m_receipt;
    PrinterProbe m_probe;
    State m_state = State::Idle;
    std::unique_ptr<QPrinter> m_printer;
    QLabel* m_preview;
    QLabel* m_message;
    QPushButton* m_print;
    QPushButton* m_savePdf;
    QPushButton* m_close;
    QDialogButtonBox* m_buttons;
};

} // namespace kelvaro::print
