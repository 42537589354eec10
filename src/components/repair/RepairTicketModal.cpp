/*
 * Dialog that shows a repair's ticket as an image and offers print, preview and PDF actions under
 * it. The constructor builds the layout and then calls setRepair. setRepair stores the repair, and
 * rebuild regenerates the receipt, hands it to the print actions and re-renders the preview, so
 * every action always works on the ticket that is shown.
 */
#include "components/repair/RepairTicketModal.h"

#include "components/print/PrintActions.h"
#include "components/repair/RepairTicket.h"
#include "i18n/I18n.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::repair {

RepairTicketModal::RepairTicketModal(const QJsonObject& repair, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md) {
    setObjectName(QStringLiteral("repairTicketModal"));
    setTitle(i18n().t(QStringLiteral("repairScreen.printTicketTitle")));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_preview = new QLabel(content);
    m_preview->setObjectName(QStringLiteral("ticketPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Taking focus lets keyboard users reach the preview and hear its description.
    m_preview->setFocusPolicy(Qt::StrongFocus);
    m_preview->setAccessibleName(title());
    layout->addWidget(m_preview);
    // Print goes straight to the system print dialog; the preview and the PDF sit beside it.
    m_actions = new print::PrintActions(content);
    m_actions->setTexts({i18n().t(QStringLiteral("board.print")),
                         i18n().t(QStringLiteral("counter.preview")),
                         i18n().t(QStringLiteral("repairScreen.savePdf"))});
    m_actions->printButton()->setObjectName(QStringLiteral("printTicketButton"));
    m_close = m_actions->buttonBox()->addButton(i18n().t(QStringLiteral("common.close")),
                                                QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closeTicketButton"));
    m_close->setAccessibleName(m_close->text());
    layout->addWidget(m_actions);
    setContent(content);

    connect(m_close, &QPushButton::clicked, this, &ui::Modal::close);
    // This must come last, because rebuild uses both m_actions and m_preview.
    setRepair(repair);
}

void RepairTicketModal::setRepair(const QJsonObject& repair) {
    m_repair = repair;
    rebuild();
}

void RepairTicketModal::rebuild() {
    m_receipt = repairTicket(m_repair);
    m_actions->setDocument(m_receipt);
    // The image is rendered at 120 times the screen's pixel ratio and then tagged with that ratio.
    // It therefore shows at its logical size yet stays sharp: at ratio 2 it renders at 240 and
    // displays at the size of 120.
    const double ratio = devicePixelRatioF();
    // A little larger than paper, so the counter reads it on screen.
    QImage image = print::renderImage(m_receipt, 120 * ratio);
    image.setDevicePixelRatio(ratio);
    m_preview->setPixmap(QPixmap::fromImage(image));
    // A screen reader reads the ticket's text, which the image alone cannot give.
    m_preview->setAccessibleDescription(m_receipt.plainText());
}

} // namespace kelvaro::repair
