/*
 * Runs a document's print, preview and PDF actions from a row of buttons under a status line.
 * print() looks up printers through the probe on a pool thread, then opens the system dialog for
 * the first name and reports the outcome. preview() keeps at most one print view open and moves it
 * beside the dialog panel or the window. savePdf() asks for a path and writes the file. A small
 * state drives the status line, its colour and the busy print button, and retranslateUi rebuilds
 * every text from that state.
 */
#include "components/print/PrintActions.h"

#include "components/print/PrintView.h"
#include "components/ui/Dialogs.h"
#include "components/ui/Modal.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro::print {

namespace {

// What the preview is placed beside: the panel of the in-window dialog the actions are in,
// else their window.
const QWidget* anchorOf(const QWidget* widget) {
    // Walks up from the widget. The nearest ui::Modal wins over the window that holds it, so a
    // preview opened from an in-window dialog sits beside that dialog's panel, not beside the
    // whole window. A null widget returns null.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (const auto* modal = qobject_cast<const ui::Modal*>(w)) {
            return modal->panel();
        }
        if (w->isWindow()) {
            return w;
        }
    }
    return widget;
}

} // namespace

QStringList PrintActions::installedPrinters() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    // removeAll returns how many entries it removed, so the default moves to the front only when
    // it is listed. With printers A, B, C and default C, the result is C, A, B.
    if (!preferred.isEmpty() && names.removeAll(preferred) > 0) {
        names.prepend(preferred);
    }
    return names;
}

