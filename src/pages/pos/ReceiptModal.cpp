#include "pages/pos/ReceiptModal.h"

#include "components/ui/Style.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pos {

ReceiptModal::ReceiptModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md) {
    setObjectName(QStringLiteral("receiptModal"));
    setTitle(QStringLiteral("Ticket de caisse"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    m_image = new QLabel(content);
    m_image->setObjectName(QStringLiteral("receiptImage"));
    m_image->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_image);
    auto* buttons = new QDialogButtonBox(content);
    m_close = new QPushButton(QStringLiteral("Fermer"), buttons);
    m_close->setObjectName(QStringLiteral("receiptClose"));
    m_print = new QPushButton(QStringLiteral("Imprimer"), buttons);
    m_print->setObjectName(QStringLiteral("receiptPrint"));
    for (QPushButton* b : {m_close, m_print}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(true);
    }
    ui::setButtonKind(m_print, ui::ButtonKind::Primary);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    buttons->addButton(m_print, QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    setContent(content);

    connect(m_close, &QPushButton::clicked, this, &ReceiptModal::close);
    connect(m_print, &QPushButton::clicked, this,
            [this] { print::printReceipt(sales::saleReceipt(m_data), this); });
}

void ReceiptModal::openWith(const sales::ReceiptData& data) {
    m_data = data;
    // The very receipt that prints, drawn at the screen's resolution.
    const qreal ratio = devicePixelRatioF();
    QImage image = print::renderImage(sales::saleReceipt(data), 96.0 * ratio);
    image.setDevicePixelRatio(ratio);
    m_image->setPixmap(QPixmap::fromImage(image));
    // What the picture says, for screen readers.
    m_image->setAccessibleName(QStringLiteral("Ticket de caisse"));
    m_image->setAccessibleDescription(sales::receiptTexts(data).join(QLatin1Char('\n')));
    open();
    m_print->setFocus();
}

} // namespace kelvaro::pos
