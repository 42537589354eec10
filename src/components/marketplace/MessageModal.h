#pragma once

#include "components/ui/Modal.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;

namespace kelvaro::api {
class MessagesApi;
}

namespace kelvaro::ui {
class Badge;
}

namespace kelvaro::marketplace {

// What the message dialog is opened with. `orderNumber` is the number without "#" (see
// orderNumber); the badge shows "Commande #<number>".
struct MessageDraft {
    QString recipientId;
    QString recipientName;
    QString orderId;
    QString orderNumber;
    QString subject;
    QString body;
    QString type = QStringLiteral("GENERAL"); // ORDER_INQUIRY, DELIVERY_REMINDER or GENERAL
};

// "Nouveau message": writes to a vendor. Each open starts from the caller's draft; a sent
// message closes the dialog, a failure keeps it open with the typed text.
class MessageModal : public ui::Modal {
    Q_OBJECT
public:
    MessageModal(api::MessagesApi& messages, QWidget* owner);

    void openWith(const MessageDraft& draft);
    const MessageDraft& draft() const { return m_draft; }
    bool isSending() const { return m_sending; }

signals:
    void sent();

private:
    void updateSendButton();
    void send();

    api::MessagesApi& m_messages;
    MessageDraft m_draft;
    bool m_sending = false;
    QLabel* m_recipient;
    ui::Badge* m_order;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QPushButton* m_cancel;
    QPushButton* m_send;
};

} // namespace kelvaro::marketplace
