#include "components/print/Receipt.h"

#include "components/print/Barcode.h"
#include "components/print/ReceiptPainter.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kelvaro::print {

namespace {

// Small enough for a 36-character id on one line of a 70 mm column.
constexpr double FinePrintPoints = 6.5;
// PDFs are laid out at this resolution; their text stays text at any zoom.
constexpr double PdfDpi = 1200;
// Label printers print at this resolution: above 600 dpi (a PDF) a label's barcode modules are
// whole dots of it, so the PDF printed on one scans as well as a direct print.
constexpr double LabelPrinterDpi = 203;

QFont receiptFont(double points, double dpi, bool bold = false) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(std::max(1, int(std::lround(points * dpi / 72.0))));
    font.setBold(bold);
    // Unhinted glyphs keep their design widths, so a line breaks alike on every device.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Lays `text` out in `layout`, wrapped into `width`, at the origin. Plain text: nothing in it
// is read as markup. Qt::AlignLeft/AlignRight mean the start/end of the line in the receipt's
// `direction` unless Qt::AlignAbsolute is given.
void layOut(QTextLayout& layout, QString text, const QFont& font, double width,
            Qt::Alignment alignment, Qt::LayoutDirection direction) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // QTextLayout aligns visually: the start of a right-to-left line is its right end.
    if (direction == Qt::RightToLeft && !(alignment & Qt::AlignAbsolute) &&
        (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        alignment ^= Qt::AlignLeft | Qt::AlignRight;
    }
    layout.setText(text);
    layout.setFont(font);
    QTextOption option(alignment | Qt::AlignAbsolute);
    // Each paragraph's words run in their own direction ("Merci de votre confiance!" keeps its
    // "!" at its end on an Arabic receipt); the receipt's direction only places them.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
}

// One paragraph wrapped into `width` at `at`, painted when `painter` is given; returns its
// height.
double paragraph(QPainter* painter, QPaintDevice* device, const QString& text, const QFont& font,
                 QPointF at, double width, Qt::Alignment alignment, Qt::LayoutDirection direction) {
    QTextLayout layout(QString(), font, device);
    layOut(layout, text, font, width, alignment, direction);
    double height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        height += layout.lineAt(i).height();
    }
    if (painter != nullptr) {
        layout.draw(painter, at);
    }
    return std::max(height, QFontMetricsF(font, device).height());
}

class Painter {
public:
    Painter(const Receipt& receipt, double dpi, QPaintDevice* device, QPainter* painter)
        : m_receipt(receipt)
        , m_dpi(dpi)
        , m_device(device)
        , m_painter(painter)
        , m_paper(receipt.paper())
        , m_padding(mmToPixels(m_paper.marginMm, dpi))
        , m_width(mmToPixels(m_paper.widthMm, dpi) - 2 * m_padding)
        , m_body(receiptFont(m_paper.bodyPoints, dpi))
        , m_line(QFontMetricsF(m_body, device).height()) {}

    double run() {
        const double y = paintRange(0, m_receipt.blocks().size(), m_padding);
        if (m_paper.isLabel()) {
            return std::ceil(mmToPixels(m_paper.heightMm, m_dpi));
        }
        return std::ceil(y + m_padding);
    }

    // Paints blocks [from, to) from `y` down; returns where the last one ends.
    double paintRange(qsizetype from, qsizetype to, double y) {
        for (qsizetype i = from; i < to; ++i) {
            y += paint(m_receipt.blocks().at(i), y);
        }
        return y;
    }

    // Each block's height; measured only when the Painter was made without a painter.
    QList<double> measure() {
        QList<double> heights;
        for (const Receipt::Block& block : m_receipt.blocks()) {
            heights.append(paint(block, 0));
        }
        return heights;
    }

