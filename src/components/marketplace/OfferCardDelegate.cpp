/*
 * Paints each offer record as a fixed-size card and maps mouse positions to parts of that card.
 * All geometry comes from cardRect, which is the cell inset by Margin, and from partRect, which
 * places each button in left-to-right card coordinates and mirrors it once with
 * QStyle::visualRect. paint, partAt, editorEvent and helpEvent all share this geometry, so drawn
 * buttons and hit areas match. paint reads the record through RecordRole and draws either a grey
 * skeleton or the full card; Search mode adds the vendor block, wish-list and compare buttons, and
 * Vendor mode adds category and stock. editorEvent pairs a left press with its release and emits
 * pressed only when both fall on the same index and part.
 */
#include "components/marketplace/OfferCardDelegate.h"

#include "api/MarketplaceLabels.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/marketplace/RemotePicture.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace kelvaro::marketplace {

namespace {

constexpr int Margin = 6;  // between cells
constexpr int Pad = 12;    // inside a card
constexpr int Width = 236; // card width
constexpr int PictureHeight = 112;
// Side length of the square icon buttons.
constexpr int IconButton = 30;

QString text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble()) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    return v.toString();
}

// A pill drawn in place of a ui::Badge (delegates draw, they hold no widgets).
int paintPill(QPainter& p, QPoint at, const QString& label, const QColor& fg, const QColor& bg,
              const QFont& font, Qt::LayoutDirection direction, const QRect& card) {
    // The pill is the text's advance plus 14 px wide and the font height plus 4 px tall. For a 40
    // px label with a 16 px font, that is a 54×20 rect with radius 10, which gives fully rounded
    // ends. The rect is placed left-to-right and then mirrored within the card. The width is
    // returned so the caller can advance its x.
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(label) + 14;
    const int h = fm.height() + 4;
    QRect r(at, QSize(w, h));
    r = QStyle::visualRect(direction, card, r);
    QPainterPath path;
    path.addRoundedRect(r, h / 2.0, h / 2.0);
    p.fillPath(path, bg);
    p.setPen(fg);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, label);
    return w;
}

void paintIconButton(QPainter& p, const QRect& r, symbols::Symbol symbol, const QColor& colour,
                     bool on) {
    QPainterPath path;
    // The half-pixel inset puts the 1 px border on pixel centres. The symbol is inset 7 px on each
    // side, so a 30 px button holds a 16 px icon.
    path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, on ? QColor(0xdb, 0xea, 0xfe) : QColor(Qt::white));
    p.setPen(QPen(on ? ui::theme::Primary : ui::theme::Border, 1));
    p.drawPath(path);
    symbols::paint(p, QRectF(r).adjusted(7, 7, -7, -7), symbol, colour);
}

} // namespace

OfferCardDelegate::OfferCardDelegate(ImageCache& images, Mode mode, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
    , m_mode(mode) {}

QSize OfferCardDelegate::cardSize(Mode mode, bool selectable) {
    // Search cards are 340 px tall, so Search with Select is 248×392 including margins, and Vendor
    // without Select is 248×312.
    const int height = mode == Mode::Search ? 340 : 300;
    return {Width + 2 * Margin, height + (selectable ? 40 : 0) + 2 * Margin};
}

QSize OfferCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Every cell gets the same size whatever its data, so the grid stays uniform.
    return cardSize(m_mode, m_selectable);
}

QRect OfferCardDelegate::cardRect(const QRect& cell) const {
    return cell.adjusted(Margin, Margin, -Margin, -Margin);
}

