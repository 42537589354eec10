/*
 * Shows the shop's marketplace conversations beside the open thread. Both are list views over
 * RecordListModel records, painted by the two delegates below. load checks the session and calls
 * fetchConversations. Picking a row calls openConversation, which shows the thread pane and calls
 * loadThread; its answer fills the thread model, marks the partner's unread messages and scrolls
 * to the end. reply sends through the same messages API and then reloads both lists, while
 * generation counters drop answers that a later request has replaced, and m_sending and
 * m_threadKnown gate the send button.
 */
#include "pages/marketplace/MarketplaceMessagesPage.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Reads a string field; a missing or non-string value gives an empty string, so callers can test
// isEmpty() instead of checking presence.
QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Trims the joined name, so a missing first or last name leaves no stray space, and a partner with
// neither gives an empty string.
QString partnerName(const QJsonObject& partner) {
    return QString(text(partner, "firstName") + QLatin1Char(' ') + text(partner, "lastName"))
        .trimmed();
}

// Converts to local time before taking the date, so a late-evening UTC stamp can show the next or
// previous day; an unparsable stamp gives an empty string, which the row then draws as zero width.
QString localDate(const QString& iso) {
    const QDateTime t = parseTime(iso);
    return t.isValid() ? QLocale().toString(t.toLocalTime().date(), QLocale::ShortFormat)
                       : QString();
}

// Same as localDate but keeps the time of day; used for each bubble's stamp, both when measuring
// and when painting.
QString localDateTime(const QString& iso) {
    const QDateTime t = parseTime(iso);
    return t.isValid() ? QLocale().toString(t.toLocalTime(), QLocale::ShortFormat) : QString();
}

