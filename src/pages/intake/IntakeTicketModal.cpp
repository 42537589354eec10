#include "pages/intake/IntakeTicketModal.h"

#include "components/print/PrintActions.h"
#include "i18n/I18n.h"
#include "pages/intake/IntakeTicket.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages::intake {

IntakeTicketModal::IntakeTicketModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md) {
    setObjectName(QStringLiteral("intakeTicketModal"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new QLabel(content);
    m_preview->setObjectName(QStringLiteral("ticketPreview"));
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_preview->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_preview);
    // Print goes straight to the system print dialog; the preview and the PDF sit beside it.
    m_actions = new print::PrintActions(content);
    m_actions->printButton()->setObjectName(QStringLiteral("printTicketButton"));
    m_close = m_actions->buttonBox()->addButton(QString(), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closeTicketButton"));
    layout->addWidget(m_actions);
    setContent(content);

    connect(m_close, &QPushButton::clicked, this, &ui::Modal::close);
    retranslateUi();
}

void IntakeTicketModal::showTicket(const hooks::RepairTicketData& ticket, const QString& website) {
    m_ticket = ticket;
    m_website = website;
    rebuild();
    open();
}

void IntakeTicketModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void IntakeTicketModal::retranslateUi() {
    const I18n& tr = i18n();
    setTitle(tr.t(QStringLiteral("ticket.repairTicket")));
    m_close->setText(tr.t(QStringLiteral("common.close")));
    m_close->setAccessibleName(m_close->text());
    if (!m_ticket.name.isEmpty()) {
        rebuild();
    }
}

void IntakeTicketModal::rebuild() {
    m_receipt = intakeTicket(m_ticket, m_website, i18n().layoutDirection());
    m_actions->setDocument(m_receipt);
    const double ratio = devicePixelRatioF();
    // A little larger than paper, so the counter reads it on screen.
    QImage image = print::renderImage(m_receipt, 120 * ratio);
    image.setDevicePixelRatio(ratio);
    m_preview->setPixmap(QPixmap::fromImage(image));
    m_preview->setAccessibleName(title());
    m_preview->setAccessibleDescription(m_receipt.plainText());
}

} // namespace kelvaro::pages::intake
