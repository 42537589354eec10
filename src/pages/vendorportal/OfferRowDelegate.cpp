/*
 * Draws one offer record per row and turns clicks on its two action buttons into signals. Every
 * geometry question goes through the static columnRect, editRect and deleteRect, which paint,
 * editorEvent and helpEvent call with the same rect and direction, so the hit areas match what is
 * drawn. paint reads the offer through RecordListModel::RecordRole and builds its texts with the
 * static text helpers, which need no instance. A click counts only when press and release land on
 * the same button of the same row; m_pressed and m_pressedButton carry the press until the release
 * clears them.
 */
#include "pages/vendorportal/OfferRowDelegate.h"

#include "components/marketplace/RemotePicture.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/vendorportal/PortalLogic.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace kelvaro::pages {

namespace {

// Gap between columns and inset at both row ends; columnRect counts it once per gap and once per
// side.
constexpr int Padding = 12;

// Each text takes the direction of its own first letter, whatever the row's ("4 en stock"
// stays in that order in an Arabic row).
QString isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

// Out, and any level not listed, falls through to Danger.
ui::Tone stockTone(int stock) {
    switch (portal::stockLevel(stock)) {
    case portal::StockLevel::Plenty:
        return ui::Tone::Success;
    case portal::StockLevel::Low:
        return ui::Tone::Warning;
    case portal::StockLevel::Out:
        break;
    }
    return ui::Tone::Danger;
}

// A pill of text in a tone, starting at the reading side of `box`; answers its rect.
QRect paintBadge(QPainter* painter, const QRect& box, const QString& text, ui::Tone tone,
                 const QFont& font, bool rtl) {
    const QFontMetrics metrics(font);
    // The width is the text's advance plus 16, capped at the box; a 22-high pill with radius 11
    // has fully round ends and sits on the box's middle line. The text is elided to 8 less than
    // the pill so it stays clear of the rounded ends.
    const int width = std::min(box.width(), metrics.horizontalAdvance(text) + 16);
    QRect pill(0, box.center().y() - 11, width, 22);
    pill.moveLeft(rtl ? box.right() - width + 1 : box.left());
    painter->setPen(Qt::NoPen);
    painter->setBrush(ui::theme::toneBackground(tone));
    painter->drawRoundedRect(pill, 11, 11);
    painter->setFont(font);
    painter->setPen(ui::theme::toneText(tone));
    painter->drawText(pill, Qt::AlignCenter,
                      isolated(metrics.elidedText(text, Qt::ElideRight, width - 8)));
    return pill;
}

} // namespace

// Name answers 0 because columnRect gives it whatever the fixed columns leave; in that sum it
// still adds one Padding gap.
int OfferRowDelegate::columnWidth(Column column) {
    switch (column) {
    case Column::Image:
        return 56;
    case Column::Name:
        return 0;
    case Column::Quality:
    case Column::Price:
    case Column::Sku:
        return 110;
    case Column::Stock:
        return 120;
    case Column::Actions:
        return 80;
    }
    return 0;
}