// One conversation: a person symbol, the partner's name (bold while unread), the unread count,
// the last subject and its date.
class ConversationDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row is the same height (two text lines plus 24 px of padding and gaps), which is what
    // lets the conversation view use uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {200, QFontMetrics(option.font).height() * 2 + 24};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QJsonObject c = index.data(ui::RecordListModel::RecordRole).toJsonObject();
        const Qt::LayoutDirection dir = option.direction;
        // All geometry below is worked out left-to-right inside this inset rect and mirrored
        // through the at() helper for right-to-left layouts.
        const QRect r = option.rect.adjusted(4, 2, -4, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(r, 8, 8);
        // Selection and hover are exclusive fills, while the focus ring is drawn on top of either,
        // so a keyboard-focused selected row shows both.
        if (option.state & QStyle::State_Selected) {
            p->fillPath(back, QColor(0xdb, 0xea, 0xfe));
        } else if (option.state & QStyle::State_MouseOver) {
            p->fillPath(back, ui::theme::MutedBackground);
        }
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(ui::theme::Primary, 1.5));
            p->drawPath(back);
        }
        // Placeholder rows from fetchConversations carry no partner, so only a muted bar is drawn
        // and the rest of the layout is skipped; restore() must run before the early return to
        // undo save().
        if (c.value(QStringLiteral("placeholder")).toBool()) {
            QPainterPath bar;
            // The bar runs from 12 px inside the left and top edges to two thirds of the width and
            // half the height.
            bar.addRoundedRect(r.adjusted(12, 12, -r.width() / 3, -r.height() / 2), 4, 4);
            p->fillPath(bar, ui::theme::MutedBackground);
            p->restore();
            return;
        }
        // QStyle::visualRect flips a rect horizontally within r when dir is right-to-left and
        // returns it unchanged otherwise.
        const auto at = [&](const QRect& local) { return QStyle::visualRect(dir, r, local); };
        const int symbolSize = 32;
        // The 32 px symbol circle is vertically centred and sits 10 px in from the leading edge;
        // text starts 10 px after it.
        const QRect symbol(r.left() + 10, r.center().y() - symbolSize / 2, symbolSize, symbolSize);
        QPainterPath circle;
        circle.addEllipse(at(symbol));
        p->fillPath(circle, ui::theme::MutedBackground);
        symbols::paint(*p, QRectF(at(symbol)).adjusted(7, 7, -7, -7), symbols::Symbol::Person,
                       ui::theme::Muted);
        const int x = symbol.right() + 10;
        // The unread count drives both the bold name and the badge; it is zeroed locally by
        // openConversation, so an opened row turns plain at once.
        const int unread = c.value(QStringLiteral("unreadCount")).toInt();
        QFont nameFont = option.font;
        nameFont.setBold(unread > 0);
        QFont small = option.font;
        // Secondary text (badge count, subject, date) uses 85 % of the row font.
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QFontMetrics fm(nameFont);
        const QFontMetrics fms(small);
        const QJsonObject last = c.value(QStringLiteral("lastMessage")).toObject();
        const QString date = localDate(text(last, "createdAt"));
        const int dateWidth = fms.horizontalAdvance(date);
        const int top = r.top() + 10;
        const Qt::Alignment lead =
            QStyle::visualAlignment(dir, Qt::AlignLeading | Qt::AlignVCenter);
        const Qt::Alignment trail =
            QStyle::visualAlignment(dir, Qt::AlignTrailing | Qt::AlignVCenter);
        // badgeWidth stays 0 with no unread messages, so the name then takes the full width up to
        // the 10 px trailing margin.
        int badgeWidth = 0;
        if (unread > 0) {
            const QString count = QString::number(unread);
            // The badge is at least as wide as it is tall, so short counts become a circle: with a
            // 14 px small-font height and "3" 7 px wide, max(18, 19) gives 19 px; "12" at 14 px
            // gives 26.
            badgeWidth = std::max(fms.height() + 4, fms.horizontalAdvance(count) + 12);
            const QRect badge(r.right() - 10 - badgeWidth, top, badgeWidth, fms.height() + 4);
            QPainterPath pill;
            pill.addRoundedRect(at(badge), badge.height() / 2.0, badge.height() / 2.0);
            p->fillPath(pill, ui::theme::Primary);
            p->setPen(Qt::white);
            p->setFont(small);
            p->drawText(at(badge), Qt::AlignCenter, count);
            // Adds a 6 px gap between the name and the badge.
            badgeWidth += 6;
        }
        // The name fills what is left between the text start and the badge, elided on the right if
        // it does not fit.
        const int nameWidth = r.right() - 10 - badgeWidth - x;
        p->setPen(ui::theme::Text);
        p->setFont(nameFont);
        p->drawText(at(QRect(x, top, nameWidth, fm.height() + 4)), lead,
                    fm.elidedText(partnerName(c.value(QStringLiteral("partner")).toObject()),
                                  Qt::ElideRight, nameWidth));
        const int second = top + fm.height() + 6;
        p->setFont(small);
        p->setPen(ui::theme::Muted);
        // The subject leaves room for the date plus an 8 px gap; the date is right-aligned to the
        // trailing edge on the same line.
        const int subjectWidth = r.right() - 10 - dateWidth - 8 - x;
        p->drawText(at(QRect(x, second, subjectWidth, fms.height() + 2)), lead,
                    fms.elidedText(text(last, "subject"), Qt::ElideRight, subjectWidth));
        p->drawText(at(QRect(r.right() - 10 - dateWidth, second, dateWidth, fms.height() + 2)),
                    trail, date);
        p->restore();
    }
};

