/*
 * Shows the wishlist store's items as cards grouped by vendor inside a scroll area, and rebuilds
 * the whole content whenever the store signals a change or the language changes. Each line has an
 * add-to-cart button, which copies the line into the cart store, and a remove button, which asks
 * the wishlist store to drop the line by id. When the store reports that change through its
 * changed signal, the next rebuild runs.
 */
#include "pages/marketplace/MarketplaceWishlistPage.h"

#include "api/MarketplaceLabels.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/CartStore.h"
#include "store/Notices.h"
#include "store/WishlistStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Builds an auto-raised, icon-only tool button in the given colour. The hint serves as both
// tooltip and accessible name, and StrongFocus makes it reachable by keyboard.
QToolButton* iconButton(symbols::Symbol symbol, const QString& hint, const QColor& colour,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(symbols::icon(symbol, colour, 18));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

MarketplaceWishlistPage::MarketplaceWishlistPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("marketplaceWishlistPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll);
    // Without a wishlist store the page never rebuilds after construction and always shows the
    // empty state.
    if (m_context.wishlist != nullptr) {
        connect(m_context.wishlist, &WishlistStore::changed, this,
                &MarketplaceWishlistPage::rebuild);
    }
    // The first build runs here, so the page has content before it is first shown.
    rebuild();
}

void MarketplaceWishlistPage::changeEvent(QEvent* event) {
    // Every label is built from translated text at build time, so a language change needs a full
    // rebuild.
    if (event->type() == QEvent::LanguageChange) {
        rebuild();
    }
    // The base class handler still runs for every event, including language changes.
    QWidget::changeEvent(event);
}

void MarketplaceWishlistPage::rebuild() {
    // A missing store is treated as an empty list.
    const QJsonArray items =
        m_context.wishlist != nullptr ? m_context.wishlist->items() : QJsonArray();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(16);
    if (items.isEmpty()) {
        auto* empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, content);
        empty->setObjectName(QStringLiteral("wishlistEmpty"));
        empty->setTitle(i18n().t(QStringLiteral("marketScreen.wishlistEmpty")));
        empty->setDescription(i18n().t(QStringLiteral("marketScreen.wishlistLine")));
        column->addWidget(empty);
    }
    // Looked up once per rebuild and shared by every line's remove button.
    const QString remove =
        i18n().t(QStringLiteral("marketplaceShop.remove"), QStringLiteral("Retirer"));
    // groupByVendor() decides how lines are grouped and in what order. Each group becomes one card
    // headed by the vendor's company name and the group's line count.
    for (const VendorGroup& group : groupByVendor(items)) {
        auto* card = new ui::Card(content);
        card->setObjectName(QStringLiteral("wishlistGroup"));
        auto* head = new QHBoxLayout;
        head->addWidget(ui::textLabel(group.vendor.value(QStringLiteral("companyName")).toString(),
                                      card, ui::TextRole::SectionTitle),
                        1);
        head->addWidget(
            ui::textLabel(articleCount(int(group.lines.size())), card, ui::TextRole::Muted));
        card->body()->addLayout(head);
        for (const QJsonValue& v : group.lines) {
            const QJsonObject line = v.toObject();
            const QString id = line.value(QStringLiteral("id")).toString();
            auto* row = new QWidget(card);
            row->setObjectName(QStringLiteral("wishlistLine"));
            row->setProperty("lineId", id);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 4, 0, 4);
            auto* symbol = new QLabel(row);
            symbol->setPixmap(
                symbols::icon(symbols::Symbol::Package, ui::theme::Muted, 24).pixmap(24, 24));
            rowLayout->addWidget(symbol);
            auto* text = new QVBoxLayout;
            text->addWidget(ui::textLabel(line.value(QStringLiteral("name")).toString(), row,
                                          ui::TextRole::Strong));
            // Device and quality are joined with a bullet even when one of them is empty.
            text->addWidget(ui::textLabel(line.value(QStringLiteral("device")).toString() +
                                              QStringLiteral(" • ") +
                                              line.value(QStringLiteral("quality")).toString(),
                                          row, ui::TextRole::Muted));
            rowLayout->addLayout(text, 1);
            rowLayout->addWidget(ui::textLabel(
                api::formatPrice(line.value(QStringLiteral("price"))), row, ui::TextRole::Amount));
            auto* toCart = iconButton(symbols::Symbol::Cart,
                                      i18n().t(QStringLiteral("marketScreen.addToCart")),
                                      ui::theme::Primary, row);
            toCart->setObjectName(QStringLiteral("wishlistToCart"));
            rowLayout->addWidget(toCart);
            auto* drop = iconButton(symbols::Symbol::Trash, remove, ui::theme::Danger, row);
            drop->setObjectName(QStringLiteral("wishlistRemove"));
            rowLayout->addWidget(drop);
            card->body()->addWidget(row);
            // The lambdas capture the store pointers, the line and the id by value rather than
            // reading members at click time.
            CartStore* cart = m_context.cart;
            WishlistStore* wishlist = m_context.wishlist;
            // Adds the whole wishlist line object to the cart and shows a notice. The line stays
            // in the wishlist. With no cart store, the click does nothing.
            connect(toCart, &QToolButton::clicked, this, [cart, line] {
                if (cart != nullptr) {
                    cart->addItem(line);
                    notify::success(i18n().t(QStringLiteral("marketScreen.added")));
                }
            });
            // If the store then signals changed, rebuild() runs while this button is still
            // handling its click.
            connect(drop, &QToolButton::clicked, this, [wishlist, id] {
                if (wishlist != nullptr) {
                    wishlist->removeItem(id);
                }
            });
        }
        column->addWidget(card);
    }
    column->addStretch(1);
    // The old lines go later: the button that changed the list is still in its click.
    if (QWidget* old = m_scroll->takeWidget()) {
        // Hidden at once so it leaves the view immediately, then deleted by the event loop after
        // the current click handler has returned.
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(content);
}

} // namespace kelvaro::pages