OfferRowDelegate::OfferRowDelegate(marketplace::ImageCache& images, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_images(images) {}

QRect OfferRowDelegate::columnRect(const QRect& row, Column column, Qt::LayoutDirection direction) {
    const QRect inner = row.adjusted(Padding, 0, -Padding, 0);
    int fixed = 0;
    for (int c = 0; c <= int(Column::Actions); ++c) {
        fixed += columnWidth(Column(c)) + (c < int(Column::Actions) ? Padding : 0);
    }
    const int nameWidth = std::max(80, inner.width() - fixed);
    int x = inner.left();
    QRect found;
    for (int c = 0; c <= int(Column::Actions); ++c) {
        const int width = Column(c) == Column::Name ? nameWidth : columnWidth(Column(c));
        if (Column(c) == column) {
            found = QRect(x, row.top(), width, row.height());
            break;
        }
        x += width + Padding;
    }
    if (direction == Qt::RightToLeft) {
        found.moveLeft(row.left() + row.right() - found.right());
    }
    return found;
}

// A 32-square button, vertically centred, at the reading start of the 80-wide actions column.
QRect OfferRowDelegate::editRect(const QRect& row, Qt::LayoutDirection direction) {
    const QRect actions = columnRect(row, Column::Actions, direction);
    QRect r(0, actions.center().y() - 16, 32, 32);
    r.moveLeft(direction == Qt::RightToLeft ? actions.right() - 31 : actions.left());
    return r;
}

// Placed 40 further toward the reading end, an 8 gap after the edit button, so the pair fills 72
// of the column's 80.
QRect OfferRowDelegate::deleteRect(const QRect& row, Qt::LayoutDirection direction) {
    QRect r = editRect(row, direction);
    r.translate(direction == Qt::RightToLeft ? -40 : 40, 0);
    return r;
}

// A missing canonicalPart or name gives the translated unknown-product text.
QString OfferRowDelegate::nameText(const QJsonObject& offer) {
    const QString name = offer.value(QStringLiteral("canonicalPart"))
                             .toObject()
                             .value(QStringLiteral("name"))
                             .toString();
    return name.isEmpty() ? i18n().t(QStringLiteral("marketScreen.unknownProduct")) : name;
}

QString OfferRowDelegate::discountText(const QJsonObject& offer) {
    const double discount = offer.value(QStringLiteral("discount")).toDouble();
    // 'g' with 6 significant digits drops trailing zeros: 15 gives "-15%", 12.5 gives "-12.5%";
    // zero, negative or missing gives an empty string, which paint uses to skip the badge.
    return discount > 0 ? QStringLiteral("-%1%").arg(QString::number(discount, 'g', 6)) : QString();
}

QString OfferRowDelegate::priceText(const QJsonObject& offer) {
    return QString::number(offer.value(QStringLiteral("price")).toDouble(), 'f', 2) +
           QStringLiteral(" TND");
}

QString OfferRowDelegate::stockText(const QJsonObject& offer) {
    return i18n().t(
        QStringLiteral("vendorScreen.inStock"),
        {{QStringLiteral("n"), QString::number(offer.value(QStringLiteral("stock")).toInt())}});
}

QString OfferRowDelegate::skuText(const QJsonObject& offer) {
    const QString sku = offer.value(QStringLiteral("sku")).toString();
    return sku.isEmpty() ? QStringLiteral("-") : sku;
}

QSize OfferRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {720, RowHeight};
}

void OfferRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QJsonObject offer = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    const Qt::LayoutDirection dir = option.direction;
    const bool rtl = dir == Qt::RightToLeft;
    const QRect row = option.rect;
    // The save and the matching restore at the end keep pen, brush, font and hints from leaking
    // into the next row drawn with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(row, ui::theme::Subtle);
    }
    painter->setPen(ui::theme::Border);
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(ui::theme::FocusRing, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -1, -1), 6, 6);
    }
    // columnRect has already mirrored the columns, so AlignAbsolute stops Qt from swapping Left
    // and Right again in a right-to-left view; the start side is picked here by hand.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);

    const QRect imageCol = columnRect(row, Column::Image, dir);
    // The 44-square picture is centred in the 56-wide image column, 6 on each side.
    const QRect picture(imageCol.left() + (imageCol.width() - 44) / 2, row.center().y() - 22, 44,
                        44);
    marketplace::paintPicture(*painter, picture, m_images,
                              offer.value(QStringLiteral("canonicalPart"))
                                  .toObject()
                                  .value(QStringLiteral("imageUrl"))
                                  .toString(),
                              marketplace::symbols::Symbol::Package, 6);

    QFont bold = option.font;
    bold.setBold(true);
    const QRect nameCol = columnRect(row, Column::Name, dir);
    const QString discount = discountText(offer);
    const QFontMetrics boldMetrics(bold);
    // Room kept for the discount badge, its text width plus 24, so the name is elided early enough
    // for the badge to fit; the name still keeps at least 20.
    const int badgeWidth =
        discount.isEmpty() ? 0 : QFontMetrics(option.font).horizontalAdvance(discount) + 24;
    const QString name = boldMetrics.elidedText(nameText(offer), Qt::ElideRight,
                                                std::max(20, nameCol.width() - badgeWidth));
    painter->setFont(bold);
    painter->setPen(ui::theme::Text);
    painter->drawText(nameCol, start | Qt::AlignVCenter, isolated(name));
    if (!discount.isEmpty()) {
        // The badge starts 8 past the end of the name as actually drawn (after eliding), so it
        // follows short names instead of sitting at a fixed spot.
        const int nameWidth = boldMetrics.horizontalAdvance(name) + 8;
        QRect badgeBox = nameCol;
        if (rtl) {
            badgeBox.setRight(nameCol.right() - nameWidth);
        } else {
            badgeBox.setLeft(nameCol.left() + nameWidth);
        }
        paintBadge(painter, badgeBox, discount, ui::Tone::Danger, option.font, rtl);
    }

    painter->setFont(option.font);
    painter->setPen(ui::theme::TextSecondary);
    painter->drawText(columnRect(row, Column::Quality, dir), start | Qt::AlignVCenter,
                      isolated(offer.value(QStringLiteral("quality")).toString()));
    painter->setFont(bold);
    painter->setPen(ui::theme::Text);
    // Amounts read left to right in every language.
    painter->drawText(columnRect(row, Column::Price, dir), start | Qt::AlignVCenter,
                      QChar(0x2066) + priceText(offer) + QChar(0x2069));
    paintBadge(painter, columnRect(row, Column::Stock, dir), stockText(offer),
               stockTone(offer.value(QStringLiteral("stock")).toInt()), option.font, rtl);
    painter->setFont(option.font);
    painter->setPen(ui::theme::Muted);
    // The SKU is elided to the Sku column's fixed width.
    painter->drawText(
        columnRect(row, Column::Sku, dir), start | Qt::AlignVCenter,
        isolated(QFontMetrics(option.font)
                     .elidedText(skuText(offer), Qt::ElideRight, columnWidth(Column::Sku))));

    const QIcon edit = ui::symbols::icon(QStringLiteral("pencil"), ui::theme::Primary, 18);
    const QIcon remove = ui::symbols::icon(QStringLiteral("trash"), ui::theme::Danger, 18);
    const QRect editBox = editRect(row, dir);
    const QRect deleteBox = deleteRect(row, dir);
    // Insetting the 32 box by 7 on each side leaves 18, the icons' size, so they sit centred.
    edit.paint(painter, editBox.adjusted(7, 7, -7, -7));
    remove.paint(painter, deleteBox.adjusted(7, 7, -7, -7));
    painter->restore();
}

bool OfferRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only left-button press and release are handled; everything else goes on to the view.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const QPoint pos = mouse->position().toPoint();
    const int button = editRect(option.rect, option.direction).contains(pos)     ? 1
                       : deleteRect(option.rect, option.direction).contains(pos) ? 2
                                                                                 : 0;
    // The press is stored even when it is off both buttons (0), so pressing on empty space and
    // releasing on a button does not fire.
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = index;
        m_pressedButton = button;
        return false; // the view still moves the current row
    }
    // Every release clears the stored press, fired or not, so an old press cannot pair with a
    // later release. Only the same row and the same nonzero button fire; returning true consumes
    // the release.
    const bool same = m_pressed == index && m_pressedButton == button;
    m_pressed = QPersistentModelIndex();
    m_pressedButton = 0;
    if (!same || button == 0) {
        return false;
    }
    const QJsonObject offer = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    if (button == 1) {
        emit editRequested(offer);
    } else {
        emit deleteRequested(offer);
    }
    return true;
}

bool OfferRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    Q_UNUSED(index);
    // Every tooltip event is consumed, so over the rest of the row any tooltip is hidden instead
    // of the default item tooltip being shown.
    if (event->type() != QEvent::ToolTip) {
        return false;
    }
    QString hint;
    if (editRect(option.rect, option.direction).contains(event->pos())) {
        hint = i18n().t(QStringLiteral("common.edit"));
    } else if (deleteRect(option.rect, option.direction).contains(event->pos())) {
        hint = i18n().t(QStringLiteral("common.delete"));
    }
    if (hint.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(event->globalPos(), hint, view);
    }
    return true;
}

} // namespace kelvaro::pages