// One message as a bubble: the shop's own at the trailing side, the partner's at the leading
// side; its subject as a small heading, the body with its line breaks, the date and time.
class MessageDelegate : public QStyledItemDelegate {
public:
    // Keeps the view so that sizes follow its viewport width; the delegate is parented to that
    // same view by the page.
    MessageDelegate(QListView* view, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_view(view) {}

    // Messages whose sender is not this partner are treated as the shop's own; openConversation
    // sets it before the thread is filled.
    void setPartnerId(const QString& id) { m_partnerId = id; }

    // Rows span the viewport (less 4 px) and are 10 px taller than the bubble, matching the 5 px
    // top and bottom inset in paint.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QJsonObject m = index.data(ui::RecordListModel::RecordRole).toJsonObject();
        return {m_view->viewport()->width() - 4, bubble(option, m).height() + 10};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QJsonObject m = index.data(ui::RecordListModel::RecordRole).toJsonObject();
        // Any sender other than the partner counts as own, including a message with no senderId.
        const bool own = text(m, "senderId") != m_partnerId;
        const QSize size = bubble(option, m);
        const QRect row = option.rect.adjusted(8, 5, -8, -5);
        // In left-to-right terms own bubbles are flush right and the partner's flush left;
        // visualRect then mirrors this for right-to-left layouts.
        QRect box(own ? row.right() - size.width() + 1 : row.left(), row.top(), size.width(),
                  size.height());
        // visualRect mirrors within row, so the bubble keeps its side relative to reading
        // direction.
        box = QStyle::visualRect(option.direction, row, box);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p->fillPath(path, own ? QColor(0xdb, 0xea, 0xfe) : QColor(Qt::white));
        p->setPen(QPen(own ? QColor(0xbf, 0xdb, 0xfe) : ui::theme::Border, 1));
        p->drawPath(path);
        // paint and bubble must use the same fonts, padding and 2 px gaps; if they drift apart,
        // text clips or the bubble shows empty space.
        const QRect inner = box.adjusted(Pad, Pad, -Pad, -Pad);
        const Qt::Alignment align =
            QStyle::visualAlignment(option.direction, Qt::AlignLeading | Qt::AlignTop);
        QFont subjectFont = option.font;
        subjectFont.setBold(true);
        subjectFont.setPointSizeF(option.font.pointSizeF() * 0.9);
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.8);
        // y walks down the inner rect: the optional subject, then the wrapped body, then the
        // stamp.
        int y = inner.top();
        const QString subject = text(m, "subject");
        // An empty subject takes no line at all, matching the height bubble() leaves out for it.
        if (!subject.isEmpty()) {
            const QFontMetrics fm(subjectFont);
            p->setFont(subjectFont);
            p->setPen(ui::theme::Text);
            p->drawText(QRect(inner.left(), y, inner.width(), fm.height()), align,
                        fm.elidedText(subject, Qt::ElideRight, inner.width()));
            y += fm.height() + 2;
        }
        // The body is measured again at the inner width; 1 << 20 is just a height large enough
        // never to cut the wrapped text.
        const QFontMetrics fb(option.font);
        const QString body = text(m, "body");
        const QRect bodyRect =
            fb.boundingRect(QRect(0, 0, inner.width(), 1 << 20), Qt::TextWordWrap, body);
        p->setFont(option.font);
        p->setPen(ui::theme::Text);
        p->drawText(QRect(inner.left(), y, inner.width(), bodyRect.height()),
                    align | Qt::TextWordWrap, body);
        // The stamp is aligned to the trailing edge, so it ends flush with the body's widest line.
        y += bodyRect.height() + 2;
        p->setFont(small);
        p->setPen(ui::theme::Muted);
        p->drawText(QRect(inner.left(), y, inner.width(), QFontMetrics(small).height()),
                    QStyle::visualAlignment(option.direction, Qt::AlignTrailing | Qt::AlignTop),
                    localDateTime(text(m, "createdAt")));
        p->restore();
    }

private:
    // Padding on every side between the bubble edge and its text.
    static constexpr int Pad = 10;

    // The bubble's size for the current width; measured once per message and width.
    QSize bubble(const QStyleOptionViewItem& option, const QJsonObject& m) const {
        // Bubbles take at most 72 % of the viewport (less 16 px) but never under 160 px: a 516 px
        // viewport gives 360, a 200 px one gives 160.
        const int maxWidth = std::max(160, int((m_view->viewport()->width() - 16) * 0.72));
        // The width is part of the key, so a resize measures each message afresh rather than
        // reusing a size for another width.
        const std::pair<QString, int> key{text(m, "id"), maxWidth};
        const auto cached = m_sizes.constFind(key);
        if (cached != m_sizes.constEnd()) {
            return *cached;
        }
        QFont subjectFont = option.font;
        subjectFont.setBold(true);
        subjectFont.setPointSizeF(option.font.pointSizeF() * 0.9);
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.8);
        const QFontMetrics fm(subjectFont);
        const QFontMetrics fb(option.font);
        const QFontMetrics fs(small);
        // Text wraps inside the bubble's padding, 20 px narrower than the bubble.
        const int textWidth = maxWidth - 2 * Pad;
        const QString subject = text(m, "subject");
        const QRect body =
            fb.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text(m, "body"));
        const QString stamp = localDateTime(text(m, "createdAt"));
        // The bubble shrinks to its widest part: the wrapped body, the stamp, or the subject
        // capped at the text width (the subject is elided, not wrapped, when painted).
        int width =
            std::max({body.width(), fs.horizontalAdvance(stamp),
                      subject.isEmpty() ? 0 : std::min(textWidth, fm.horizontalAdvance(subject))});
        int height = body.height() + 2 + fs.height();
        if (!subject.isEmpty()) {
            height += fm.height() + 2;
        }
        // Example: maxWidth 360, body 120 px wide and a shorter stamp give a bubble of 140 px; a
        // capped width keeps the bubble within maxWidth.
        const QSize size(std::min(maxWidth, width + 2 * Pad), height + 2 * Pad);
        m_sizes.insert(key, size);
        return size;
    }

    // Not owned; the view is the delegate's parent.
    QListView* m_view;
    // Empty until a conversation is opened, in which case every message counts as own.
    QString m_partnerId;
    // Measured sizes by message and width: wrapping a body is the costly part of a layout.
    mutable QHash<std::pair<QString, int>, QSize> m_sizes;
};

} // namespace

