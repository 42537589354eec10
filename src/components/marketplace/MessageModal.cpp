/*
 * Dialog for writing a message to one recipient, optionally tied to an order. The constructor
 * builds a "to" row, subject and body fields and cancel/send buttons. openWith loads a draft into
 * those widgets and shows the dialog. send posts a JSON message through the messages API. The
 * shared flag m_sending drives updateSendButton, which relabels send and blocks cancel, send and
 * closing while a request is pending; both answer callbacks clear the flag again. A success clears
 * the fields, closes the dialog and emits sent; a failure leaves the typed text in place.
 */
#include "components/marketplace/MessageModal.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/ui/Badge.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::marketplace {

MessageModal::MessageModal(api::MessagesApi& messages, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg)
    , m_messages(messages) {
    setObjectName(QStringLiteral("messageModal"));
    setTitle(i18n().t(QStringLiteral("marketScreen.newMessage")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* toRow = new QHBoxLayout;
    auto* to = new QLabel(i18n().t(QStringLiteral("marketScreen.to")), content);
    to->setTextFormat(Qt::PlainText);
    ui::setTextRole(to, ui::TextRole::Muted);
    toRow->addWidget(to);
    m_recipient = new QLabel(content);
    m_recipient->setObjectName(QStringLiteral("recipientName"));
    m_recipient->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_recipient, ui::TextRole::Strong);
    toRow->addWidget(m_recipient);
    m_order = new ui::Badge(QString(), ui::Tone::Info, content);
    m_order->setObjectName(QStringLiteral("orderBadge"));
    toRow->addWidget(m_order);
    toRow->addStretch(1);
    column->addLayout(toRow);

    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_subject = new QLineEdit(content);
    m_subject->setObjectName(QStringLiteral("subjectInput"));
    m_subject->setPlaceholderText(i18n().t(QStringLiteral("marketScreen.subjectHint")));
    m_subject->setAccessibleName(i18n().t(QStringLiteral("marketScreen.subject")));
    form->addRow(i18n().t(QStringLiteral("marketScreen.subject")), m_subject);
    m_body = new QPlainTextEdit(content);
    m_body->setObjectName(QStringLiteral("bodyInput"));
    m_body->setPlaceholderText(i18n().t(QStringLiteral("marketScreen.messageHint")));
    m_body->setAccessibleName(i18n().t(QStringLiteral("marketScreen.message")));
    // Tab moves focus out of the body instead of inserting a tab character, so the keyboard can
    // still reach the buttons.
    m_body->setTabChangesFocus(true);
    // The body is eight text lines tall plus 16 extra pixels; with a line spacing of 17 px that is
    // 17 * 8 + 16 = 152 px.
    m_body->setFixedHeight(m_body->fontMetrics().lineSpacing() * 8 + 16);
    form->addRow(i18n().t(QStringLiteral("marketScreen.message")), m_body);
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(content);
    m_cancel =
        buttons->addButton(i18n().t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_send = buttons->addButton(i18n().t(QStringLiteral("marketScreen.send")),
                                QDialogButtonBox::AcceptRole);
    m_send->setObjectName(QStringLiteral("sendButton"));
    ui::setButtonKind(m_send, ui::ButtonKind::Primary);
    column->addWidget(buttons);
    setContent(content);

    connect(m_subject, &QLineEdit::textChanged, this, &MessageModal::updateSendButton);
    connect(m_body, &QPlainTextEdit::textChanged, this, &MessageModal::updateSendButton);
    // The buttons' clicked signals are wired directly, so the box's accepted/rejected signals are
    // not used.
    connect(m_cancel, &QPushButton::clicked, this, &MessageModal::close);
    connect(m_send, &QPushButton::clicked, this, &MessageModal::send);
    // Both fields start empty, so send starts disabled.
    updateSendButton();
}

void MessageModal::openWith(const MessageDraft& draft) {
    m_draft = draft;
    // An empty draft type falls back to GENERAL, so every request carries a type.
    if (m_draft.type.isEmpty()) {
        m_draft.type = QStringLiteral("GENERAL");
    }
    m_recipient->setText(draft.recipientName);
    m_order->setText(i18n().t(QStringLiteral("marketScreen.orderHash")) + draft.orderNumber);
    // The badge text is always set, but the badge only shows when the draft has an order number.
    m_order->setVisible(!draft.orderNumber.isEmpty());
    m_subject->setText(draft.subject);
    m_body->setPlainText(draft.body);
    // This re-evaluates send for the prefilled text; a draft with a subject but no body leaves
    // send disabled.
    updateSendButton();
    open();
}

void MessageModal::updateSendButton() {
    m_send->setText(m_sending ? i18n().t(QStringLiteral("marketScreen.sending"))
                              : i18n().t(QStringLiteral("marketScreen.send")));
    m_send->setAccessibleName(m_send->text());
    // Whitespace-only text counts as empty: a subject of "   " trims to "" and keeps send
    // disabled.
    m_send->setEnabled(!m_sending && !m_subject->text().trimmed().isEmpty() &&
                       !m_body->toPlainText().trimmed().isEmpty());
    m_cancel->setEnabled(!m_sending);
    m_cancel->setAccessibleName(m_cancel->text());
    // Closing the dialog is blocked for as long as a request is pending.
    setCloseEnabled(!m_sending);
}

void MessageModal::send() {
    const QString subject = m_subject->text();
    const QString body = m_body->toPlainText();
    // This repeats the trimmed-empty rule, but reports an error notice instead of returning
    // silently.
    if (subject.trimmed().isEmpty() || body.trimmed().isEmpty()) {
        notify::error(i18n().t(QStringLiteral("loyaltySettings.fillAll")));
        return;
    }
    // A second call while a request is pending does nothing, so at most one send is in flight.
    if (m_sending) {
        return;
    }
    // Subject and body are sent exactly as typed; trimming is only used for the emptiness test.
    QJsonObject message{{QStringLiteral("recipientId"), m_draft.recipientId},
                        {QStringLiteral("subject"), subject},
                        {QStringLiteral("body"), body},
                        {QStringLiteral("type"), m_draft.type}};
    // With no order, the orderId key is left out entirely rather than sent empty.
    if (!m_draft.orderId.isEmpty()) {
        message.insert(QStringLiteral("orderId"), m_draft.orderId);
    }
    // The flag is set before the request starts, so updateSendButton immediately disables send,
    // cancel and closing.
    m_sending = true;
    updateSendButton();
    whenAnswered(
        this, m_messages.sendMessage(message),
        [this](const QJsonValue&) {
            // updateSendButton runs before close(), so closing is allowed again when the dialog
            // closes. The cleared fields mean a later open() without openWith starts blank.
            m_sending = false;
            notify::success(i18n().t(QStringLiteral("marketScreen.sent")));
            m_subject->clear();
            m_body->clear();
            updateSendButton();
            close();
            // sent is emitted only after the dialog has closed; the reply value is ignored.
            emit sent();
        },
        [this](const api::HttpError& error) {
            // On failure the server's message goes to the log, while the user sees only a generic
            // localized error and keeps the typed text.
            m_sending = false;
            qWarning("Error sending message: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("marketScreen.sendError")));
            updateSendButton();
        });
}

} // namespace kelvaro::marketplace