QRect OfferCardDelegate::partRect(const QRect& cell, Part part,
                                  Qt::LayoutDirection direction) const {
    const QRect card = cardRect(cell);
    // Edges are inclusive QRect coordinates, hence the +1 below. A card at x 6 with width 236 has
    // right() 241, so right is 229 and a button starts at 229 - 30 + 1 = 200 and ends exactly at
    // 229.
    const int right = card.right() - Pad;
    const int bottom = card.bottom() - Pad;
    QRect r;
    switch (part) {
    case Part::Wishlist:
        // Wish-list, compare and vendor parts exist only in Search mode. Elsewhere an empty rect
        // is returned, so contains() fails and partAt never reports them.
        if (m_mode != Mode::Search) {
            return {};
        }
        r = QRect(right - IconButton + 1, card.top() + Pad + 6, IconButton, IconButton);
        break;
    case Part::Compare:
        if (m_mode != Mode::Search) {
            return {};
        }
        r = QRect(right - IconButton + 1, card.top() + Pad + 6 + IconButton + 6, IconButton,
                  IconButton);
        break;
    case Part::Vendor:
        if (m_mode != Mode::Search) {
            return {};
        }
        // Just above the price row, whatever the height of the lines above.
        r = QRect(card.left() + Pad, bottom - IconButton - 8 - 40 + 1, card.width() - 2 * Pad, 40);
        break;
    case Part::Cart: {
        // When the Select bar is present, the cart row moves up by its 40 px.
        const int y = bottom - (m_selectable ? 40 : 0) - IconButton + 1;
        r = QRect(right - IconButton + 1, y, IconButton, IconButton);
        break;
    }
    case Part::Select:
        if (!m_selectable) {
            return {};
        }
        r = QRect(card.left() + Pad, bottom - 32 + 1, card.width() - 2 * Pad, 32);
        break;
    case Part::Card:
        return card;
    case Part::None:
        return {};
    }
    // Mirroring happens only here, so callers pass the direction and must not mirror the result
    // again.
    return QStyle::visualRect(direction, card, r);
}

OfferCardDelegate::Part OfferCardDelegate::partAt(const QRect& cell, const QPoint& pos,
                                                  Qt::LayoutDirection direction) const {
    // The first matching part wins. Any other point inside the card is Card, and a point in the
    // cell margin is None.
    for (Part part : {Part::Wishlist, Part::Compare, Part::Cart, Part::Select, Part::Vendor}) {
        if (partRect(cell, part, direction).contains(pos)) {
            return part;
        }
    }
    return cardRect(cell).contains(pos) ? Part::Card : Part::None;
}

QString OfferCardDelegate::partHint(Part part) {
    // Only the three icon buttons have hints; every other part gets an empty string, which
    // helpEvent uses to hide the tooltip.
    switch (part) {
    case Part::Wishlist:
        return i18n().t(QStringLiteral("marketScreen.wishlist"));
    case Part::Compare:
        return i18n().t(QStringLiteral("marketScreen.compareOne"));
    case Part::Cart:
        return i18n().t(QStringLiteral("marketScreen.addToCart"));
    default:
        return {};
    }
}

void OfferCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QJsonObject offer = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    const Qt::LayoutDirection dir = option.direction;
    const QRect card = cardRect(option.rect);
    // save() is paired with a restore() on both exits, including the placeholder early return.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The card's texts are French and prices read "8 TND" in every language: they keep their
    // own direction while the card's layout mirrors.
    p->setLayoutDirection(Qt::LeftToRight);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(frame, Qt::white);
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Focus outranks hover and draws a 2 px border.
    p->setPen(QPen(focused ? ui::theme::Primary
                           : (hovered ? QColor(0xcb, 0xd5, 0xe1) : ui::theme::Border),
                   focused ? 2 : 1));
    p->drawPath(frame);

    // Maps a card-relative left-to-right rect into the card and mirrors it. For a card at x 6..241
    // in right-to-left, at(12, 12, 100, 20) spans x 18..117 and mirrors to 130..229.
    const auto at = [&](int x, int y, int w, int h) {
        return QStyle::visualRect(dir, card, QRect(card.left() + x, card.top() + y, w, h));
    };
    const int inner = card.width() - 2 * Pad;
    // A placeholder gets four grey blocks where the picture, name, device line and price go, and
    // no field of the record is read.
    if (offer.value(QStringLiteral("placeholder")).toBool()) {
        const QColor grey = ui::theme::MutedBackground;
        for (const QRect& r :
             {at(Pad, Pad, inner, PictureHeight), at(Pad, Pad + 124, inner, 16),
              at(Pad, Pad + 148, inner * 2 / 3, 12), at(Pad, Pad + 176, inner / 2, 20)}) {
            QPainterPath block;
            block.addRoundedRect(r, 6, 6);
            p->fillPath(block, grey);
        }
        p->restore();
        return;
    }

    const QString id = text(offer, "id");
    // In Search mode the picture is narrowed by the button column plus an 8 px gap, so wish-list
    // and compare sit beside it.
    const int pictureWidth = m_mode == Mode::Search ? inner - IconButton - 8 : inner;
    paintPicture(*p, at(Pad, Pad, pictureWidth, PictureHeight), m_images, offerPicture(offer),
                 symbols::Symbol::Package);

    QFont base = option.font;
    QFont bold = base;
    bold.setBold(true);
    QFont small = base;
    small.setPointSizeF(base.pointSizeF() * 0.85);
    const QFontMetrics fmBold(bold);
    const QFontMetrics fmSmall(small);
    const Qt::Alignment lead = Qt::AlignLeading | Qt::AlignVCenter;
    const Qt::Alignment align = QStyle::visualAlignment(dir, lead);

    int y = Pad + PictureHeight + 10;
    p->setFont(bold);
    p->setPen(ui::theme::Text);
    // The name box is two bold lines tall with word wrap. The text is elided to inner * 2 - 20 px
    // in total, which is 404 px for an inner width of 212.
    const QRect nameRect = at(Pad, y, inner, fmBold.height() * 2);
    p->drawText(nameRect,
                QStyle::visualAlignment(dir, Qt::AlignLeading | Qt::AlignTop) | Qt::TextWordWrap,
                fmBold.elidedText(partName(offer), Qt::ElideRight, inner * 2 - 20));
    y += fmBold.height() * 2 + 2;
    p->setFont(small);
    p->setPen(ui::theme::Muted);
    p->drawText(at(Pad, y, inner, fmSmall.height()), align,
                fmSmall.elidedText(deviceLine(offer), Qt::ElideRight, inner));
    y += fmSmall.height() + 6;

    // Badges.
    int x = Pad;
    const QString quality = api::qualityLabel(text(offer, "quality"));
    // Each pill returns its width, and 6 px of gap is added, so x moves right along the badge row.
    x += paintPill(*p, QPoint(card.left() + x, card.top() + y), quality, QColor(0x1d, 0x4e, 0xd8),
                   QColor(0xdb, 0xea, 0xfe), small, dir, card) +
         6;
    if (m_mode == Mode::Vendor) {
        const QString category = api::categoryLabel(
            text(offer.value(QStringLiteral("canonicalPart")).toObject(), "category"));
        if (!category.isEmpty()) {
            x += paintPill(*p, QPoint(card.left() + x, card.top() + y), category, ui::theme::Text,
                           ui::theme::MutedBackground, small, dir, card) +
                 6;
        }
    }
    const int warranty = offer.value(QStringLiteral("warrantyDays")).toInt();
    // The warranty pill is drawn only while earlier pills leave more than 40 px; with an inner
    // width of 212, x must be under 172.
    if (warranty > 0 && x < inner - 40) {
        const QString label =
            i18n().t(m_mode == Mode::Search ? QStringLiteral("marketScreen.warrantyShort")
                                            : QStringLiteral("marketScreen.warrantyShortLower"),
                     {{QStringLiteral("days"), QString::number(warranty)}});
        paintPill(*p, QPoint(card.left() + x, card.top() + y), label, QColor(0x15, 0x80, 0x3d),
                  QColor(0xdc, 0xfc, 0xe7), small, dir, card);
    }
    y += fmSmall.height() + 12;

    if (m_mode == Mode::Search) {
        const QJsonObject vendor = offer.value(QStringLiteral("vendor")).toObject();
        // The block's rect comes from partRect, so the painted block matches its click area.
        const QRect block = partRect(option.rect, Part::Vendor, dir);
        QPainterPath vendorPath;
        vendorPath.addRoundedRect(block, 6, 6);
        p->fillPath(vendorPath, QColor(0xf9, 0xfa, 0xfb));
        const QRect line1 = block.adjusted(8, 3, -8, -block.height() / 2);
        const QRect line2 = block.adjusted(8, block.height() / 2 - 1, -8, -3);
        p->setFont(small);
        p->setPen(ui::theme::Muted);
        const QString soldBy = i18n().t(QStringLiteral("marketScreen.soldByPrefix"));
        // "Sold by" and the company name are drawn as separate texts in two colours. The company
        // is elided to the width left after the prefix: 204 - 50 leaves 154 px.
        const int soldWidth = fmSmall.horizontalAdvance(soldBy);
        const QString company = fmSmall.elidedText(text(vendor, "companyName"), Qt::ElideRight,
                                                   line1.width() - soldWidth);
        const int total = soldWidth + fmSmall.horizontalAdvance(company);
        // The painter stays left-to-right, so in right-to-left the pair is right-aligned by
        // starting total pixels before the line's right edge.
        const int start = dir == Qt::RightToLeft ? line1.right() - total + 1 : line1.left();
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        p->drawText(QRect(start, line1.top(), soldWidth, line1.height()), left, soldBy);
        p->setPen(ui::theme::Primary);
        p->drawText(QRect(start + soldWidth, line1.top(), total - soldWidth + 2, line1.height()),
                    left, company);
        QStringList details;
        // Either the rating or the city may be missing; if both are missing, the second line is
        // empty.
        const QString rating = ratingText(vendor.value(QStringLiteral("rating")));
        if (!rating.isEmpty()) {
            details << QStringLiteral("★ ") + rating;
        }
        if (!text(vendor, "city").isEmpty()) {
            details << text(vendor, "city");
        }
        p->setPen(ui::theme::Muted);
        p->drawText(line2, align, details.join(QStringLiteral(" · ")));
    }

    // Price, stock and cart.
    const QRect cart = partRect(option.rect, Part::Cart, dir);
    QFont priceFont = bold;
    priceFont.setPointSizeF(base.pointSizeF() * 1.2);
    p->setFont(priceFont);
    p->setPen(ui::theme::Text);
    // Only top() of the cart rect is used, which mirroring does not change. The price row is built
    // left-to-right beside the cart button, minus an 8 px gap, and then mirrored once.
    const QRect priceRect =
        QStyle::visualRect(dir, card,
                           QRect(card.left() + Pad, QStyle::visualRect(dir, card, cart).top(),
                                 inner - IconButton - 8, IconButton));
    p->drawText(priceRect, align, api::formatPrice(offer.value(QStringLiteral("price"))));
    // The stock line sits 20 px above the cart row and appears only in Vendor mode when stock is
    // above zero.
    if (m_mode == Mode::Vendor && offer.value(QStringLiteral("stock")).toDouble() > 0) {
        p->setFont(small);
        p->setPen(ui::theme::Success);
        p->drawText(at(Pad, QStyle::visualRect(dir, card, cart).top() - card.top() - 20, inner, 18),
                    align,
                    i18n().t(QStringLiteral("marketScreen.inStock")).arg(text(offer, "stock")));
    }
    paintIconButton(*p, cart, symbols::Symbol::Cart, ui::theme::Primary, false);
    if (m_mode == Mode::Search) {
        // The tests are optional; if one is unset, the offer counts as not in that list.
        const bool wished = m_inWishlist && m_inWishlist(id);
        paintIconButton(*p, partRect(option.rect, Part::Wishlist, dir),
                        wished ? symbols::Symbol::HeartFilled : symbols::Symbol::Heart,
                        wished ? ui::theme::Danger : ui::theme::Muted, false);
        const bool compared = m_inCompare && m_inCompare(id);
        // A compared offer also gets the "on" fill and a primary border on its button.
        paintIconButton(*p, partRect(option.rect, Part::Compare, dir), symbols::Symbol::Compare,
                        compared ? ui::theme::Primary : ui::theme::Muted, compared);
    }
    if (m_selectable) {
        const QRect select = partRect(option.rect, Part::Select, dir);
        QPainterPath path;
        path.addRoundedRect(select, 8, 8);
        p->fillPath(path, ui::theme::Primary);
        p->setPen(Qt::white);
        p->setFont(bold);
        p->drawText(select, Qt::AlignCenter, i18n().t(QStringLiteral("marketScreen.select")));
    }
    p->restore();
}

