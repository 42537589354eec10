#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QWidget;

// Local stand-in for the shared 80 mm receipt printing: same interface, plain drawing.
namespace kelvaro::print {

class Receipt {
public:
    enum class Kind { Title, Centered, Text, Row, Rule, Barcode, Space };
    struct Block {
        Kind kind;
        QString text;
        QString value;
        bool bold = false;
    };

    void addTitle(const QString& text) { m_blocks.append({Kind::Title, text, {}, true}); }
    void addCentered(const QString& text) { m_blocks.append({Kind::Centered, text, {}, false}); }
    void addText(const QString& text) { m_blocks.append({Kind::Text, text, {}, false}); }
    void addRow(const QString& label, const QString& value, bool bold = false) {
        m_blocks.append({Kind::Row, label, value, bold});
    }
    void addRule() { m_blocks.append({Kind::Rule, {}, {}, false}); }
    void addBarcode(const QString& data) { m_blocks.append({Kind::Barcode, data, {}, false}); }
    void addSpace() { m_blocks.append({Kind::Space, {}, {}, false}); }
    void setDirection(Qt::LayoutDirection direction) { m_direction = direction; }

    const QList<Block>& blocks() const { return m_blocks; }
    Qt::LayoutDirection direction() const { return m_direction; }

private:
    QList<Block> m_blocks;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

QImage renderImage(const Receipt& receipt, double dpi = 203);
bool savePdf(const Receipt& receipt, const QString& path);
void printReceipt(const Receipt& receipt, QWidget* parent);

} // namespace kelvaro::print