    // The lines a paragraph block wraps into, each as the text it holds; empty for the other
    // kinds, which never split.
    QStringList lines(const Receipt::Block& block) {
        QFont font;
        switch (block.kind) {
        case Receipt::BlockKind::Title:
            font = receiptFont(m_paper.titlePoints, m_dpi, true);
            break;
        case Receipt::BlockKind::Centered:
        case Receipt::BlockKind::Text:
            font = m_body;
            break;
        default:
            return {};
        }
        QTextLayout layout(QString(), font, m_device);
        layOut(layout, block.text, font, m_width, Qt::AlignLeft, m_receipt.direction());
        QStringList texts;
        const QString text = layout.text();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            QString part = text.mid(line.textStart(), line.textLength());
            part.remove(QChar::LineSeparator);
            texts.append(part.trimmed());
        }
        return texts;
    }

private:
    bool rtl() const { return m_receipt.direction() == Qt::RightToLeft; }

    double text(const QString& content, const QFont& font, double x, double y, double width,
                Qt::Alignment alignment) {
        // A label has room for one line of each text.
        const QString line = m_paper.isLabel()
                                 ? QFontMetricsF(font, m_device)
                                       .elidedText(content.simplified(), Qt::ElideRight, width)
                                 : content;
        return paragraph(m_painter, m_device, line, font, QPointF(x, y), width, alignment,
                         m_receipt.direction());
    }

    double paint(const Receipt::Block& block, double y) {
        switch (block.kind) {
        case Receipt::BlockKind::Title:
            return text(block.text, receiptFont(m_paper.titlePoints, m_dpi, true), m_padding, y,
                        m_width, Qt::AlignHCenter);
        case Receipt::BlockKind::Centered:
            return text(block.text, m_body, m_padding, y, m_width, Qt::AlignHCenter);
        case Receipt::BlockKind::Text:
            return text(block.text, m_body, m_padding, y, m_width, Qt::AlignLeft);
        case Receipt::BlockKind::Row:
            return row(block, y);
        case Receipt::BlockKind::Section:
            return section(block.text, y);
        case Receipt::BlockKind::Rule:
            return rule(y);
        case Receipt::BlockKind::Barcode:
            return barcode(block.text, y);
        case Receipt::BlockKind::Space:
            return m_line / 2;
        case Receipt::BlockKind::FinePrint:
            return text(block.text, receiptFont(FinePrintPoints, m_dpi), m_padding, y, m_width,
                        Qt::AlignHCenter);
        case Receipt::BlockKind::QrCode:
            return qrCode(block.text, block.sizeMm, y);
        }
        return 0;
    }

    // A row's value at the end of the line. Its words run in their own direction, so an
    // amount or a Latin name reads the same on an Arabic receipt.
    double valueText(const QString& value, const QFont& font, double y) {
        const Qt::Alignment alignment = rtl() ? Qt::AlignLeft : Qt::AlignRight;
        return paragraph(m_painter, m_device, value, font, QPointF(m_padding, y), m_width,
                         alignment | Qt::AlignAbsolute, Qt::LayoutDirectionAuto);
    }

    // Label at the start, value at the end of the first line; a value too wide to share the
    // line goes under the label.
    double row(const Receipt::Block& block, double y) {
        const QFont font = receiptFont(m_paper.bodyPoints, m_dpi, block.bold);
        QString value = block.value;
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const double gap = QFontMetricsF(font, m_device).horizontalAdvance(QLatin1Char(' '));
        const double valueWidth = QFontMetricsF(font, m_device).horizontalAdvance(value);
        if (block.text.isEmpty()) {
            return valueText(value, font, y);
        }
        if (valueWidth + gap <= m_width * 0.6) {
            const double labelWidth = m_width - valueWidth - gap;
            const double labelX = rtl() ? m_padding + m_width - labelWidth : m_padding;
            const double labelHeight = text(block.text, font, labelX, y, labelWidth, Qt::AlignLeft);
            const double valueHeight = valueText(value, font, y);
            return std::max(labelHeight, valueHeight);
        }
        const double labelHeight = text(block.text, font, m_padding, y, m_width, Qt::AlignLeft);
        return labelHeight + valueText(value, font, y + labelHeight);
    }

    double section(const QString& title, double y) {
        QFont font = receiptFont(m_paper.bodyPoints, m_dpi, true);
        font.setCapitalization(QFont::SmallCaps);
        const double inset = mmToPixels(1, m_dpi);
        const double band = mmToPixels(0.6, m_dpi);
        QRectF area(m_padding, y, m_width, 0);
        const double height = paragraph(nullptr, m_device, title, font, {}, m_width - 2 * inset,
                                        Qt::AlignLeft, m_receipt.direction());
        area.setHeight(height + 2 * band);
        if (m_painter != nullptr) {
            m_painter->fillRect(area, QColor(232, 232, 232));
            text(title, font, m_padding + inset, y + band, m_width - 2 * inset, Qt::AlignLeft);
        }
        return area.height() + band;
    }

    double rule(double y) {
        const double margin = m_line / 3;
        const double thickness = std::max(1.0, std::round(mmToPixels(0.25, m_dpi)));
        if (m_painter != nullptr) {
            const double dash = mmToPixels(1.2, m_dpi);
            const double gap = mmToPixels(0.8, m_dpi);
            const double top = std::round(y + margin);
            for (double x = m_padding; x < m_padding + m_width; x += dash + gap) {
                const double end = std::min(x + dash, m_padding + m_width);
                m_painter->fillRect(
                    QRectF(std::round(x), top, std::round(end) - std::round(x), thickness),
                    Qt::black);
            }
        }
        return 2 * margin + thickness;
    }

    // A module's width for `total` modules across `area`: below 600 dpi a whole number of
    // device dots, so a thermal printer's bars keep exact widths and the code scans; on a
    // label laid out finer (a PDF), whole dots of a label printer.
    double moduleWidth(double area, int total) const {
        const double module = area / total;
        if (m_dpi < 600) {
            return std::max(1.0, std::floor(module));
        }
        if (m_paper.isLabel()) {
            const double dot = m_dpi / LabelPrinterDpi;
            return std::max(1.0, std::floor(module / dot)) * dot;
        }
        return module;
    }

    // Where a symbol `width` wide starts when centred in [start, start + area]: on a whole dot
    // where moduleWidth counts dots.
    double symbolStart(double start, double area, double width) const {
        const double left = start + (area - width) / 2;
        if (m_dpi < 600) {
            return std::round(left);
        }
        if (m_paper.isLabel()) {
            const double dot = m_dpi / LabelPrinterDpi;
            return std::round(left / dot) * dot;
        }
        return left;
    }

    // zint's bars scaled to the content width; a label's blank border is part of the quiet
    // zone, so its bars may use the whole paper width.
    double barcode(const QString& data, double y) {
        const double margin = mmToPixels(m_paper.barcodeMarginMm, m_dpi);
        const QFont font = receiptFont(m_paper.barcodeTextPoints, m_dpi);
        const BarcodeBars bars = code128(data);
        double height = margin;
        if (bars.isValid()) {
            const double areaStart = m_paper.isLabel() ? 0 : m_padding;
            const double area = m_paper.isLabel() ? m_width + 2 * m_padding : m_width;
            const double module = moduleWidth(area, bars.modules + 2 * QuietZoneModules);
            const double symbolWidth = bars.modules * module;
            const double left = symbolStart(areaStart, area, symbolWidth);
            const double barHeight = std::round(mmToPixels(m_paper.barHeightMm, m_dpi));
            if (m_painter != nullptr) {
                for (const BarcodeBars::Bar& bar : bars.bars) {
                    m_painter->fillRect(QRectF(left + bar.start * module, std::round(y + height),
                                               bar.width * module, barHeight),
                                        Qt::black);
                }
            }
            height += barHeight + margin / 2;
        } else {
            qWarning("Barcode not drawn for \"%s\": %s", qPrintable(data), qPrintable(bars.error));
        }
        // The encoded text reads left to right in every language.
        const double textHeight =
            paragraph(m_painter, m_device, data, font, QPointF(m_padding, y + height), m_width,
                      Qt::AlignHCenter, Qt::LeftToRight);
        return height + textHeight + margin;
    }

    // A QR code `sizeMm` wide with its quiet zone (at most the content width), centred.
    double qrCode(const QString& data, double sizeMm, double y) {
        const MatrixCode code = print::qrCode(data);
        if (!code.isValid()) {
            qWarning("QR code not drawn for \"%s\": %s", qPrintable(data), qPrintable(code.error));
            return 0;
        }
        const double area = std::min(m_width, mmToPixels(sizeMm, m_dpi));
        const double module = moduleWidth(area, code.modules + 2 * QrQuietZoneModules);
        const double side = code.modules * module;
        const double left = symbolStart(m_padding, m_width, side);
        const double top = std::round(y + QrQuietZoneModules * module);
        if (m_painter != nullptr) {
            for (const QRectF& cell : code.cells) {
                m_painter->fillRect(QRectF(left + cell.x() * module, top + cell.y() * module,
                                           cell.width() * module, cell.height() * module),
                                    Qt::black);
            }
        }
        return side + 2 * QrQuietZoneModules * module;
    }

    const Receipt& m_receipt;
    double m_dpi;
    QPaintDevice* m_device;
    QPainter* m_painter;
    Paper m_paper;
    double m_padding;
    double m_width;
    QFont m_body;
    double m_line;
};

