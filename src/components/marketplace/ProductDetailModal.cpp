/*
 * Builds a detail dialog for one offer, entirely in the constructor, from the offer JSON kept in
 * m_offer. The top row holds the picture beside name, device line, badges, an enlarged price and
 * an optional stock line. Below come a clickable vendor card that closes the dialog and navigates
 * to the vendor page, optional phone and email buttons, and close and add-to-cart buttons. The
 * context supplies the image cache, navigation and an optional cart. The dialog deletes itself
 * after it is closed, so each instance shows one offer and is not reopened.
 */
#include "components/marketplace/ProductDetailModal.h"

#include "api/MarketplaceLabels.h"
#include "components/marketplace/ClickableCard.h"
#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/RemotePicture.h"
#include "components/ui/Badge.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/CartStore.h"
#include "store/Notices.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvaro::marketplace {

namespace {

// Plain text format stops offer strings from being read as rich text.
QLabel* plain(const QString& text, QWidget* parent, ui::TextRole role) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ui::setTextRole(label, role);
    return label;
}

// The button text also serves as its accessible name.
QPushButton* linkButton(symbols::Symbol symbol, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(symbols::icon(symbol, ui::theme::Primary, 16), text, parent);
    button->setAccessibleName(text);
    ui::setButtonKind(button, ui::ButtonKind::Ghost);
    return button;
}

} // namespace

