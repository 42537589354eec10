/*
 * Shows a receipt as a screen image in a scrolling dialog with Print, Save as PDF and Close
 * buttons. Print first looks up printers through the probe, then opens the system dialog for the
 * first one, with a page sized exactly to the receipt. A successful print accepts the dialog,
 * which then deletes itself. A small state drives the status line and the busy print button.
 * printReceipt opens a view and starts printing at once.
 */
#include "components/print/PrintView.h"

#include "components/print/ReceiptPainter.h"
#include "components/ui/Dialogs.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <cmath>

namespace kelvaro::print {

namespace {

// Logical pixels per inch for the on-screen preview and the initial width; the print itself uses
// the printer's own resolution.
constexpr double ScreenDpi = 96;

QString pdfName(const Receipt& receipt) {
    QString name =
        receipt.documentTitle().isEmpty() ? QStringLiteral("ticket") : receipt.documentTitle();
    // Only characters that are safe in a file name on every system.
    for (QChar& c : name) {
        // Replaces each character other than a letter, digit, dash or underscore with an
        // underscore, one for one. "Ticket REP-1" gives "Ticket_REP-1.pdf", and an empty title
        // gives "ticket.pdf".
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_')) {
            c = QLatin1Char('_');
        }
    }
    return name + QStringLiteral(".pdf");
}

} // namespace

QStringList ReceiptPrintView::installedPrinters() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    // Moves the default printer to the front only when it is among the listed names.
    if (!preferred.isEmpty() && names.removeAll(preferred) > 0) {
        names.prepend(preferred);
    }
    return names;
}