bool OfferCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only left-button presses and releases are handled; all other events go back to the view.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QJsonObject offer = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    if (offer.value(QStringLiteral("placeholder")).toBool()) {
        // Clicks on a placeholder are consumed, so the card neither emits pressed nor reaches the
        // view.
        return true;
    }
    const Part part = partAt(option.rect, mouse->position().toPoint(), option.direction);
    // The press is remembered in a persistent index, which keeps pointing at the same row if rows
    // shift before the release.
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressedIndex = index;
        m_pressedPart = part;
        return false; // the view still moves the current item
    }
    // A release counts only over the part it was pressed on.
    const bool same = m_pressedIndex == index && m_pressedPart == part;
    // The remembered press is cleared on every release, so a later stray release cannot match it.
    // For example, a press on Cart released on Card emits nothing and returns false.
    m_pressedIndex = QPersistentModelIndex();
    m_pressedPart = Part::None;
    if (same && part != Part::None) {
        emit pressed(part, offer);
        return true;
    }
    return false;
}

bool OfferCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Tooltip events are always consumed. Hiding the tooltip when there is no hint removes a stale
    // one once the mouse leaves a button.
    if (event->type() == QEvent::ToolTip) {
        const QString hint = partHint(partAt(option.rect, event->pos(), option.direction));
        if (!hint.isEmpty()) {
            QToolTip::showText(event->globalPos(), hint, view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace kelvaro::marketplace