QString pdfFileName(const Receipt& document) {
    // "Ticket REP-261214-5798" becomes "Ticket_REP-261214-5798.pdf": one word a file manager,
    // a mail client or a shell keeps whole; a lone dash between words ("Ticket - V-1") goes.
    static const QRegularExpression separators(QStringLiteral("[^\\w-]+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // Splits on runs of anything but letters, digits, underscore and dash, then drops pieces made
    // only of dashes and underscores. So "Ticket - V-1" gives "Ticket_V-1.pdf", and a title with
    // no word left becomes "ticket.pdf".
    QStringList words = document.documentTitle().split(separators, Qt::SkipEmptyParts);
    words.removeIf([](const QString& word) {
        return std::all_of(word.begin(), word.end(),
                           [](QChar c) { return c == QLatin1Char('-') || c == QLatin1Char('_'); });
    });
    const QString name = words.isEmpty() ? QStringLiteral("ticket") : words.join(QLatin1Char('_'));
    return name + QStringLiteral(".pdf");
}

void placeBeside(QWidget* view, const QWidget* anchor) {
    if (anchor == nullptr) {
        return;
    }
    const QScreen* screen = anchor->screen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    const QRect target(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // Takes the larger of the frame and client sizes in each dimension, so the window decoration
    // counts whenever frameGeometry includes it.
    const QSize size = view->frameGeometry().size().expandedTo(view->size());
    constexpr int Gap = 16;
    // Example: the anchor spans x 100 to 899, the view is 400 wide and the screen is 0 to 1919.
    // after is 915, and 915 + 400 fits, so the view goes to the right. before would be -316, off
    // screen.
    const int after = target.right() + Gap;
    const int before = target.left() - Gap - size.width();
    const bool fitsAfter = area.isNull() || after + size.width() <= area.right();
    const bool fitsBefore = area.isNull() || before >= area.left();
    int x;
    // Right-to-left layouts try the left side first, mirroring the order.
    if (anchor->isRightToLeft()) {
        x = fitsBefore ? before : fitsAfter ? after : -1;
    } else {
        x = fitsAfter ? after : fitsBefore ? before : -1;
    }
    int y = target.top();
    if (x < 0) {
        // No room at either side: offset, so both stay in sight.
        x = target.left() + 3 * Gap;
        y = target.top() + 3 * Gap;
    }
    if (!area.isNull()) {
        // The upper bound never drops below the lower one. A view wider or taller than the screen
        // is pinned to its top or left edge, which keeps clamp's range valid.
        x = std::clamp(x, area.left(), std::max(area.left(), area.right() - size.width()));
        y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - size.height()));
    }
    view->move(x, y);
}

PrintActions::PrintActions(QWidget* parent, Actions actions, PrinterProbe printers,
                           PaperProbe paper)
    : QWidget(parent)
    , m_printers(std::move(printers))
    , m_paper(std::move(paper)) {
    setObjectName(QStringLiteral("printActions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("printMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);

    m_buttons = new QDialogButtonBox(this);
    // The buttons start with empty texts; retranslateUi at the end of the constructor fills them.
    m_print = m_buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_print->setObjectName(QStringLiteral("printButton"));
    ui::setButtonKind(m_print, ui::ButtonKind::Primary);
    m_preview = m_buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_preview->setObjectName(QStringLiteral("previewButton"));
    m_pdf = m_buttons->addButton(QString(), QDialogButtonBox::ActionRole);
    m_pdf->setObjectName(QStringLiteral("savePdfButton"));
    m_print->setVisible(actions.testFlag(PrintAction));
    m_preview->setVisible(actions.testFlag(PreviewAction));
    m_pdf->setVisible(actions.testFlag(PdfAction));
    layout->addWidget(m_buttons);

    // The buttons act themselves: the box's accepted/rejected belong to the window.
    connect(m_print, &QPushButton::clicked, this, &PrintActions::print);
    connect(m_preview, &QPushButton::clicked, this, &PrintActions::preview);
    connect(m_pdf, &QPushButton::clicked, this, &PrintActions::savePdf);
    retranslateUi();
}

// The view's parent is the window, not this widget, so it is closed here. The QPointer is already
// null if the view has gone.
PrintActions::~PrintActions() {
    if (m_view != nullptr) {
        m_view->close();
    }
}

void PrintActions::hideEvent(QHideEvent* event) {
    // Closed, not minimised: the window's document is no longer shown.
    if (m_view != nullptr && !event->spontaneous()) {
        m_view->close();
    }
    QWidget::hideEvent(event);
}

ReceiptPrintView* PrintActions::previewView() const {
    return m_view;
}

void PrintActions::setTexts(const Texts& texts) {
    m_texts = texts;
    retranslateUi();
}

void PrintActions::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void PrintActions::retranslateUi() {
    const I18n& tr = i18n();
    // A fixed text from setTexts wins. An empty one falls back to the catalogue key, so clearing a
    // text restores its translation.
    const auto text = [&](const QString& fixed, const char* key) {
        return fixed.isEmpty() ? tr.t(QLatin1String(key)) : fixed;
    };
    m_print->setText(text(m_texts.print, "common.print"));
    m_preview->setText(text(m_texts.preview, "print.preview"));
    m_pdf->setText(text(m_texts.pdf, "print.savePdf"));
    for (QPushButton* button : {m_print, m_preview, m_pdf}) {
        button->setAccessibleName(button->text());
    }
    switch (m_state) {
    case State::Idle:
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
    case State::Printed:
        // More than one page selects the message that also names the page count.
        m_message->setText(m_pages > 1
                               ? tr.t(QStringLiteral("print.sentPages"),
                                      {{"printer", m_printedOn}, {"pages", m_pages}})
                               : tr.t(QStringLiteral("print.sent"), {{"printer", m_printedOn}}));
        break;
    }
    m_message->setAccessibleName(m_message->text());
    m_message->setVisible(!m_message->text().isEmpty());
}

void PrintActions::setState(State state) {
    m_state = state;
    // Only the two failure states show in the error colour. The state is stored first because
    // retranslateUi reads it.
    ui::setTextRole(m_message, state == State::NoPrinter || state == State::Failed
                                   ? ui::TextRole::Error
                                   : ui::TextRole::Muted);
    ui::setBusy(m_print, state == State::Searching);
    retranslateUi();
}

void PrintActions::print() {
    // A second click during the lookup is ignored; the busy print button shows that one is
    // running.
    if (m_state == State::Searching) {
        return;
    }
    setState(State::Searching);
    // QtConcurrent::run calls the probe on the global thread pool. whenFinished hands back either
    // the names or an error text, and both paths end the Searching state.
    whenFinished(
        this, QtConcurrent::run(m_printers),
        [this](const QStringList& printers) {
            emit printersFound(printers);
            if (printers.isEmpty()) {
                setState(State::NoPrinter);
                return;
            }
            // Takes the first name; the default probe puts the default printer there.
            setState(State::Idle);
            openPrintDialog(printers.first());
        },
        [this](const QString& error) {
            qWarning("Printer lookup failed: %s", qPrintable(error));
            setState(State::NoPrinter);
        });
}

void PrintActions::openPrintDialog(const QString& printerName) {
    // The printer is kept as a member because open() does not block, and the dialog uses this
    // printer until it is accepted.
    m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(printerName),
                                           QPrinter::HighResolution);
    // The dialog shows the job's name; the page is set again after it (printDocument).
    m_printer->setDocName(m_document.documentTitle());
    m_printer->setFullPage(true);
    auto* dialog = new QPrintDialog(m_printer.get(), window());
    dialog->setObjectName(QStringLiteral("systemPrintDialog"));
    dialog->setWindowTitle(m_document.documentTitle());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only acceptance prints. Cancelling just closes the dialog, which then deletes itself.
    connect(dialog, qOverload<QPrinter*>(&QPrintDialog::accepted), this,
            [this](QPrinter* printer) { printOn(*printer); });
    dialog->open();
}

void PrintActions::printOn(QPrinter& printer) {
    const PrintOutcome outcome = printDocument(m_document, printer);
    if (!outcome.printed) {
        qWarning("Printing \"%s\" failed", qPrintable(m_document.documentTitle()));
        setState(State::Failed);
        emit printFailed();
        return;
    }
    // For PDF output, the message names the file rather than a printer.
    m_printedOn = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                : printer.printerName();
    m_pages = outcome.pages;
    setState(State::Printed);
    emit printed(outcome.pages);
}

void PrintActions::preview() {
    // A second Preview click brings the existing view forward instead of opening another.
    if (m_view != nullptr) {
        m_view->raise();
        m_view->activateWindow();
        return;
    }
    // The view deletes itself on close, and the QPointer then empties, so the next click builds a
    // fresh view.
    m_view = new ReceiptPrintView(m_document, window(), ReceiptPrintView::Mode::Preview, m_printers,
                                  m_paper);
    placeBeside(m_view, anchorOf(this));
    m_view->show();
}

void PrintActions::savePdf() {
    const I18n& tr = i18n();
    ui::dialogs::chooseSaveFile(
        window(), tr.t(QStringLiteral("print.savePdf")), pdfFileName(m_document),
        tr.t(QStringLiteral("print.pdfFilter")), this, [this](const QString& chosen) {
            // An empty choice means no file was chosen, and nothing is written.
            if (chosen.isEmpty()) {
                return;
            }
            QString path = chosen;
            // "report.PDF" is kept as it is, and "ticket" becomes "ticket.pdf".
            if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
                path += QStringLiteral(".pdf");
            }
            // The name is qualified so the free function runs, not this member of the same name.
            if (print::savePdf(m_document, path)) {
                notify::success(i18n().t(QStringLiteral("print.saved"), {{"path", path}}));
                emit pdfSaved(path);
            } else {
                notify::error(i18n().t(QStringLiteral("print.saveFailed"), {{"path", path}}));
            }
        });
}

} // namespace kelvaro::print
