#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace kelvaro::ui {
class EmptyState;
class RecordListModel;
} // namespace kelvaro::ui

namespace kelvaro::pages {

// "Messages": the shop's conversations, one per partner, and the open thread with a reply bar.
// Both lists are list views over record models with painted rows, so a thread of hundreds of
// messages opens and scrolls without a widget per message. On narrow windows one pane shows
// at a time. Opening a conversation marks the partner's unread messages read (never the
// shop's own); a reply's subject is "Re: " and the last subject with one "Re: " taken off.
class MarketplaceMessagesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int NarrowWidth = 768;

    explicit MarketplaceMessagesPage(const marketplace::MarketplaceContext& context,
                                     QWidget* parent = nullptr);

    // Loads the conversations (the tab calls it when it opens), or shows the expired-session
    // panel when the marketplace session is not live.
    void load();
    void openConversation(const QJsonObject& conversation);
    void reply();

    QString openPartnerId() const { return m_partnerId; }
    ui::RecordListModel* conversations() const { return m_conversations; }
    ui::RecordListModel* thread() const { return m_thread; }
    QListView* threadView() const { return m_threadView; }
    bool isLoadingThread() const { return m_loadingThread; }
    // The thread's view is at its end (and stays there while rows are laid out).
    bool keepsToEnd() const { return m_stickToEnd; }

signals:
    void conversationsLoaded();
    void threadLoaded();
    void replySent();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fetchConversations();
    void loadThread(bool markRead);
    void arrangePanes();
    void scrollThreadToEnd(bool glide);
    void updateSendButton();
    void retranslateUi();

    marketplace::MarketplaceContext m_context;
    QStackedWidget* m_stack;
    QWidget* m_expired;
    QWidget* m_content;
    QWidget* m_listPane;
    QWidget* m_threadPane;
    QListView* m_conversationView;
    ui::RecordListModel* m_conversations;
    ui::EmptyState* m_noConversations;
    QStackedWidget* m_threadStack;
    QLabel* m_chooseHint;
    QWidget* m_threadBox;
    QToolButton* m_back;
    QLabel* m_partnerName;
    QLabel* m_partnerEmail;
    QListView* m_threadView;
    ui::RecordListModel* m_thread;
    QLineEdit* m_replyInput;
    QToolButton* m_send;
    QString m_partnerId;
    QJsonObject m_partner;
    bool m_sending = false;
    bool m_stickToEnd = true;
    bool m_loadingThread = false;
    bool m_threadKnown = false; // the open conversation's thread has loaded
    quint64 m_listGeneration = 0;
    quint64 m_threadGeneration = 0;
};

} // namespace kelvaro::pages