// Builds a stack with an expired-session panel and the content. The content holds a list card and
// a thread card side by side, at stretch 1 to 2.
MarketplaceMessagesPage::MarketplaceMessagesPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_stack(new QStackedWidget(this))
    , m_expired(
          new SessionExpiredPanel(i18n().t(QStringLiteral("marketScreen.signInMessages")), m_stack))
    , m_content(new QWidget(m_stack)) {
    setObjectName(QStringLiteral("marketplaceMessagesPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    // Stack page 0 is the expired panel and page 1 the content; load and the constructor switch
    // between them.
    m_stack->addWidget(m_expired);
    m_stack->addWidget(m_content);

    auto* panes = new QHBoxLayout(m_content);
    panes->setContentsMargins(0, 16, 0, 0);
    panes->setSpacing(16);

    auto* listCard =
        new ui::Card(i18n().t(QStringLiteral("marketScreen.conversations")), m_content);
    m_listPane = listCard;
    listCard->setObjectName(QStringLiteral("conversationPane"));
    listCard->setMinimumWidth(260);
    listCard->setMaximumWidth(360);
    // The display function gives the model a plain-text value for each row, alongside the painted
    // delegate.
    m_conversations = new ui::RecordListModel(this);
    m_conversations->setDisplay([](const QJsonObject& c) {
        return partnerName(c.value(QStringLiteral("partner")).toObject());
    });
    m_conversationView = new QListView(listCard);
    m_conversationView->setObjectName(QStringLiteral("conversationList"));
    m_conversationView->setAccessibleName(i18n().t(QStringLiteral("marketScreen.conversations")));
    m_conversationView->setModel(m_conversations);
    m_conversationView->setItemDelegate(new ConversationDelegate(m_conversationView));
    // Valid because ConversationDelegate::sizeHint does not depend on the row.
    m_conversationView->setUniformItemSizes(true);
    // Needed for State_MouseOver to reach the delegate, so the hover fill appears.
    m_conversationView->setMouseTracking(true);
    m_conversationView->setFrameShape(QFrame::NoFrame);
    m_conversationView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listCard->body()->addWidget(m_conversationView, 1);
    // The empty state and the list share the card body; fetchConversations shows exactly one of
    // them once an answer arrives.
    m_noConversations = new ui::EmptyState(ui::symbols::Symbol::Inbox, listCard);
    m_noConversations->setObjectName(QStringLiteral("noConversations"));
    m_noConversations->setTitle(i18n().t(QStringLiteral("marketScreen.noConversation")));
    m_noConversations->setDescription(i18n().t(QStringLiteral("marketScreen.noConversationLine")));
    m_noConversations->hide();
    listCard->body()->addWidget(m_noConversations, 1);
    panes->addWidget(listCard, 1);

    auto* threadCard = new ui::Card(m_content);
    m_threadPane = threadCard;
    threadCard->setObjectName(QStringLiteral("threadPane"));
    // Stack page 0 is the "pick a conversation" hint and page 1 the thread box; openConversation
    // and the back button switch between them.
    m_threadStack = new QStackedWidget(threadCard);
    m_chooseHint = ui::textLabel(i18n().t(QStringLiteral("marketScreen.pickConversation")),
                                 m_threadStack, ui::TextRole::Muted);
    m_chooseHint->setObjectName(QStringLiteral("chooseConversation"));
    m_chooseHint->setAlignment(Qt::AlignCenter);
    m_threadStack->addWidget(m_chooseHint);
    m_threadBox = new QWidget(m_threadStack);
    auto* threadColumn = new QVBoxLayout(m_threadBox);
    threadColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    m_back = new QToolButton(m_threadBox);
    m_back->setObjectName(QStringLiteral("backToConversations"));
    m_back->setAutoRaise(true);
    m_back->setFocusPolicy(Qt::StrongFocus);
    header->addWidget(m_back);
    auto* who = new QVBoxLayout;
    m_partnerName = ui::textLabel({}, m_threadBox, ui::TextRole::SectionTitle);
    m_partnerName->setObjectName(QStringLiteral("partnerName"));
    who->addWidget(m_partnerName);
    m_partnerEmail = ui::textLabel({}, m_threadBox, ui::TextRole::Muted);
    m_partnerEmail->setObjectName(QStringLiteral("partnerEmail"));
    who->addWidget(m_partnerEmail);
    header->addLayout(who, 1);
    threadColumn->addLayout(header);
    m_thread = new ui::RecordListModel(this);
    // The return type is spelled out: deduced, it would be a string builder holding
    // references to the temporaries below, read after they are gone.
    m_thread->setDisplay([](const QJsonObject& m) -> QString {
        return text(m, "subject") + QStringLiteral(": ") + text(m, "body");
    });
    m_threadView = new QListView(m_threadBox);
    m_threadView->setObjectName(QStringLiteral("threadView"));
    m_threadView->setAccessibleName(i18n().t(QStringLiteral("marketScreen.messages")));
    // The delegate's sizes depend on the viewport width, hence the view pointer; openConversation
    // reaches it again through itemDelegate() to set the partner id.
    auto* delegate = new MessageDelegate(m_threadView, m_threadView);
    m_threadView->setItemDelegate(delegate);
    m_threadView->setModel(m_thread);
    // Adjust re-lays the rows on each resize, so bubble widths are measured again for the new
    // width.
    m_threadView->setResizeMode(QListView::Adjust);
    // Rows are measured in batches between events, so a long thread never holds the
    // interface; the view keeps to its end while the batches grow it (until the user scrolls).
    m_threadView->setLayoutMode(QListView::Batched);
    m_threadView->setBatchSize(40);
    m_threadView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // While sticking to the end, each growth of the scroll range moves the view to the new
    // maximum; this runs for every laid-out batch.
    connect(m_threadView->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int maximum) {
                if (m_stickToEnd) {
                    m_threadView->verticalScrollBar()->setValue(maximum);
                }
            });
    // A scroll-bar action (arrows, paging, dragging, wheel) stops the sticking until
    // scrollThreadToEnd turns it on again; the programmatic setValue calls here do not trigger it.
    connect(m_threadView->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_stickToEnd = false; });
    m_threadView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are messages to read, not items to pick.
    m_threadView->setSelectionMode(QAbstractItemView::NoSelection);
    m_threadView->setFrameShape(QFrame::NoFrame);
    m_threadView->setWordWrap(true);
    threadColumn->addWidget(m_threadView, 1);
    auto* replyRow = new QHBoxLayout;
    m_replyInput = new QLineEdit(m_threadBox);
    m_replyInput->setObjectName(QStringLiteral("replyInput"));
    m_replyInput->setPlaceholderText(i18n().t(QStringLiteral("marketScreen.replyHint")));
    m_replyInput->setAccessibleName(i18n().t(QStringLiteral("marketScreen.replyHint")));
    replyRow->addWidget(m_replyInput, 1);
    m_send = new QToolButton(m_threadBox);
    m_send->setObjectName(QStringLiteral("sendReplyButton"));
    m_send->setFocusPolicy(Qt::StrongFocus);
    ui::setButtonKind(m_send, ui::ButtonKind::Primary);
    replyRow->addWidget(m_send);
    threadColumn->addLayout(replyRow);
    m_threadStack->addWidget(m_threadBox);
    threadCard->body()->addWidget(m_threadStack, 1);
    panes->addWidget(threadCard, 2);

    // Mouse clicks open a conversation.
    connect(m_conversationView, &QListView::clicked, this, [this](const QModelIndex& index) {
        openConversation(index.data(ui::RecordListModel::RecordRole).toJsonObject());
    });
    // activated also covers keyboard activation, so the list can be used without a mouse.
    connect(m_conversationView, &QListView::activated, this, [this](const QModelIndex& index) {
        openConversation(index.data(ui::RecordListModel::RecordRole).toJsonObject());
    });
    // Clearing the partner id is what arrangePanes reads as "no thread open", so on narrow windows
    // the list comes back.
    connect(m_back, &QToolButton::clicked, this, [this] {
        m_partnerId.clear();
        m_conversationView->clearSelection();
        m_threadStack->setCurrentWidget(m_chooseHint);
        arrangePanes();
    });
    // Keeps the send button in step with whether the field has any non-blank text.
    connect(m_replyInput, &QLineEdit::textChanged, this,
            &MarketplaceMessagesPage::updateSendButton);
    // Enter sends (a one-line field has no Shift+Enter line break to keep).
    connect(m_replyInput, &QLineEdit::returnPressed, this, &MarketplaceMessagesPage::reply);
    connect(m_send, &QToolButton::clicked, this, &MarketplaceMessagesPage::reply);
    // Sets the button texts and icons, disables send (no thread known yet) and shows the expired
    // panel unless the session is live.
    retranslateUi();
    updateSendButton();
    m_stack->setCurrentWidget(m_context.sessionLive() ? m_content : m_expired);
}

