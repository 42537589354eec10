/*
 * Shows the shop's buy orders from the marketplace API as a scrolling column of cards, with an
 * expired-session panel in the same stack. load() raises a generation counter, shows three
 * placeholder cards and requests the orders. Only the answer tagged with the latest generation is
 * kept; it is stored in m_orders and rendered by showOrders(), which builds one card per order
 * through orderCard(). Each render creates a new content widget and deletes the previous one from
 * the scroll area. The card buttons either call writeToVendor(), which fills a MessageDraft and
 * opens the message modal, or pass a phone number to the system.
 */
#include "pages/marketplace/MarketplaceOrdersPage.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceLabels.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/marketplace/MessageModal.h"
#include "components/marketplace/RemotePicture.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/Notices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Maps the server's status string to a badge tone. The comparisons are exact and case-sensitive,
// so a lower-case, empty or missing status falls through to Neutral.
ui::Tone statusTone(const QString& status) {
    if (status == QLatin1String("PENDING")) {
        return ui::Tone::Warning;
    }
    if (status == QLatin1String("CONFIRMED")) {
        return ui::Tone::Info;
    }
    if (status == QLatin1String("SHIPPED")) {
        return ui::Tone::Accent;
    }
    if (status == QLatin1String("DELIVERED")) {
        return ui::Tone::Success;
    }
    if (status == QLatin1String("CANCELLED")) {
        return ui::Tone::Danger;
    }
    return ui::Tone::Neutral;
}

// Builds a ghost-styled, icon-only tool button. With no visible text, the hint serves as both
// tooltip and accessible name, and StrongFocus lets keyboard users tab to the button.
QToolButton* iconButton(symbols::Symbol symbol, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol, ui::theme::Primary, 18));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setFocusPolicy(Qt::StrongFocus);
    ui::setButtonKind(button, ui::ButtonKind::Ghost);
    return button;
}

} // namespace

// The initialiser list depends on the member order in the header: m_stack is declared before
// m_expired and m_scroll, so it already exists when they are parented to it.
MarketplaceOrdersPage::MarketplaceOrdersPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_stack(new QStackedWidget(this))
    , m_expired(
          new SessionExpiredPanel(i18n().t(QStringLiteral("marketScreen.signInOrders")), m_stack))
    , m_scroll(new QScrollArea(m_stack)) {
    setObjectName(QStringLiteral("marketplaceOrdersPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->addWidget(m_expired);
    m_scroll->setObjectName(QStringLiteral("ordersScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    // Without a messages service no modal is created; writeToVendor() then returns at once and
    // messageModal() returns null.
    if (m_context.messages != nullptr) {
        m_messageModal = new MessageModal(*m_context.messages, this);
    }
    // The cast gives both branches a common QWidget* type. Nothing is fetched here, so the scroll
    // area stays empty until load() runs.
    m_stack->setCurrentWidget(m_context.sessionLive() ? static_cast<QWidget*>(m_scroll)
                                                      : m_expired);
}

void MarketplaceOrdersPage::load() {
    // A missing API client is treated the same as an ended session, and no request is sent.
    if (!m_context.sessionLive() || m_context.api == nullptr) {
        m_stack->setCurrentWidget(m_expired);
        return;
    }
    m_stack->setCurrentWidget(m_scroll);
    // Each call takes a new number, and both callbacks compare it with m_generation. An answer to
    // an older load that arrives after a newer one has started is dropped without touching state
    // or emitting loaded(). For example, two calls give generations 1 and 2, and the answer tagged
    // 1 returns early.
    const quint64 generation = ++m_generation;
    m_loading = true;
    // The placeholders replace whatever list was on screen until an answer arrives.
    showPlaceholders();
    whenAnswered(
        this, m_context.api->getOrders(QStringLiteral("buy")),
        [this, generation](const QJsonValue& answer) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            // toArray() yields an empty array when the answer is not a JSON array, and that shows
            // the empty state.
            m_orders = answer.toArray();
            showOrders();
            emit loaded();
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            // On any other error the previous m_orders are kept and rendered again, replacing the
            // placeholders. On a first load this means the empty state appears beside the error
            // notice.
            if (error.status() != 401) {
                qWarning("Failed to fetch orders: %s", qPrintable(error.message()));
                notify::error(i18n().t(QStringLiteral("marketScreen.ordersError")));
                showOrders();
            } else {
                // The session ended (the client cleared the token): say so.
                m_stack->setCurrentWidget(m_expired);
            }
            // loaded() is emitted for every current outcome, whether success, error or 401.
            emit loaded();
        });
}

// Shows three fixed-height blank cards in place of orders while the request is pending.
void MarketplaceOrdersPage::showPlaceholders() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto* card = new ui::Card(content);
        card->setObjectName(QStringLiteral("orderPlaceholder"));
        card->setFixedHeight(140);
        column->addWidget(card);
    }
    column->addStretch(1);
    // takeWidget() returns ownership of the previous content, so it is deleted here before the new
    // content is installed. On the first call there is none, and deleting null does nothing.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
}

void MarketplaceOrdersPage::showOrders() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    // With no orders, the empty state is shown and the loop below adds nothing.
    if (m_orders.isEmpty()) {
        auto* empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, content);
        empty->setObjectName(QStringLiteral("ordersEmpty"));
        empty->setTitle(i18n().t(QStringLiteral("marketScreen.noOrders")));
        empty->setDescription(i18n().t(QStringLiteral("marketScreen.noOrdersLine")));
        column->addWidget(empty);
    }
    for (const QJsonValue& v : std::as_const(m_orders)) {
        // Entries that are not JSON objects are skipped, so there can be fewer cards than array
        // entries.
        if (v.isObject()) {
            column->addWidget(orderCard(v.toObject(), content));
        }
    }
    column->addStretch(1);
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
}