QImage blankImage(int width, int height, double dpi) {
    QImage image(width, height, QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

} // namespace

void Receipt::addTitle(const QString& text) {
    m_blocks.append({BlockKind::Title, text, {}, true});
}

void Receipt::addCentered(const QString& text) {
    m_blocks.append({BlockKind::Centered, text, {}, false});
}

void Receipt::addText(const QString& text) {
    m_blocks.append({BlockKind::Text, text, {}, false});
}

void Receipt::addRow(const QString& label, const QString& value, bool bold) {
    m_blocks.append({BlockKind::Row, label, value, bold});
}

void Receipt::addSection(const QString& title) {
    m_blocks.append({BlockKind::Section, title, {}, true});
}

void Receipt::addRule() {
    m_blocks.append({BlockKind::Rule, {}, {}, false});
}

void Receipt::addBarcode(const QString& data) {
    m_blocks.append({BlockKind::Barcode, data, {}, false});
}

void Receipt::addSpace() {
    m_blocks.append({BlockKind::Space, {}, {}, false});
}

void Receipt::addFinePrint(const QString& text) {
    m_blocks.append({BlockKind::FinePrint, text, {}, false});
}

void Receipt::addQrCode(const QString& data, double sizeMm) {
    m_blocks.append({BlockKind::QrCode, data, {}, false, sizeMm});
}

void Receipt::setDirection(Qt::LayoutDirection direction) {
    m_direction = direction == Qt::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

QString Receipt::plainText() const {
    QStringList lines;
    for (const Block& block : m_blocks) {
        switch (block.kind) {
        case BlockKind::Row:
            lines.append(block.text + QLatin1Char(' ') + block.value);
            break;
        case BlockKind::Rule:
        case BlockKind::Space:
        case BlockKind::QrCode:
            break;
        default:
            lines.append(block.text);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

double paintReceipt(const Receipt& receipt, double dpi, QPaintDevice* device, QPainter* painter) {
    return Painter(receipt, dpi, device, painter).run();
}

QList<qsizetype> breakIntoPages(const QList<double>& heights, const QList<bool>& keepWithNext,
                                double room) {
    QList<qsizetype> starts{0};
    double used = 0;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        double needed = heights.at(i);
        if (i + 1 < heights.size() && i < keepWithNext.size() && keepWithNext.at(i)) {
            needed += heights.at(i + 1);
        }
        if (used > 0 && used + needed > room) {
            starts.append(i);
            used = 0;
        }
        used += heights.at(i);
    }
    return starts;
}

PagedReceipt paginate(const Receipt& receipt, double dpi, QPaintDevice* device,
                      double pageLengthPx) {
    PagedReceipt paged;
    paged.receipt = receipt;
    const double room = pageLengthPx - 2 * mmToPixels(receipt.paper().marginMm, dpi);
    // A paragraph taller than a page (long notes on short paper) breaks between its lines.
    Painter measuring(receipt, dpi, device, nullptr);
    const QList<double> heights = measuring.measure();
    QList<Receipt::Block> blocks;
    for (qsizetype i = 0; i < heights.size(); ++i) {
        const Receipt::Block& block = receipt.blocks().at(i);
        const QStringList lines = heights.at(i) > room ? measuring.lines(block) : QStringList();
        if (lines.size() < 2) {
            blocks.append(block);
            continue;
        }
        for (const QString& line : lines) {
            blocks.append({block.kind, line, {}, block.bold});
        }
    }
    paged.receipt.setBlocks(blocks);
    Painter split(paged.receipt, dpi, device, nullptr);
    QList<bool> keepWithNext;
    for (const Receipt::Block& block : blocks) {
        // A section's title never ends a page: it stays with its first line.
        keepWithNext.append(block.kind == Receipt::BlockKind::Section);
    }
    paged.pageStarts = breakIntoPages(split.measure(), keepWithNext, room);
    return paged;
}

void paintPage(const PagedReceipt& paged, int page, double dpi, QPaintDevice* device,
               QPainter* painter) {
    const qsizetype from = paged.pageStarts.value(page, paged.receipt.blocks().size());
    const qsizetype to = paged.pageStarts.value(page + 1, paged.receipt.blocks().size());
    Painter(paged.receipt, dpi, device, painter)
        .paintRange(from, to, mmToPixels(paged.receipt.paper().marginMm, dpi));
}

double receiptHeightMm(const Receipt& receipt) {
    if (receipt.paper().isLabel()) {
        return receipt.paper().heightMm;
    }
    QImage probe = blankImage(1, 1, PdfDpi);
    return paintReceipt(receipt, PdfDpi, &probe) * 25.4 / PdfDpi;
}

QImage renderImage(const Receipt& receipt, double dpi) {
    QImage probe = blankImage(1, 1, dpi);
    const int height = int(std::ceil(paintReceipt(receipt, dpi, &probe)));
    const int width = int(std::lround(mmToPixels(receipt.paper().widthMm, dpi)));
    QImage image = blankImage(width, height, dpi);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintReceipt(receipt, dpi, &image, &painter);
    painter.end();
    return image;
}

namespace {

// The scale of a document on paper narrower than itself (1 on paper as wide or wider).
double fitScale(const Receipt& receipt, double paperWidthMm) {
    return paperWidthMm > 0 ? std::min(1.0, paperWidthMm / receipt.paper().widthMm) : 1.0;
}

} // namespace

int pageCount(const Receipt& receipt, double paperWidthMm, double pageLengthMm) {
    QImage probe = blankImage(1, 1, PdfDpi);
    const double length = mmToPixels(pageLengthMm, PdfDpi) / fitScale(receipt, paperWidthMm);
    return paginate(receipt, PdfDpi, &probe, length).pageCount();
}

QList<QImage> renderPages(const Receipt& receipt, double dpi, double paperWidthMm,
                          double pageLengthMm) {
    QImage probe = blankImage(1, 1, dpi);
    const double scale = fitScale(receipt, paperWidthMm);
    const PagedReceipt paged =
        paginate(receipt, dpi, &probe, mmToPixels(pageLengthMm, dpi) / scale);
    const int width = int(std::lround(mmToPixels(receipt.paper().widthMm, dpi) * scale));
    const int height = int(std::lround(mmToPixels(pageLengthMm, dpi)));
    QList<QImage> pages;
    for (int page = 0; page < paged.pageCount(); ++page) {
        QImage image = blankImage(width, height, dpi);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        paintPage(paged, page, dpi, &image, &painter);
        painter.end();
        pages.append(image);
    }
    return pages;
}

bool savePdf(const Receipt& receipt, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(int(PdfDpi));
    writer.setCreator(QStringLiteral("Kelvaro"));
    writer.setTitle(receipt.documentTitle());
    const double heightMm = paintReceipt(receipt, PdfDpi, &writer) * 25.4 / PdfDpi;
    writer.setPageSize(QPageSize(QSizeF(receipt.paper().widthMm, heightMm), QPageSize::Millimeter,
                                 QStringLiteral("Receipt"), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer)) {
        return false;
    }
    paintReceipt(receipt, PdfDpi, &writer, &painter);
    return painter.end() && QFileInfo(path).size() > 0;
}

} // namespace kelvaro::print