// Icons are built for the current layout direction, which is why a direction change also calls
// this and not only a language change.
void MarketplaceMessagesPage::retranslateUi() {
    const QString back = i18n().t(QStringLiteral("marketplaceShop.backToList"),
                                  i18n().t(QStringLiteral("marketScreen.backToConversations")));
    m_back->setToolTip(back);
    m_back->setAccessibleName(back);
    m_back->setIcon(symbols::icon(symbols::Symbol::Back, ui::theme::Text, 18, layoutDirection()));
    const QString send =
        i18n().t(QStringLiteral("marketplaceShop.send"), QStringLiteral("Envoyer"));
    m_send->setToolTip(send);
    m_send->setAccessibleName(send);
    m_send->setIcon(
        symbols::icon(symbols::Symbol::Send, ui::theme::Primary, 18, layoutDirection()));
}

// The base handler still runs for every event so default handling is kept.
void MarketplaceMessagesPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

// Lets the base class handle the resize first, then decides the panes for the new width.
void MarketplaceMessagesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangePanes();
}

// Wide: both panes, the list capped at 360 px, no back button. Narrow with nothing open: only the
// list, at full width. Narrow with a thread open: only the thread, with the back button.
void MarketplaceMessagesPage::arrangePanes() {
    const bool narrow = width() < NarrowWidth;
    const bool threadOpen = !m_partnerId.isEmpty();
    m_listPane->setVisible(!narrow || !threadOpen);
    m_threadPane->setVisible(!narrow || threadOpen);
    m_listPane->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : 360);
    m_back->setVisible(narrow);
}