// Builds one order card from top to bottom: a head (title, status badge, optional late badge,
// date, total, item count), an optional vendor row with contact buttons, a grid of item lines, and
// a footer with the reminder and details buttons.
QWidget* MarketplaceOrdersPage::orderCard(const QJsonObject& order, QWidget* parent) {
    const QString id = order.value(QStringLiteral("id")).toString();
    const QString createdAt = order.value(QStringLiteral("createdAt")).toString();
    // Lateness is worked out from the creation date, the status and the context's clock. It drives
    // the danger frame, the late badge and the reminder button.
    const bool late =
        isLateOrder(createdAt, order.value(QStringLiteral("status")).toString(), m_context.now());
    auto* card = new ui::Card(parent);
    card->setObjectName(QStringLiteral("orderCard"));
    // Dynamic properties store the order id and the late flag on the card widget itself.
    card->setProperty("orderId", id);
    card->setProperty("late", late);
    ui::setFrameTone(card, late ? ui::Tone::Danger : ui::Tone::Neutral);

    auto* head = new QHBoxLayout;
    auto* headText = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    auto* title = ui::textLabel(
        i18n().t(QStringLiteral("marketScreen.order"), {{QStringLiteral("order"), orderLabel(id)}}),
        card, ui::TextRole::Strong);
    title->setObjectName(QStringLiteral("orderTitle"));
    titleRow->addWidget(title);
    const QString status = order.value(QStringLiteral("status")).toString();
    auto* statusBadge = new ui::Badge(orderStatusLabel(status), statusTone(status), card);
    statusBadge->setObjectName(QStringLiteral("statusBadge"));
    titleRow->addWidget(statusBadge);
    if (late) {
        auto* lateBadge =
            new ui::Badge(i18n().t(QStringLiteral("marketScreen.late"),
                                   {{QStringLiteral("days"),
                                     QString::number(orderAgeDays(createdAt, m_context.now()))}}),
                          ui::Tone::Danger, card);
        lateBadge->setObjectName(QStringLiteral("lateBadge"));
        titleRow->addWidget(lateBadge);
    }
    titleRow->addStretch(1);
    headText->addLayout(titleRow);
    // When longDate() gives empty text for the creation date, a translated no-date label is shown
    // instead.
    const QString date = longDate(createdAt);
    headText->addWidget(
        ui::textLabel(date.isEmpty() ? i18n().t(QStringLiteral("marketScreen.noDate")) : date, card,
                      ui::TextRole::Muted));
    head->addLayout(headText, 1);
    const QJsonArray items = order.value(QStringLiteral("items")).toArray();
    auto* totals = new QVBoxLayout;
    // The total is the server's totalAmount, formatted as received. It is not recomputed from the
    // item lines below.
    auto* total = ui::textLabel(api::formatPrice(order.value(QStringLiteral("totalAmount"))), card,
                                ui::TextRole::Amount);
    total->setAlignment(Qt::AlignTrailing);
    totals->addWidget(total);
    // The count is the number of item lines, not the sum of their quantities.
    auto* count = ui::textLabel(articleCount(int(items.size())), card, ui::TextRole::Muted);
    count->setAlignment(Qt::AlignTrailing);
    totals->addWidget(count);
    head->addLayout(totals);
    card->body()->addLayout(head);

    const QJsonObject vendor = order.value(QStringLiteral("vendor")).toObject();
    // An order without a vendor object gets no vendor row and, further down, no reminder button.
    if (!vendor.isEmpty()) {
        auto* vendorRow = new QHBoxLayout;
        auto* logo = new RemotePicture(m_context.imageCache(), symbols::Symbol::Package, 40, card);
        logo->setUrl(vendor.value(QStringLiteral("logo")).toString());
        vendorRow->addWidget(logo);
        auto* vendorText = new QVBoxLayout;
        vendorText->addWidget(ui::textLabel(vendor.value(QStringLiteral("companyName")).toString(),
                                            card, ui::TextRole::Strong));
        const QString city = vendor.value(QStringLiteral("city")).toString();
        if (!city.isEmpty()) {
            vendorText->addWidget(ui::textLabel(city, card, ui::TextRole::Muted));
        }
        vendorRow->addLayout(vendorText, 1);
        const QJsonObject user = vendor.value(QStringLiteral("user")).toObject();
        // The message button appears only when the vendor's user has a non-empty email.
        if (!user.value(QStringLiteral("email")).toString().isEmpty()) {
            auto* write = iconButton(symbols::Symbol::Message,
                                     i18n().t(QStringLiteral("marketScreen.sendMessage")), card);
            write->setObjectName(QStringLiteral("messageVendorButton"));
            connect(write, &QToolButton::clicked, this,
                    [this, order] { writeToVendor(order, false); });
            vendorRow->addWidget(write);
        }
        const QString phone = user.value(QStringLiteral("phone")).toString();
        if (!phone.isEmpty()) {
            auto* call = iconButton(symbols::Symbol::Phone,
                                    i18n().t(QStringLiteral("marketScreen.call")), card);
            call->setObjectName(QStringLiteral("callVendorButton"));
            // The phone string is captured by value and handed to the system's phone link when
            // clicked.
            connect(call, &QToolButton::clicked, this, [phone] { links::openPhone(phone); });
            vendorRow->addWidget(call);
        }
        card->body()->addLayout(vendorRow);
    }

    auto* itemsGrid = new QGridLayout;
    itemsGrid->setHorizontalSpacing(12);
    int row = 0;
    // Each item fills one grid row: icon in column 0, name in 1, quantity in 2, line amount in 3.
    for (const QJsonValue& v : items) {
        const QJsonObject item = v.toObject();
        auto* symbol = new QLabel(card);
        symbol->setPixmap(
            symbols::icon(symbols::Symbol::Package, ui::theme::Muted, 18).pixmap(18, 18));
        itemsGrid->addWidget(symbol, row, 0);
        // The name sits two objects deep. Any missing level yields an empty object and then an
        // empty string, which falls back to the unknown-product label.
        QString name = item.value(QStringLiteral("vendorPart"))
                           .toObject()
                           .value(QStringLiteral("canonicalPart"))
                           .toObject()
                           .value(QStringLiteral("name"))
                           .toString();
        if (name.isEmpty()) {
            name = i18n().t(QStringLiteral("marketScreen.unknownProduct"));
        }
        auto* itemName = ui::textLabel(name, card);
        itemName->setObjectName(QStringLiteral("orderItemName"));
        itemsGrid->addWidget(itemName, row, 1);
        // A missing or non-numeric quantity reads as 0, which also makes the line amount 0.
        const int quantity = item.value(QStringLiteral("quantity")).toInt();
        itemsGrid->addWidget(
            ui::textLabel(i18n().t(QStringLiteral("marketScreen.qty"),
                                   {{QStringLiteral("n"), QString::number(quantity)}}),
                          card, ui::TextRole::Muted),
            row, 2);
        // The line amount is unit price times quantity; for example, price 12.5 and quantity 3
        // give 37.5 before formatting. A missing price reads as 0.
        auto* amount = ui::textLabel(
            api::formatPrice(QJsonValue(item.value(QStringLiteral("price")).toDouble() * quantity)),
            card, ui::TextRole::Amount);
        amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        itemsGrid->addWidget(amount, row, 3);
        ++row;
    }
    // Only the name column stretches, so the icon, quantity and amount keep their natural widths.
    itemsGrid->setColumnStretch(1, 1);
    card->body()->addLayout(itemsGrid);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    // The reminder needs someone to write to, so it requires both lateness and a vendor object.
    if (late && !vendor.isEmpty()) {
        auto* remind = new QPushButton(i18n().t(QStringLiteral("marketScreen.remind")), card);
        remind->setObjectName(QStringLiteral("reminderButton"));
        remind->setAccessibleName(remind->text());
        ui::setButtonKind(remind, ui::ButtonKind::Danger);
        connect(remind, &QPushButton::clicked, this, [this, order] { writeToVendor(order, true); });
        footer->addWidget(remind);
    }
    auto* details = new QPushButton(i18n().t(QStringLiteral("marketScreen.viewDetails")), card);
    details->setObjectName(QStringLiteral("orderDetailsLink"));
    details->setAccessibleName(details->text());
    ui::setButtonKind(details, ui::ButtonKind::Ghost);
    footer->addWidget(details);
    card->body()->addLayout(footer);
    return card;
}

