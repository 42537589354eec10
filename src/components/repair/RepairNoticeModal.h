#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"
#include "notices/CustomerNotice.h"

#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::repair {

// Tells a repair's customer about it through the desktop's WhatsApp, SMS or mail program: the
// message (one template per status and language, filled from the repair) is shown and may be
// edited, then opened as a link in the program that sends it; the program itself sends
// nothing. Only the channels the customer has a number or address for are offered. A sent
// notice is recorded in the repair's timeline.
class RepairNoticeModal : public ui::Modal {
    Q_OBJECT
public:
    // Hands a link to the desktop; false when nothing could open it. Tests replace it, so no
    // browser ever starts.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static bool openWithDesktop(const QUrl& url);

    explicit RepairNoticeModal(const Services& services, QWidget* owner);

    // Opens over `repair` (a repair order) with the message of `kind`, else of the repair's
    // status, else "Ready for Pickup".
    void openFor(const QJsonObject& repair, std::optional<notices::NoticeKind> kind = {});
    void setOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // The channels offered, in display order.
    QList<notices::Channel> channels() const;
    QString message() const;

signals:
    // A link was opened and the notice recorded.
    void sent(notices::Channel channel, const QUrl& url);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Contact {
        notices::Channel channel;
        QString value; // the number or address as stored
    };
    void readCustomer();
    void renderChannels();
    void fillMessage();
    void send();
    void setError(const QString& error);
    void retranslateUi();
    std::optional<notices::NoticeKind> currentKind() const;
    QString currentLanguage() const;

    Services m_services;
    UrlOpener m_opener = &RepairNoticeModal::openWithDesktop;
    QJsonObject m_repair;
    QJsonObject m_customer;
    QList<Contact> m_contacts;
    bool m_sending = false;
    hooks::QueryObserver* m_customerQuery = nullptr;

    QLabel* m_intro;
    QLabel* m_kindLabel;
    QComboBox* m_kind;
    QLabel* m_languageLabel;
    QComboBox* m_language;
    QLabel* m_channelLabel;
    QList<QRadioButton*> m_channelButtons;
    QLabel* m_noContact;
    QLabel* m_messageLabel;
    QPlainTextEdit* m_message;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_send;
};

} // namespace kelvaro::repair