// A missing messages API is treated like an expired session, so later calls can rely on
// m_context.messages.
void MarketplaceMessagesPage::load() {
    if (!m_context.sessionLive() || m_context.messages == nullptr) {
        m_stack->setCurrentWidget(m_expired);
        return;
    }
    m_stack->setCurrentWidget(m_content);
    fetchConversations();
}

// Each call takes a new generation, so an answer to an earlier call that arrives late is dropped
// instead of overwriting newer rows.
void MarketplaceMessagesPage::fetchConversations() {
    const quint64 generation = ++m_listGeneration;
    // Three placeholder rows show only on a first load; a refresh keeps the current rows until the
    // answer replaces them.
    if (m_conversations->totalCount() == 0) {
        QList<QJsonObject> placeholders;
        for (int i = 0; i < 3; ++i) {
            placeholders.append({{QStringLiteral("placeholder"), true}});
        }
        m_conversations->setRecords(placeholders);
        m_noConversations->hide();
        m_conversationView->show();
    }
    // The page is the context object of both callbacks.
    whenAnswered(
        this, m_context.messages->getConversations(),
        [this, generation](const QJsonValue& answer) {
            // Checked first so a stale answer changes nothing, not even the empty state.
            if (generation != m_listGeneration) {
                return;
            }
            QList<QJsonObject> list;
            for (const QJsonValue& v : answer.toArray()) {
                if (v.isObject()) {
                    list.append(v.toObject());
                }
            }
            // Non-object entries in the array are skipped; an empty result shows the empty state
            // instead of the list.
            m_conversations->setRecords(list);
            m_noConversations->setVisible(list.isEmpty());
            m_conversationView->setVisible(!list.isEmpty());
            // The open conversation stays highlighted.
            for (int row = 0; row < m_conversations->rowCount(); ++row) {
                // Reselects the open conversation's row after the rows are replaced; with no
                // conversation open the empty id matches nothing.
                if (text(m_conversations->record(row).value(QStringLiteral("partner")).toObject(),
                         "id") == m_partnerId &&
                    !m_partnerId.isEmpty()) {
                    m_conversationView->setCurrentIndex(m_conversations->index(row));
                }
            }
            emit conversationsLoaded();
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_listGeneration) {
                return;
            }
            // A failure clears the placeholders and shows neither rows nor the empty state.
            m_conversations->setRecords({});
            m_noConversations->hide();
            // A 401 gets no error notice.
            if (error.status() != 401) {
                qWarning("Failed to load conversations: %s", qPrintable(error.message()));
                notify::error(i18n().t(QStringLiteral("marketScreen.conversationsError")));
            }
            emit conversationsLoaded();
        });
}

