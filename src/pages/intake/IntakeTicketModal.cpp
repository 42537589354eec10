/*
 * Dialog that shows the intake ticket as a rendered image and offers printing it, previewing it,
 * saving it as PDF and printing the device label. showTicket stores the ticket and its settings,
 * then rebuild() regenerates the receipt, hands it to the PrintActions and renders the preview. On
 * a language change retranslateUi relabels the buttons and rebuilds the ticket once one is held.
 * label() builds the device label from the same stored ticket, only when its button is pressed.
 */
#include "pages/intake/IntakeTicketModal.h"

#include "components/print/PrintActions.h"
#include "components/repair/DeviceLabel.h"
#include "i18n/I18n.h"
#include "pages/intake/IntakeTicket.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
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
    // Focusable so keyboard users can reach the preview, whose accessible description rebuild()
    // fills with the receipt's text.
    m_preview->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_preview);
    // Print goes straight to the system print dialog; the preview and the PDF sit beside it.
    m_actions = new print::PrintActions(content);
    m_actions->printButton()->setObjectName(QStringLiteral("printTicketButton"));
    // The label is not on screen: it goes through the print view, with its own preview.
    m_printLabel = m_actions->buttonBox()->addButton(QString(), QDialogButtonBox::ActionRole);
    m_printLabel->setObjectName(QStringLiteral("printLabelButton"));
    m_close = m_actions->buttonBox()->addButton(QString(), QDialogButtonBox::RejectRole);
    m_close->setObjectName(QStringLiteral("closeTicketButton"));
    layout->addWidget(m_actions);
    setContent(content);

    connect(m_printLabel, &QPushButton::clicked, this,
            [this] { print::printReceipt(label(), window()); });
    connect(m_close, &QPushButton::clicked, this, &ui::Modal::close);
    // No ticket has been shown yet, so this only sets texts; the rebuild inside it is skipped.
    retranslateUi();
}

void IntakeTicketModal::showTicket(const hooks::RepairTicketData& ticket, const QString& website,
                                   const QUrl& chatLink, const notices::LabelSize& labelSize) {
    // Kept so that rebuild() and label() can regenerate both documents later, e.g. after a
    // language switch.
    m_ticket = ticket;
    m_website = website;
    m_chatLink = chatLink;
    m_labelSize = labelSize;
    // Rebuilt before opening, so the dialog never appears with a stale preview.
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
    m_printLabel->setText(tr.t(QStringLiteral("deviceLabel.print")));
    m_printLabel->setAccessibleName(m_printLabel->text());
    m_close->setAccessibleName(m_close->text());
    // Before the first showTicket the ticket is default-constructed with an empty name, and no
    // receipt is built.
    if (!m_ticket.name.isEmpty()) {
        rebuild();
    }
}

void IntakeTicketModal::rebuild() {
    // The direction is read again on each rebuild, so switching to a right-to-left language
    // reverses the ticket's layout.
    m_receipt = intakeTicket(m_ticket, m_website, i18n().layoutDirection(), m_chatLink);
    m_actions->setDocument(m_receipt);
    // The image is rendered at 120 scaled by the screen's pixel ratio (240 on a 2x screen).
    // Tagging it with that ratio keeps its on-screen size unchanged while it stays sharp.
    const double ratio = devicePixelRatioF();
    // A little larger than paper, so the counter reads it on screen.
    QImage image = print::renderImage(m_receipt, 120 * ratio);
    image.setDevicePixelRatio(ratio);
    m_preview->setPixmap(QPixmap::fromImage(image));
    m_preview->setAccessibleName(title());
    m_preview->setAccessibleDescription(m_receipt.plainText());
}

print::Receipt IntakeTicketModal::label() const {
    repair::DeviceLabelData data;
    // Uses the same fallback as the ticket's title: the repair's name when there is no tracking
    // id.
    data.trackingId = m_ticket.tracking_id.isEmpty() ? m_ticket.name : m_ticket.tracking_id;
    data.customerName = m_ticket.customer_name;
    data.phone = m_ticket.contact_number;
    if (!m_ticket.devices.isEmpty()) {
        const hooks::DeviceTicketData& device = m_ticket.devices.first();
        // Only the first device goes on the label. Brand and model are joined by a space and
        // trimmed, so a missing brand leaves no leading space.
        data.device =
            QStringList{device.brand, device.device_name}.join(QLatin1Char(' ')).trimmed();
    }
    if (m_ticket.date.isValid()) {
        // The intake date is given as UTC ISO text with milliseconds. An invalid date leaves the
        // field untouched.
        data.intakeDate = m_ticket.date.toUTC().toString(Qt::ISODateWithMs);
    }
    data.priority = m_ticket.priority;
    return repair::deviceLabel(data, m_labelSize, i18n().layoutDirection());
}

} // namespace kelvaro::pages::intake