// Builds a MessageDraft addressed to the order's vendor and opens the modal with it. When reminder
// is true it sets the delivery-reminder subject, type and body; otherwise it sets an inquiry
// subject and type and leaves the body empty.
void MarketplaceOrdersPage::writeToVendor(const QJsonObject& order, bool reminder) {
    // No modal exists without a messages service (see the constructor), so in that case both
    // buttons do nothing.
    if (m_messageModal == nullptr) {
        return;
    }
    const QString id = order.value(QStringLiteral("id")).toString();
    const QJsonObject vendor = order.value(QStringLiteral("vendor")).toObject();
    MessageDraft draft;
    // The recipient comes from the vendor's userId and companyName; a missing vendor gives empty
    // strings.
    draft.recipientId = vendor.value(QStringLiteral("userId")).toString();
    draft.recipientName = vendor.value(QStringLiteral("companyName")).toString();
    draft.orderId = id;
    draft.orderNumber = orderNumber(id);
    // Every text that names the order carries exactly one "#".
    if (reminder) {
        // When the creation date cannot be formatted, an unknown-date label is put into the
        // reminder body instead.
        const QString date = longDate(order.value(QStringLiteral("createdAt")).toString());
        draft.subject = i18n().t(QStringLiteral("marketScreen.reminderSubject"),
                                 {{QStringLiteral("order"), orderLabel(id)}});
        draft.type = QStringLiteral("DELIVERY_REMINDER");
        draft.body = i18n().t(
            QStringLiteral("marketScreen.reminderBody"),
            {{QStringLiteral("order"), orderLabel(id)},
             {QStringLiteral("date"),
              date.isEmpty() ? i18n().t(QStringLiteral("marketScreen.unknownDate")) : date}});
    } else {
        draft.subject = i18n().t(QStringLiteral("marketScreen.inquirySubject"),
                                 {{QStringLiteral("order"), orderLabel(id)}});
        draft.type = QStringLiteral("ORDER_INQUIRY");
    }
    m_messageModal->openWith(draft);
}

} // namespace kelvaro::pages