// Shows the thread pane and starts loading the thread. The row is marked read locally, without
// waiting for the server.
void MarketplaceMessagesPage::openConversation(const QJsonObject& conversation) {
    // Placeholder rows have no partner, so clicking them does nothing.
    if (conversation.value(QStringLiteral("placeholder")).toBool()) {
        return;
    }
    m_partner = conversation.value(QStringLiteral("partner")).toObject();
    m_partnerId = text(m_partner, "id");
    // A conversation whose partner has no id opens no thread.
    if (m_partnerId.isEmpty()) {
        return;
    }
    m_partnerName->setText(partnerName(m_partner));
    m_partnerEmail->setText(text(m_partner, "email"));
    m_partnerEmail->setVisible(!text(m_partner, "email").isEmpty());
    // Must be set before the thread arrives, since it decides which side each bubble is drawn on.
    static_cast<MessageDelegate*>(m_threadView->itemDelegate())->setPartnerId(m_partnerId);
    // The previous partner's messages are cleared at once instead of showing under the new header
    // until the answer comes.
    m_thread->setRecords({});
    // A reply takes its subject from the thread: none is sent before the thread is known.
    m_threadKnown = false;
    updateSendButton();
    m_threadStack->setCurrentWidget(m_threadBox);
    arrangePanes();
    // The list shows this conversation as read from now on; the server's figure comes back
    // with the next list load.
    QList<QJsonObject> list = m_conversations->records();
    // Zeroes every row for this partner in a copy of the records, then puts the whole list back.
    for (int row = 0; row < list.size(); ++row) {
        if (text(list[row].value(QStringLiteral("partner")).toObject(), "id") == m_partnerId) {
            list[row].insert(QStringLiteral("unreadCount"), 0);
        }
    }
    // The rows are replaced, so the current row is found again and set below.
    m_conversations->setRecords(list);
    for (int row = 0; row < m_conversations->rowCount(); ++row) {
        if (text(m_conversations->record(row).value(QStringLiteral("partner")).toObject(), "id") ==
            m_partnerId) {
            m_conversationView->setCurrentIndex(m_conversations->index(row));
        }
    }
    loadThread(true);
}

