#include "components/print/PrintView.h"

#include "components/print/ReceiptPainter.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "utils/Futures.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kelvaro::print {

namespace {

constexpr double ScreenDpi = 96;
constexpr int PageGap = 12;

QString millimetres(double mm) {
    return QString::number(std::lround(mm));
}

// Pages one under the other on a grey desk, each framed, as they come out of the printer.
QPixmap pagesPixmap(const QList<QImage>& pages, qreal ratio) {
    int width = 0;
    int height = PageGap;
    for (const QImage& page : pages) {
        width = std::max(width, page.width());
        height += page.height() + PageGap;
    }
    const int border = int(std::ceil(ratio));
    QImage desk(width + 2 * PageGap, height, QImage::Format_RGB32);
    desk.fill(QColor(226, 229, 234));
    QPainter painter(&desk);
    int y = PageGap;
    for (const QImage& page : pages) {
        const QRect frame(PageGap - border, y - border, page.width() + 2 * border,
                          page.height() + 2 * border);
        painter.fillRect(frame, QColor(160, 166, 175));
        painter.drawImage(PageGap, y, page);
        y += page.height() + PageGap;
    }
    painter.end();
    desk.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(desk);
}

} // namespace

ReceiptPrintView::ReceiptPrintView(Receipt receipt, QWidget* parent, Mode mode,
                                   PrintActions::PrinterProbe printers,
                                   PrintActions::PaperProbe paper)
    : QDialog(parent)
    , m_receipt(std::move(receipt))
    , m_mode(mode) {
    setObjectName(QStringLiteral("receiptPrintView"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The print view of a list is the one window of its document; a preview stays beside the
    // window that has the actions, which stays usable.
    setWindowModality(mode == Mode::Print ? Qt::WindowModal : Qt::NonModal);
    if (parent != nullptr) {
        setLayoutDirection(parent->layoutDirection());
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    m_paperLine = new QLabel(this);
    m_paperLine->setObjectName(QStringLiteral("printPaper"));
    m_paperLine->setTextFormat(Qt::PlainText);
    m_paperLine->setWordWrap(true);
    ui::setTextRole(m_paperLine, ui::TextRole::Muted);
    layout->addWidget(m_paperLine);

    m_pagesWarning = new QLabel(this);
    m_pagesWarning->setObjectName(QStringLiteral("printPagesWarning"));
    m_pagesWarning->setTextFormat(Qt::PlainText);
    m_pagesWarning->setWordWrap(true);
    ui::setSurface(m_pagesWarning, ui::Surface::Alert);
    ui::setTone(m_pagesWarning, ui::Tone::Warning);
    m_pagesWarning->hide();
    layout->addWidget(m_pagesWarning);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("printPreviewArea"));
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter);
    m_preview = new QLabel(scroll);
    m_preview->setObjectName(QStringLiteral("printPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_preview->setFocusPolicy(Qt::StrongFocus);
    scroll->setWidget(m_preview);
    layout->addWidget(scroll, 1);

    if (mode == Mode::Print) {
        m_actions = new PrintActions(this, {PrintActions::PrintAction, PrintActions::PdfAction},
                                     printers, paper);
        m_actions->setDocument(m_receipt);
        m_buttons = m_actions->buttonBox();
        layout->addWidget(m_actions);
        // Printed: the view's work is done.
        connect(m_actions, &PrintActions::printed, this, &QDialog::accept);
    } else {
        m_buttons = new QDialogButtonBox(this);
        layout->addWidget(m_buttons);
    }
    m_close = m_buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closePrintViewButton"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    whenFinished(
        this, QtConcurrent::run(std::move(paper)),
        [this](const PrinterPaper& found) {
            m_paper = found;
            m_searching = false;
            m_plan = planPrint(m_receipt, m_paper);
            showPages();
            retranslateUi();
            emit paperFound();
        },
        [this](const QString& error) {
            qWarning("Printer lookup failed: %s", qPrintable(error));
            m_searching = false;
            m_plan = planPrint(m_receipt, {});
            retranslateUi();
            emit paperFound();
        });

    m_plan = planPrint(m_receipt, {});
    showPages();
    retranslateUi();
    const double widthPx = mmToPixels(m_receipt.paper().widthMm, ScreenDpi);
    const QScreen* screen = parent != nullptr ? parent->screen() : this->screen();
    const int room = screen != nullptr ? screen->availableGeometry().height() - 48 : 640;
    resize(std::max(int(widthPx) + 96, 420), std::clamp(room, 320, 640));
}

ReceiptPrintView::~ReceiptPrintView() = default;

void ReceiptPrintView::startPrinting() {
    if (m_actions != nullptr) {
        m_actions->print();
    }
}

void ReceiptPrintView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QDialog::changeEvent(event);
}

void ReceiptPrintView::retranslateUi() {
    const I18n& tr = i18n();
    setWindowTitle(m_receipt.documentTitle());
    m_close->setText(tr.t(QStringLiteral("common.close")));
    m_close->setAccessibleName(m_close->text());
    m_preview->setAccessibleName(tr.t(QStringLiteral("print.preview")));
    m_preview->setAccessibleDescription(m_receipt.plainText());

    const QString length = millimetres(m_plan.lengthMm);
    QString paperLine;
    if (m_searching) {
        paperLine = tr.t(QStringLiteral("print.searching"));
    } else if (m_paper.isNull()) {
        paperLine = tr.t(QStringLiteral("print.noPrinterPreview"), {{"length", length}});
    } else {
        paperLine = tr.t(QStringLiteral("print.paper"),
                         {{"printer", m_paper.printer},
                          {"paper", m_paper.paperName},
                          {"width", millimetres(m_paper.paperMm.width())},
                          {"length", millimetres(m_paper.paperMm.height())}});
        if (m_plan.ownLength) {
            paperLine +=
                QLatin1Char(' ') + tr.t(QStringLiteral("print.ownLength"), {{"length", length}});
        }
    }
    m_paperLine->setText(paperLine);
    m_paperLine->setAccessibleName(paperLine);
    const bool severalPages = !m_plan.ownLength && m_plan.pages > 1;
    m_pagesWarning->setText(severalPages ? tr.t(QStringLiteral("print.pagesNeeded"),
                                                {{"length", length}, {"pages", m_plan.pages}})
                                         : QString());
    m_pagesWarning->setAccessibleName(m_pagesWarning->text());
    m_pagesWarning->setVisible(severalPages);
}

void ReceiptPrintView::showPages() {
    const qreal ratio = devicePixelRatioF();
    const double dpi = ScreenDpi * ratio;
    const QList<QImage> pages =
        m_plan.ownLength
            ? QList<QImage>{renderImage(m_receipt, dpi)}
            : renderPages(m_receipt, dpi, m_paper.paperMm.width(), m_paper.paperMm.height());
    m_preview->setPixmap(pagesPixmap(pages, ratio));
}

void printReceipt(const Receipt& receipt, QWidget* parent) {
    auto* view = new ReceiptPrintView(receipt, parent);
    view->open();
    view->startPrinting();
}

} // namespace kelvaro::print
