/*
 * Shows a sale's receipt in a modal: openWith builds the printable receipt from the sale data,
 * hands it to the print actions and shows a screen-resolution picture of it. The same receipt
 * object drives both the on-screen image and what Print, Preview and PDF produce.
 */
#include "pages/pos/ReceiptModal.h"

#include "components/print/PrintActions.h"
#include "i18n/I18n.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pos {

ReceiptModal::ReceiptModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md) {
    setObjectName(QStringLiteral("receiptModal"));
    setTitle(i18n().t(QStringLiteral("counter.receipt")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    m_image = new QLabel(content);
    m_image->setObjectName(QStringLiteral("receiptImage"));
    m_image->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_image);
    // Print goes straight to the system print dialog; the preview and the PDF sit beside it.
    m_actions = new print::PrintActions(content);
    m_actions->setTexts({i18n().t(QStringLiteral("common.print")),
                         i18n().t(QStringLiteral("counter.preview")),
                         i18n().t(QStringLiteral("counter.savePdf"))});
    m_print = m_actions->printButton();
    m_print->setObjectName(QStringLiteral("receiptPrint"));
    m_close = m_actions->buttonBox()->addButton(i18n().t(QStringLiteral("common.close")),
                                                QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("receiptClose"));
    m_close->setAccessibleName(m_close->text());
    // With auto-default on, Enter activates whichever of these buttons holds focus.
    for (QPushButton* b : m_actions->buttonBox()->findChildren<QPushButton*>()) {
        b->setAutoDefault(true);
    }
    column->addWidget(m_actions);
    setContent(content);

    // Close is the only button wired here; the reject role only places it in the button box.
    connect(m_close, &QPushButton::clicked, this, &ReceiptModal::close);
}

void ReceiptModal::openWith(const sales::ReceiptData& data) {
    // Kept so data() can return the sale currently shown.
    m_data = data;
    const print::Receipt receipt = sales::saleReceipt(data);
    m_actions->setDocument(receipt);
    // The very receipt that prints, drawn at the screen's resolution.
    const qreal ratio = devicePixelRatioF();
    // Rendering at 96 dpi times the pixel ratio fills physical pixels; for example, a ratio of 2
    // draws at 192 dpi.
    QImage image = print::renderImage(receipt, 96.0 * ratio);
    // Marking the ratio makes the label show the image at its logical size rather than doubled.
    image.setDevicePixelRatio(ratio);
    m_image->setPixmap(QPixmap::fromImage(image));
    // What the picture says, for screen readers.
    m_image->setAccessibleName(i18n().t(QStringLiteral("counter.receipt")));
    m_image->setAccessibleDescription(sales::receiptTexts(data).join(QLatin1Char('\n')));
    open();
    // Focus goes to Print after open(), so Enter prints at once.
    m_print->setFocus();
}

} // namespace kelvaro::pos