// Fetches the open partner's messages; markRead is true when a conversation is opened and false
// after a reply.
void MarketplaceMessagesPage::loadThread(bool markRead) {
    if (m_context.messages == nullptr || m_partnerId.isEmpty()) {
        return;
    }
    // Shares the generation idea with fetchConversations: only the latest thread request is
    // applied, so fast switching between conversations cannot show the wrong thread.
    const quint64 generation = ++m_threadGeneration;
    // The id is copied, so the mark-read filter uses the partner this request was made for.
    const QString partnerId = m_partnerId;
    m_loadingThread = true;
    // Captured directly so the nested mark-read calls use the same API object as the request.
    api::MessagesApi* messages = m_context.messages;
    whenAnswered(
        this, messages->getConversation(partnerId),
        [this, generation, partnerId, markRead, messages](const QJsonValue& answer) {
            if (generation != m_threadGeneration) {
                return;
            }
            m_loadingThread = false;
            QList<QJsonObject> list;
            for (const QJsonValue& v : answer.toArray()) {
                if (v.isObject()) {
                    list.append(v.toObject());
                }
            }
            // Each unread message gets its own markAsRead call, sent without waiting and
            // independent of the others.
            if (markRead) {
                for (const QJsonObject& m : std::as_const(list)) {
                    // Only the partner's unread messages: the shop's own stay as the partner
                    // left them.
                    if (!m.value(QStringLiteral("isRead")).toBool() &&
                        text(m, "senderId") == partnerId) {
                        // qApp is the context, so these calls are not tied to the page's lifetime;
                        // success needs no action and failures are only logged.
                        whenAnswered(
                            qApp, messages->markAsRead(text(m, "id")), [](const QJsonValue&) {},
                            [](const api::HttpError& error) {
                                qWarning("Failed to mark message as read: %s",
                                         qPrintable(error.message()));
                            });
                    }
                }
            }
            // Only now may a reply be sent: its subject is taken from the last of these records.
            m_thread->setRecords(list);
            m_threadKnown = true;
            updateSendButton();
            // A freshly opened thread jumps to its end; a thread reloaded after a reply glides
            // there.
            scrollThreadToEnd(!markRead);
            emit threadLoaded();
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_threadGeneration) {
                return;
            }
            m_loadingThread = false;
            qWarning("Failed to load conversation: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("marketScreen.messagesError")));
            emit threadLoaded();
        });
}

// Turns sticking on in both modes, so the rangeChanged handler keeps following the end as batches
// lay out rows.
void MarketplaceMessagesPage::scrollThreadToEnd(bool glide) {
    m_stickToEnd = true;
    QScrollBar* bar = m_threadView->verticalScrollBar();
    // Jumping sets the current maximum; later growth is followed by the rangeChanged handler.
    if (!glide) {
        bar->setValue(bar->maximum()); // and kept there while the rows are laid out
        return;
    }
    // A thread already on screen glides to its new end, wherever the end moves meanwhile.
    auto* animation = new QVariantAnimation(bar);
    animation->setDuration(250);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each step reads the maximum again: from 100 with a maximum of 500, progress 0.5 sets 300,
    // and a maximum that grows meanwhile still ends at the new end.
    const int start = bar->value();
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [this, bar, start](const QVariant& t) {
                if (m_stickToEnd) {
                    // A user scroll action clears m_stickToEnd, so the glide stops moving the view
                    // without being stopped.
                    bar->setValue(start + int((bar->maximum() - start) * t.toDouble()));
                }
            });
    // The animation deletes itself once it finishes.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Send is enabled only when no reply is in flight, the thread has loaded and the field holds
// non-blank text.
void MarketplaceMessagesPage::updateSendButton() {
    m_send->setEnabled(!m_sending && m_threadKnown && !m_replyInput->text().trimmed().isEmpty());
}

// Checks the same conditions as the button again, since Enter in the field reaches here without
// the button. It also needs an open partner and a messages API.
void MarketplaceMessagesPage::reply() {
    const QString body = m_replyInput->text();
    if (body.trimmed().isEmpty() || m_partnerId.isEmpty() || m_sending || !m_threadKnown ||
        m_context.messages == nullptr) {
        return;
    }
    // The subject comes from the last record of the thread; an empty thread gives replySubject an
    // empty string.
    const QString lastSubject =
        m_thread->totalCount() > 0 ? text(m_thread->records().last(), "subject") : QString();
    // Set before the request so a second Enter or click cannot send the same text twice.
    m_sending = true;
    updateSendButton();
    whenAnswered(
        this,
        m_context.messages->sendMessage({{QStringLiteral("recipientId"), m_partnerId},
                                         {QStringLiteral("subject"), replySubject(lastSubject)},
                                         {QStringLiteral("body"), body}}),
        [this](const QJsonValue&) {
            // The field is cleared only on success; on failure the text stays for another try.
            m_sending = false;
            m_replyInput->clear();
            updateSendButton();
            // Reloads the thread without marking read (the shop's own message needs none) and
            // refreshes the list for its last message and counts.
            loadThread(false);
            fetchConversations();
            notify::success(i18n().t(QStringLiteral("marketScreen.messageSent")));
            emit replySent();
        },
        [this](const api::HttpError& error) {
            // Re-enables sending if the text is still there; the error is logged and shown.
            m_sending = false;
            updateSendButton();
            qWarning("Failed to send reply: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("marketScreen.sendError")));
        });
}

} // namespace kelvaro::pages
