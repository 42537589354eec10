#include "components/print/Receipt.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrintPreviewDialog>

namespace kelvaro::print {

namespace {

constexpr double PaperMm = 80;
constexpr double MarginMm = 5;

// Draws the blocks top-down in a column `width` device pixels wide; returns the height used.
int paint(QPainter* p, const Receipt& receipt, int width, double dpi) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(12.0 * dpi / 96.0));
    const int line = QFontMetrics(font).height();
    int y = 0;
    for (const Receipt::Block& block : receipt.blocks()) {
        QFont f = font;
        f.setBold(block.bold || block.kind == Receipt::Kind::Title);
        if (block.kind == Receipt::Kind::Title) {
            f.setPixelSize(font.pixelSize() * 3 / 2);
        }
        const int h = QFontMetrics(f).height();
        if (p != nullptr) {
            p->setFont(f);
        }
        switch (block.kind) {
        case Receipt::Kind::Title:
        case Receipt::Kind::Centered:
        case Receipt::Kind::Barcode:
            if (p) {
                p->drawText(QRect(0, y, width, h), Qt::AlignHCenter, block.text);
            }
            y += h;
            break;
        case Receipt::Kind::Text:
            if (p) {
                p->drawText(QRect(0, y, width, h), Qt::AlignLeft, block.text);
            }
            y += h;
            break;
        case Receipt::Kind::Row:
            if (p) {
                p->drawText(QRect(0, y, width, h), Qt::AlignLeft, block.text);
                p->drawText(QRect(0, y, width, h), Qt::AlignRight, block.value);
            }
            y += h;
            break;
        case Receipt::Kind::Rule:
            if (p) {
                p->setPen(QPen(Qt::black, 1, Qt::DashLine));
                p->drawLine(0, y + line / 2, width, y + line / 2);
                p->setPen(Qt::black);
            }
            y += line;
            break;
        case Receipt::Kind::Space:
            y += line / 2;
            break;
        }
    }
    return y;
}

} // namespace

QImage renderImage(const Receipt& receipt, double dpi) {
    const int width = int((PaperMm - 2 * MarginMm) / 25.4 * dpi);
    const int margin = int(MarginMm / 25.4 * dpi);
    const int height = paint(nullptr, receipt, width, dpi) + 2 * margin;
    QImage image(width + 2 * margin, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.translate(margin, margin);
    paint(&p, receipt, width, dpi);
    return image;
}

bool savePdf(const Receipt& receipt, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(203);
    const int widthPx = int((PaperMm - 2 * MarginMm) / 25.4 * 203);
    const double heightMm = paint(nullptr, receipt, widthPx, 203) / 203.0 * 25.4 + 2 * MarginMm;
    writer.setPageSize(QPageSize(QSizeF(PaperMm, heightMm), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                          QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&writer)) {
        return false;
    }
    paint(&p, receipt, widthPx, 203);
    return p.end();
}

void printReceipt(const Receipt& receipt, QWidget* parent) {
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QSizeF(PaperMm, 297), QPageSize::Millimeter));
    auto* preview = new QPrintPreviewDialog(printer, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                     [receipt](QPrinter* target) {
                         QPainter p(target);
                         const double dpi = target->resolution();
                         paint(&p, receipt, int((PaperMm - 2 * MarginMm) / 25.4 * dpi), dpi);
                     });
    QObject::connect(preview, &QObject::destroyed, preview, [printer] { delete printer; });
    preview->open();
}

} // namespace kelvaro::print