ProductDetailModal::ProductDetailModal(const MarketplaceContext& context, const QJsonObject& offer,
                                       QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Xl)
    , m_context(context)
    , m_offer(offer) {
    setObjectName(QStringLiteral("productDetailModal"));
    setTitle(i18n().t(QStringLiteral("marketScreen.details")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    auto* picture = new RemotePicture(context.imageCache(), symbols::Symbol::Package, 160, content);
    picture->setObjectName(QStringLiteral("productPicture"));
    picture->setUrl(offerPicture(offer));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(8);
    auto* name = plain(partName(offer), content, ui::TextRole::PageTitle);
    name->setObjectName(QStringLiteral("productName"));
    facts->addWidget(name);
    facts->addWidget(plain(deviceLine(offer), content, ui::TextRole::Muted));
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(
        new ui::Badge(api::qualityLabel(offer.value(QStringLiteral("quality")).toString()),
                      ui::Tone::Info, content));
    // Missing levels of canonicalPart.category give an empty string, and then no category badge is
    // added.
    const QString category = offer.value(QStringLiteral("canonicalPart"))
                                 .toObject()
                                 .value(QStringLiteral("category"))
                                 .toString();
    if (!category.isEmpty()) {
        badges->addWidget(new ui::Badge(api::categoryLabel(category), ui::Tone::Neutral, content));
    }
    const int warranty = offer.value(QStringLiteral("warrantyDays")).toInt();
    if (warranty > 0) {
        badges->addWidget(
            new ui::Badge(i18n().t(QStringLiteral("marketScreen.warrantyDays")).arg(warranty),
                          ui::Tone::Success, content));
    }
    badges->addStretch(1);
    facts->addLayout(badges);
    auto* price = plain(api::formatPrice(offer.value(QStringLiteral("price"))), content,
                        ui::TextRole::Amount);
    price->setObjectName(QStringLiteral("productPrice"));
    QFont large = price->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    price->setFont(large);
    facts->addWidget(price);
    // Stock counts as known only when the JSON value is a number. A missing or string stock shows
    // no stock line and leaves add-to-cart enabled.
    const QJsonValue stockValue = offer.value(QStringLiteral("stock"));
    const bool stockKnown = stockValue.isDouble();
    const int stock = stockValue.toInt();
    if (stockKnown) {
        // A stock of 3 gives the in-stock label with 3; a stock of 0 gives the out-of-stock text
        // in the error role.
        auto* stockLabel =
            plain(stock > 0 ? i18n().t(QStringLiteral("marketScreen.inStock")).arg(stock)
                            : i18n().t(QStringLiteral("marketScreen.outOfStock")),
                  content, stock > 0 ? ui::TextRole::Strong : ui::TextRole::Error);
        stockLabel->setObjectName(QStringLiteral("stockLabel"));
        facts->addWidget(stockLabel);
    }
    facts->addStretch(1);
    top->addLayout(facts, 1);
    column->addLayout(top);

    const QJsonObject vendor = offer.value(QStringLiteral("vendor")).toObject();
    const QString companyName = vendor.value(QStringLiteral("companyName")).toString();
    // The vendor card is always added, even if the offer has no vendor object, in which case its
    // texts are empty.
    auto* vendorCard = new ClickableCard(content);
    vendorCard->setObjectName(QStringLiteral("vendorCard"));
    vendorCard->setToolTip(i18n().t(QStringLiteral("marketScreen.allProducts")));
    vendorCard->setAccessibleName(companyName);
    auto* vendorRow = new QHBoxLayout;
    auto* logo = new RemotePicture(context.imageCache(), symbols::Symbol::Package, 48, vendorCard);
    logo->setUrl(vendor.value(QStringLiteral("logo")).toString());
    vendorRow->addWidget(logo);
    auto* vendorText = new QVBoxLayout;
    vendorText->addWidget(plain(companyName, vendorCard, ui::TextRole::Strong));
    QStringList details;
    const QString rating = ratingText(vendor.value(QStringLiteral("rating")));
    if (!rating.isEmpty()) {
        details << QStringLiteral("★ ") + rating;
    }
    const QString city = vendor.value(QStringLiteral("city")).toString();
    if (!city.isEmpty()) {
        details << city;
    }
    vendorText->addWidget(
        plain(details.join(QStringLiteral(" · ")), vendorCard, ui::TextRole::Muted));
    vendorRow->addLayout(vendorText, 1);
    vendorCard->body()->addLayout(vendorRow);
    column->addWidget(vendorCard);
    const QString slug = vendor.value(QStringLiteral("slug")).toString();
    // A click closes the dialog first and navigates only when a slug exists. The slug is
    // percent-encoded, so "a b" becomes "a%20b". Because deleteLater runs later from the event
    // loop, m_context is still valid inside this lambda.
    connect(vendorCard, &ClickableCard::clicked, this, [this, slug] {
        close();
        if (!slug.isEmpty()) {
            m_context.navigate(QStringLiteral("/marketplace/vendor/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(slug)));
        }
    });

    const QString phone = vendor.value(QStringLiteral("phone")).toString();
    const QString email = vendor.value(QStringLiteral("email")).toString();
    // The contact row appears only when the vendor has a phone or an email.
    if (!phone.isEmpty() || !email.isEmpty()) {
        auto* contact = new QHBoxLayout;
        if (!phone.isEmpty()) {
            auto* call = linkButton(symbols::Symbol::Phone, phone, content);
            call->setObjectName(QStringLiteral("vendorPhone"));
            // The lambdas capture the strings by value, because these locals are gone by the time
            // a click arrives.
            connect(call, &QPushButton::clicked, this, [phone] { links::openPhone(phone); });
            contact->addWidget(call);
        }
        if (!email.isEmpty()) {
            auto* mail = linkButton(symbols::Symbol::Mail, email, content);
            mail->setObjectName(QStringLiteral("vendorEmail"));
            connect(mail, &QPushButton::clicked, this, [email] { links::openMail(email); });
            contact->addWidget(mail);
        }
        contact->addStretch(1);
        column->addLayout(contact);
    }

    auto* buttons = new QDialogButtonBox(content);
    auto* closeButton =
        buttons->addButton(i18n().t(QStringLiteral("common.close")), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* add = buttons->addButton(i18n().t(QStringLiteral("marketScreen.addToCart")),
                                   QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("addToCartButton"));
    ui::setButtonKind(add, ui::ButtonKind::Primary);
    // Add-to-cart is disabled only when stock is known and exactly zero.
    add->setEnabled(!(stockKnown && stock == 0));
    column->addWidget(buttons);
    connect(closeButton, &QPushButton::clicked, this, &ProductDetailModal::close);
    connect(add, &QPushButton::clicked, this, [this] {
        // Without a cart in the context, the click does nothing and shows no notice. The dialog
        // stays open after adding.
        if (m_context.cart != nullptr) {
            m_context.cart->addItem(lineFromOffer(m_offer, LineSource::Detail));
            notify::success(i18n().t(QStringLiteral("marketScreen.added")));
        }
    });
    setContent(content);
    // Every close schedules the deletion of this dialog.
    connect(this, &ui::Modal::closed, this, &QObject::deleteLater);
}

} // namespace kelvaro::marketplace