ReceiptPrintView::ReceiptPrintView(Receipt receipt, QWidget* parent, PrinterProbe probe)
    : QDialog(parent)
    , m_receipt(std::move(receipt))
    , m_probe(std::move(probe)) {
    setObjectName(QStringLiteral("receiptPrintView"));
    // Closing, accepting and rejecting all delete the view, so no raw pointer to it may be kept
    // past closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal: the view blocks its parent window, not the whole application.
    setWindowModality(Qt::WindowModal);
    if (parent != nullptr) {
        // Takes the parent's direction, so the buttons and the centring follow it.
        setLayoutDirection(parent->layoutDirection());
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("printMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("printPreviewArea"));
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter);
    m_preview = new QLabel(scroll);
    m_preview->setObjectName(QStringLiteral("printPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The preview takes focus so keyboard and screen-reader users can reach it and its
    // description.
    m_preview->setFocusPolicy(Qt::StrongFocus);
    scroll->setWidget(m_preview);
    layout->addWidget(scroll, 1);

    m_buttons = new QDialogButtonBox(this);
    m_print = m_buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_print->setObjectName(QStringLiteral("printButton"));
    ui::setButtonKind(m_print, ui::ButtonKind::Primary);
    m_savePdf = m_buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_savePdf->setObjectName(QStringLiteral("savePdfButton"));
    m_close = m_buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closePrintViewButton"));
    layout->addWidget(m_buttons);

    // The buttons act themselves: the box's accepted/rejected would close the view at once.
    disconnect(m_buttons, nullptr, this, nullptr);
    connect(m_print, &QPushButton::clicked, this, &ReceiptPrintView::startPrinting);
    connect(m_savePdf, &QPushButton::clicked, this, &ReceiptPrintView::savePdfAs);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The image is rendered before the texts are set; the size below depends only on the receipt's
    // paper width.
    showPreview();
    retranslateUi();
    const double widthPx = mmToPixels(m_receipt.paper().widthMm, ScreenDpi);
    // The paper width at 96 dpi plus 96 pixels of room, and 640 pixels high, so the dialog opens
    // about as wide as the receipt.
    resize(int(widthPx) + 96, 640);
}

ReceiptPrintView::~ReceiptPrintView() = default;

void ReceiptPrintView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QDialog::changeEvent(event);
}

void ReceiptPrintView::retranslateUi() {
    const I18n& tr = i18n();
    setWindowTitle(m_receipt.documentTitle());
    m_print->setText(tr.t(QStringLiteral("common.print")));
    m_savePdf->setText(tr.t(QStringLiteral("print.savePdf")));
    m_close->setText(tr.t(QStringLiteral("common.close")));
    for (QPushButton* button : {m_print, m_savePdf, m_close}) {
        button->setAccessibleName(button->text());
    }
    m_preview->setAccessibleName(tr.t(QStringLiteral("print.preview")));
    // Screen readers get the receipt's text, because the preview itself is only an image.
    m_preview->setAccessibleDescription(m_receipt.plainText());
    switch (m_state) {
    case State::Idle:
    // Printed clears the line, because the view accepts and closes right after a print.
    case State::Printed:
        m_message->clear();
        break;
    case State::Searching:
        m_message->setText(tr.t(QStringLiteral("print.searching")));
        break;
    case State::NoPrinter:
        m_message->setText(tr.t(QStringLiteral("print.noPrinter")));
        break;
    case State::Failed:
        m_message->setText(tr.t(QStringLiteral("print.failed")));
        break;
    }
    m_message->setVisible(!m_message->text().isEmpty());
}

void ReceiptPrintView::setState(State state) {
    m_state = state;
    ui::setTextRole(m_message, state == State::NoPrinter || state == State::Failed
                                   ? ui::TextRole::Error
                                   : ui::TextRole::Muted);
    ui::setBusy(m_print, state == State::Searching);
    retranslateUi();
}

void ReceiptPrintView::showPreview() {
    // The image is rendered at the screen's pixel ratio and tagged with it. On a 2× screen it
    // holds twice the pixels yet lays out at the same logical size.
    const double ratio = devicePixelRatioF();
    QImage image = renderImage(m_receipt, ScreenDpi * ratio);
    image.setDevicePixelRatio(ratio);
    m_preview->setPixmap(QPixmap::fromImage(image));
}

void ReceiptPrintView::startPrinting() {
    // A second click during the lookup is ignored while the print button shows busy.
    if (m_state == State::Searching) {
        return;
    }
    setState(State::Searching);
    whenFinished(
        this, QtConcurrent::run(m_probe),
        [this](const QStringList& printers) {
            emit printersFound(printers);
            if (printers.isEmpty()) {
                setState(State::NoPrinter);
                return;
            }
            setState(State::Idle);
            openPrintDialog(printers.first());
        },
        [this](const QString& error) {
            qWarning("Printer lookup failed: %s", qPrintable(error));
            setState(State::NoPrinter);
        });
}

void ReceiptPrintView::openPrintDialog(const QString& printerName) {
    m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printerName),
                                           QPrinter::HighResolution);
    m_printer->setDocName(m_receipt.documentTitle());
    m_printer->setFullPage(true);
    // One custom page exactly as wide as the paper and as tall as the receipt, with no margins.
    // ExactMatch keeps that size rather than snapping to a standard one, so the receipt fits a
    // single page.
    m_printer->setPageSize(QPageSize(QSizeF(m_receipt.paper().widthMm, receiptHeightMm(m_receipt)),
                                     QPageSize::Millimeter, QStringLiteral("Receipt"),
                                     QPageSize::ExactMatch));
    m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    auto* dialog = new QPrintDialog(m_printer.get(), this);
    dialog->setObjectName(QStringLiteral("systemPrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, qOverload<QPrinter*>(&QPrintDialog::accepted), this,
            [this](QPrinter* printer) { printOn(*printer); });
    dialog->open();
}

void ReceiptPrintView::printOn(QPrinter& printer) {
    QPainter painter;
    // A painter that fails either to begin or to end counts as a failed print.
    bool printed = painter.begin(&printer);
    if (printed) {
        const double dpi = printer.resolution();
        paintReceipt(m_receipt, dpi, &printer, &painter);
        printed = painter.end();
    }
    if (!printed) {
        qWarning("Printing \"%s\" failed", qPrintable(m_receipt.documentTitle()));
        setState(State::Failed);
        return;
    }
    setState(State::Printed);
    accept(); // printing done: the view closes, as a print view does
}

void ReceiptPrintView::savePdfAs() {
    const I18n& tr = i18n();
    ui::dialogs::chooseSaveFile(
        this, tr.t(QStringLiteral("print.savePdf")), pdfName(m_receipt),
        tr.t(QStringLiteral("print.pdfFilter")), this, [this](const QString& chosen) {
            if (chosen.isEmpty()) {
                return;
            }
            QString path = chosen;
            if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
                path += QStringLiteral(".pdf");
            }
            // Calls the free savePdf function; this class's own method is savePdfAs.
            if (savePdf(m_receipt, path)) {
                notify::success(i18n().t(QStringLiteral("print.saved"), {{"path", path}}));
                emit pdfSaved(path);
            } else {
                notify::error(i18n().t(QStringLiteral("print.saveFailed"), {{"path", path}}));
            }
        });
}

// The view deletes itself when closed, so the caller keeps nothing. The system dialog appears once
// the printer lookup finishes.
void printReceipt(const Receipt& receipt, QWidget* parent) {
    auto* view = new ReceiptPrintView(receipt, parent);
    view->open();
    view->startPrinting();
}

} // namespace kelvaro::print
