/*
 * Shows the marketplace cart as a dimming overlay over its owner's window, with a side panel that
 * lists the lines grouped by vendor, and turns the cart into orders. The cart store holds the
 * lines. Each change signal rebuilds the list from scratch, and the buttons on a line only call
 * the store. Confirming sends one order request per vendor group at once, counts the outstanding
 * answers in m_pending and records each result in m_sent. When the last answer arrives,
 * finishOrders reports and clears or trims the cart according to what succeeded. open() places and
 * shows the overlay.
 */
#include "components/marketplace/CartDrawer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceLabels.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/ui/Card.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/CartStore.h"
#include "store/Notices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::marketplace {

namespace {

// Builds the small borderless symbol buttons used in the header and on cart lines. The hint is
// both the tooltip and the accessible name, and strong focus keeps the buttons reachable with Tab.
QToolButton* iconButton(symbols::Symbol symbol, const QString& hint, QWidget* parent,
                        const QColor& colour = ui::theme::Muted) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol, colour, 16));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QString price(double value) {
    return api::formatPrice(QJsonValue(value));
}

} // namespace

// The parent is the owner's top-level ancestor at construction, which may be only the owner's own
// screen. coverOwnersWindow moves the drawer to the real window when it opens.
CartDrawer::CartDrawer(const MarketplaceContext& context, QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr)
    , m_context(context)
    , m_owner(owner)
    , m_panel(new ui::Card(this))
    , m_title(ui::textLabel(i18n().t(QStringLiteral("marketScreen.myCart")), m_panel,
                            ui::TextRole::SectionTitle))
    , m_close(iconButton(symbols::Symbol::Close, {}, m_panel))
    , m_scroll(new QScrollArea(m_panel))
    , m_footer(new QWidget(m_panel))
    , m_totalLabel(
          ui::textLabel(i18n().t(QStringLiteral("common.total")), m_footer, ui::TextRole::Strong))
    , m_total(ui::textLabel({}, m_footer, ui::TextRole::Amount))
    , m_confirm(new QPushButton(i18n().t(QStringLiteral("marketScreen.confirmOrder")), m_footer))
    , m_spinner(new ui::LoadingSpinner(ui::LoadingSpinner::Size::Sm, m_footer))
    , m_payment(ui::textLabel(i18n().t(QStringLiteral("marketScreen.payOnDelivery")), m_footer,
                              ui::TextRole::Muted)) {
    setObjectName(QStringLiteral("cartDrawer"));
    // Starts hidden; open() is what shows it.
    hide();
    m_panel->setObjectName(QStringLiteral("cartDrawerPanel"));
    m_panel->setAutoFillBackground(true); // the page behind never shows through the panel
    m_panel->setAccessibleName(m_title->text());
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    m_close->setObjectName(QStringLiteral("cartDrawerClose"));
    header->addWidget(m_close);
    m_panel->body()->addLayout(header);
    m_scroll->setObjectName(QStringLiteral("cartLines"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_panel->body()->addWidget(m_scroll, 1);

    auto* footer = new QVBoxLayout(m_footer);
    footer->setContentsMargins(0, 8, 0, 0);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(m_totalLabel);
    totalRow->addStretch(1);
    m_total->setObjectName(QStringLiteral("cartTotal"));
    totalRow->addWidget(m_total);
    footer->addLayout(totalRow);
    auto* confirmRow = new QHBoxLayout;
    m_confirm->setObjectName(QStringLiteral("confirmOrderButton"));
    m_confirm->setAccessibleName(m_confirm->text());
    ui::setButtonKind(m_confirm, ui::ButtonKind::Primary);
    confirmRow->addWidget(m_confirm, 1);
    m_spinner->setObjectName(QStringLiteral("confirmSpinner"));
    m_spinner->hide();
    confirmRow->addWidget(m_spinner);
    footer->addLayout(confirmRow);
    m_payment->setAlignment(Qt::AlignCenter);
    footer->addWidget(m_payment);
    m_panel->body()->addWidget(m_footer);

    connect(m_close, &QToolButton::clicked, this, &CartDrawer::close);
    connect(m_confirm, &QPushButton::clicked, this, &CartDrawer::confirm);
    if (m_context.cart != nullptr) {
        // Each cart change rebuilds the lines, including removals made while orders are being
        // answered.
        connect(m_context.cart, &CartStore::changed, this, &CartDrawer::rebuild);
    }
    if (parentWidget() != nullptr) {
        // Watching the parent's resizes lets eventFilter keep the overlay covering it.
        parentWidget()->installEventFilter(this);
    }
    if (m_owner) {
        // The owner is not the parent, so without this the window would keep a drawer whose screen
        // is gone.
        connect(m_owner, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
    retranslateUi();
    rebuild();
}

void CartDrawer::retranslateUi() {
    // Only the close button's hint is set here; the rebuild that follows redraws every line label
    // in the current language.
    const QString closeHint = i18n().t(QStringLiteral("common.close"), QStringLiteral("Fermer"));
    m_close->setToolTip(closeHint);
    m_close->setAccessibleName(closeHint);
    rebuild();
}

void CartDrawer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void CartDrawer::open() {
    // Reparenting first lets place() size the overlay against the final window. Copying the
    // owner's direction decides which side visualRect gives the panel. raise() lifts the drawer
    // above the window's other children before focus moves to the close button.
    coverOwnersWindow();
    if (m_owner) {
        setLayoutDirection(m_owner->layoutDirection());
    }
    rebuild();
    place();
    show();
    raise();
    m_close->setFocus();
}

void CartDrawer::coverOwnersWindow() {
    // Made while its screen had no window yet, the drawer's parent was the screen itself: the
    // sidebar beside it stayed clickable, and leaving mid-order took the drawer away.
    QWidget* host = m_owner ? m_owner->window() : nullptr;
    // Nothing changes without an owner window, or when the drawer is already its child. Otherwise
    // the resize filter moves with the drawer from the old parent to the new one.
    if (host == nullptr || host == parentWidget()) {
        return;
    }
    if (parentWidget() != nullptr) {
        parentWidget()->removeEventFilter(this);
    }
    // setParent hides the widget, which is why open() calls show() after this.
    setParent(host);
    host->installEventFilter(this);
}

void CartDrawer::close() {
    // Closing an already hidden drawer does nothing, so closed is emitted once per visible period.
    if (!isVisible()) {
        return;
    }
    hide();
    emit closed();
}

void CartDrawer::place() {
    if (parentWidget() == nullptr) {
        return;
    }
    // The overlay fills its parent. The panel takes PanelWidth at the end edge, or the whole width
    // when the parent is narrower, and visualRect mirrors it to the left edge right to left.
    setGeometry(parentWidget()->rect());
    const int width = std::min(PanelWidth, this->width());
    const QRect panel(this->width() - width, 0, width, height());
    m_panel->setGeometry(QStyle::visualRect(layoutDirection(), rect(), panel));
}

bool CartDrawer::eventFilter(QObject* watched, QEvent* event) {
    // Only a visible drawer follows resizes, since open() places it anyway. The event is passed
    // on, never consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void CartDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black at alpha 90 of 255 dims the window behind the overlay; the panel paints its own
    // background over its part.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void CartDrawer::mousePressEvent(QMouseEvent* event) {
    // A press outside the panel closes the drawer. Accepting the event keeps the press from
    // reaching the parent.
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
    }
    event->accept();
}

void CartDrawer::rebuild() {
    // A fresh content widget is built on each call instead of updating rows in place. Without a
    // cart the array is empty and the list reads as empty.
    const QJsonArray items = m_context.cart != nullptr ? m_context.cart->items() : QJsonArray();
    auto* lines = new QWidget;
    lines->setObjectName(QStringLiteral("cartLinesContent"));
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (items.isEmpty()) {
        auto* empty = ui::textLabel(i18n().t(QStringLiteral("marketScreen.cartEmpty")), lines,
                                    ui::TextRole::Muted);
        empty->setObjectName(QStringLiteral("cartEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // This stretch and the one added after the groups put the empty-cart text in the middle of
        // the list.
        column->addStretch(1);
        column->addWidget(empty);
    }
    const QString remove =
        i18n().t(QStringLiteral("marketplaceShop.remove"), QStringLiteral("Retirer"));
    const QString less = i18n().t(QStringLiteral("marketplaceShop.decrease"),
                                  i18n().t(QStringLiteral("marketScreen.less")));
    const QString more = i18n().t(QStringLiteral("marketplaceShop.increase"),
                                  i18n().t(QStringLiteral("marketScreen.more")));
    // Each vendor group becomes a card. It shows the company name, the rating and town with
    // fallbacks when either is missing, the article count, then one row per line.
    for (const VendorGroup& group : groupByVendor(items)) {
        auto* card = new ui::Card(lines);
        card->setObjectName(QStringLiteral("cartGroup"));
        auto* head = new QHBoxLayout;
        auto* vendorColumn = new QVBoxLayout;
        vendorColumn->addWidget(
            ui::textLabel(group.vendor.value(QStringLiteral("companyName")).toString(), card,
                          ui::TextRole::Strong));
        const QString city = group.vendor.value(QStringLiteral("city")).toString();
        auto* details = ui::textLabel(
            ratingText(group.vendor.value(QStringLiteral("rating")), QStringLiteral("N/A")) +
                QStringLiteral(" · ") +
                (city.isEmpty() ? i18n().t(QStringLiteral("marketScreen.unknownTown")) : city),
            card, ui::TextRole::Muted);
        details->setObjectName(QStringLiteral("cartGroupDetails"));
        vendorColumn->addWidget(details);
        head->addLayout(vendorColumn, 1);
        head->addWidget(
            ui::textLabel(articleCount(int(group.lines.size())), card, ui::TextRole::Muted), 0,
            Qt::AlignTop);
        card->body()->addLayout(head);
        for (const QJsonValue& v : group.lines) {
            const QJsonObject line = v.toObject();
            const QString id = line.value(QStringLiteral("id")).toString();
            // A line without a quantity counts as 1.
            const int quantity = line.value(QStringLiteral("quantity")).toInt(1);
            auto* row = new QWidget(card);
            row->setObjectName(QStringLiteral("cartLine"));
            row->setProperty("lineId", id);
            auto* grid = new QGridLayout(row);
            grid->setContentsMargins(0, 4, 0, 0);
            auto* symbol = new QLabel(row);
            symbol->setPixmap(
                symbols::icon(symbols::Symbol::Package, ui::theme::Muted, 20).pixmap(20, 20));
            grid->addWidget(symbol, 0, 0, 2, 1, Qt::AlignTop);
            grid->addWidget(ui::textLabel(line.value(QStringLiteral("name")).toString(), row,
                                          ui::TextRole::Strong),
                            0, 1);
            auto* removeButton = iconButton(symbols::Symbol::Trash, remove, row, ui::theme::Danger);
            removeButton->setObjectName(QStringLiteral("removeLineButton"));
            grid->addWidget(removeButton, 0, 2, Qt::AlignRight);
            grid->addWidget(
                ui::textLabel(
                    line.value(QStringLiteral("device")).toString() + QStringLiteral(" • ") +
                        api::qualityLabel(line.value(QStringLiteral("quality")).toString()),
                    row, ui::TextRole::Muted),
                1, 1, 1, 2);
            auto* quantityRow = new QHBoxLayout;
            auto* minus = iconButton(symbols::Symbol::Minus, less, row);
            minus->setObjectName(QStringLiteral("decreaseButton"));
            auto* count = ui::textLabel(QString::number(quantity), row, ui::TextRole::Strong);
            count->setObjectName(QStringLiteral("quantityLabel"));
            count->setMinimumWidth(24);
            count->setAlignment(Qt::AlignCenter);
            auto* plus = iconButton(symbols::Symbol::Plus, more, row);
            plus->setObjectName(QStringLiteral("increaseButton"));
            quantityRow->addWidget(minus);
            quantityRow->addWidget(count);
            quantityRow->addWidget(plus);
            quantityRow->addStretch(1);
            // The line total is unit price times quantity: 12.5 × 3 gives 37.5 before formatting.
            auto* lineTotal =
                ui::textLabel(price(line.value(QStringLiteral("price")).toDouble() * quantity), row,
                              ui::TextRole::Amount);
            lineTotal->setObjectName(QStringLiteral("lineTotal"));
            quantityRow->addWidget(lineTotal);
            grid->addLayout(quantityRow, 2, 1, 1, 2);
            grid->setColumnStretch(1, 1);
            card->body()->addWidget(row);
            // The handlers capture the id and the quantity shown when this row was built. Every
            // change rebuilds the rows, so the next click starts from the new quantity. Rows exist
            // only when the cart returned items, so cart is not null here.
            CartStore* cart = m_context.cart;
            connect(removeButton, &QToolButton::clicked, this,
                    [cart, id] { cart->removeItem(id); });
            connect(minus, &QToolButton::clicked, this,
                    [cart, id, quantity] { cart->updateQuantity(id, quantity - 1); });
            connect(plus, &QToolButton::clicked, this,
                    [cart, id, quantity] { cart->updateQuantity(id, quantity + 1); });
        }
        column->addWidget(card);
    }
    column->addStretch(1);
    // The old lines go later: the button that changed the list is still in its click.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(lines);
    m_lines = lines;
    // The footer with the total and the confirm button appears only when there are lines.
    m_footer->setVisible(!items.isEmpty());
    m_total->setText(price(m_context.cart != nullptr ? m_context.cart->getTotal() : 0));
}

void CartDrawer::confirm() {
    // A nonzero m_pending means answers are still due, so a second click cannot send the same cart
    // twice.
    if (m_context.cart == nullptr || m_context.api == nullptr || m_pending > 0) {
        return;
    }
    const QList<VendorGroup> groups = groupByVendor(m_context.cart->items());
    if (groups.isEmpty()) {
        return;
    }
    // m_sent gets one entry per group in sending order, and each callback writes only its own
    // slot. The list is cleared only here, which the m_pending guard blocks until every answer is
    // in, so the slots stay valid.
    m_sent.clear();
    // The counter starts at the number of requests; finishOrders brings it down once per answer.
    m_pending = int(groups.size());
    ui::setBusy(m_confirm, true);
    m_spinner->show();
    for (const VendorGroup& group : groups) {
        QJsonArray items;
        for (const QJsonValue& v : group.lines) {
            const QJsonObject line = v.toObject();
            items.append(QJsonObject{
                {QStringLiteral("vendorPartId"), line.value(QStringLiteral("vendorPartId"))},
                {QStringLiteral("quantity"), line.value(QStringLiteral("quantity")).toInt(1)}});
        }
        const qsizetype slot = m_sent.size();
        m_sent.append(
            {group.vendorId, group.vendor.value(QStringLiteral("companyName")).toString(), {}, {}});
        const QFuture<QJsonValue> order = m_context.api->createOrder(
            {{QStringLiteral("vendorId"), group.vendorId}, {QStringLiteral("items"), items}});
        // An order the server created leaves the cart whatever becomes of this drawer, so no
        // later confirmation can send it again.
        whenAnswered(
            m_context.cart, order,
            [cart = m_context.cart, vendor = group.vendorId](const QJsonValue&) {
                cart->removeVendors({vendor});
            },
            [](const api::HttpError&) {});
        // This second watcher belongs to the drawer, so result handling stops if the drawer is
        // destroyed. Both watchers follow the same future.
        whenAnswered(
            this, order,
            [this, slot](const QJsonValue& answer) {
                QString id = answer.toObject().value(QStringLiteral("id")).toString();
                // An order answered without an id still counts as created and shows as "?",
                // because only a non-empty failure marks a slot as failed.
                if (id.isEmpty()) {
                    id = QStringLiteral("?");
                }
                m_sent[slot].orderId = id;
                finishOrders();
            },
            [this, slot](const api::HttpError& error) {
                qWarning("Order creation failed: %s", qPrintable(error.message()));
                // Only a Status-kind error supplies the server's own message. Other kinds, or an
                // empty server message, fall back to the generic translated order error.
                const QString message = error.kind() == api::HttpError::Kind::Status
                                            ? error.serverMessage()
                                            : QString();
                m_sent[slot].failure = message.isEmpty()
                                           ? i18n().t(QStringLiteral("marketScreen.orderError"))
                                           : message;
                finishOrders();
            });
    }
}

void CartDrawer::finishOrders() {
    // Each answer decrements the counter, and only the one that reaches zero goes on to report.
    // With three groups, the count goes 3, 2, 1, 0.
    if (--m_pending > 0) {
        return;
    }
    ui::setBusy(m_confirm, false);
    m_spinner->hide();
    QStringList created;
    QStringList createdVendors;
    QStringList failed;
    QString firstFailure;
    QString onlyOrder;
    // Walks the results in sending order. onlyOrder keeps the last created id and is used only
    // when exactly one order was created.
    for (const Sent& sent : std::as_const(m_sent)) {
        if (sent.failure.isEmpty()) {
            createdVendors.append(sent.vendorId);
            created.append(i18n().t(QStringLiteral("marketScreen.vendorOrder"),
                                    {{QStringLiteral("vendor"), sent.vendorName},
                                     {QStringLiteral("order"), orderLabel(sent.orderId)}}));
            onlyOrder = sent.orderId;
        } else {
            failed.append(QStringLiteral("%1 (%2)").arg(sent.vendorName, sent.failure));
            if (firstFailure.isEmpty()) {
                firstFailure = sent.failure;
            }
        }
    }
    // When everything succeeds, one order is named by its label and several are counted, so three
    // vendors give the plural message with n = 3. Then the cart empties and the drawer closes.
    if (failed.isEmpty()) {
        notify::success(created.size() == 1
                            ? i18n().t(QStringLiteral("marketScreen.orderSent"),
                                       {{QStringLiteral("order"), orderLabel(onlyOrder)}})
                            : i18n().t(QStringLiteral("marketScreen.ordersSent"),
                                       {{QStringLiteral("n"), QString::number(created.size())}}));
        m_context.cart->clearCart();
        close();
        return;
    }
    // When everything fails, the cart stays as it was and only the first failure message is shown.
    if (created.isEmpty()) {
        notify::error(firstFailure);
        return;
    }
    // Orders already created must not be sent again by the next confirmation.
    m_context.cart->removeVendors(createdVendors);
    // With mixed results, such as 2 of 3 groups created, only the failed vendor's lines stay in
    // the cart. The message lists the created orders, then the failures as "name (reason)".
    notify::error(i18n().t(QStringLiteral("marketplaceShop.partialOrders"),
                           {{QStringLiteral("sent"), created.join(QStringLiteral(", "))},
                            {QStringLiteral("failed"), failed.join(QStringLiteral(", "))}}));
}

} // namespace kelvaro::marketplace
