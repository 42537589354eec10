/*
 * Paints repairs as list rows or as board cards from the JSON record each model index carries,
 * with no child widgets. Each delegate lays its row out by hand from fixed insets, mirrored for
 * right-to-left layouts through the atStart/atEnd helpers. The print button is only painted: its
 * static printRect gives one rectangle that paint draws in and helpEvent hit-tests for the
 * tooltip. Both delegates read a shared PrintingSet by pointer; a repair whose name is in it gets
 * no button drawn.
 */
#include "pages/repairs/RepairDelegates.h"

#include "components/ui/RecordListModel.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "pages/repairs/RepairsLogic.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolTip>

namespace kelvaro::pages::repairs {

namespace {

// One line of text in the direction of its own characters (a Latin name stays left to right
// inside an Arabic row), elided to its rectangle.
void drawLine(QPainter* p, const QRect& rect, Qt::Alignment alignment, const QString& text,
              const QFont& font, const QColor& colour) {
    p->setFont(font);
    p->setPen(colour);
    // Eliding comes first, so the direction below is judged on the text that is actually drawn.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    // The alignment is already the row's side: an Arabic text (a date) must not mirror it.
    QTextOption option(alignment | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p->drawText(QRectF(rect), shown, option);
}

bool showPrintTip(QHelpEvent* event, QAbstractItemView* view, const QRect& button,
                  const QString& text) {
    // Returning false for any other event, or for a point outside the button, lets the caller fall
    // back to the base delegate's tooltip handling.
    if (event->type() != QEvent::ToolTip || !button.contains(event->pos())) {
        return false;
    }
    // Passing the button rectangle makes Qt hide the tip once the mouse leaves it.
    QToolTip::showText(event->globalPos(), text, view->viewport(), button);
    return true;
}

// A pill of `text` in `tone`, its trailing or leading edge at `edge`; returns its rectangle.
QRect drawPill(QPainter* p, int edge, int centreY, bool fromEnd, const QString& text, ui::Tone tone,
               const QFont& font, bool solid = false) {
    const QFontMetrics metrics(font);
    // There are 8 pixels of padding on each side and 3 above and below; the radius of half the
    // height turns the ends into semicircles.
    const int width = metrics.horizontalAdvance(text) + 16;
    const int height = metrics.height() + 6;
    // With fromEnd the pill's right edge sits at `edge`, otherwise its left edge does; it is
    // centred vertically on centreY.
    const QRect pill(fromEnd ? edge - width : edge, centreY - height / 2, width, height);
    p->setPen(Qt::NoPen);
    p->setBrush(solid ? ui::theme::toneStrong(tone) : ui::theme::toneBackground(tone));
    p->drawRoundedRect(QRectF(pill), height / 2.0, height / 2.0);
    p->setFont(font);
    p->setPen(solid ? ui::theme::White : ui::theme::toneText(tone));
    p->drawText(pill, Qt::AlignCenter, text);
    return pill;
}

void drawPrintButton(QPainter* p, const QRect& rect, bool busy, bool hovered) {
    if (busy) {
        return; // the page's spinner stands there
    }
    if (hovered) {
        p->setPen(Qt::NoPen);
        p->setBrush(ui::theme::MutedBackground);
        p->drawRoundedRect(QRectF(rect), ui::theme::RadiusControl, ui::theme::RadiusControl);
    }
    const int size = 18;
    // The +1 centres the icon exactly. For a 32-wide button at left L, center().x() is L+15, so
    // the icon starts at L+7 and leaves 7 pixels on each side.
    const QRect icon(rect.center().x() - size / 2 + 1, rect.center().y() - size / 2 + 1, size,
                     size);
    ui::symbols::icon(QStringLiteral("printer"), ui::theme::Muted, size).paint(p, icon);
}

// Only the point size and the weight change; family and other attributes come from the base font.
QFont scaled(const QFont& base, qreal factor, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

QString textOf(const QJsonObject& repair, const char* key) {
    // A missing key or a non-string value gives an empty string.
    return repair.value(QLatin1String(key)).toString();
}

// A rectangle `width` wide at the start (or the end) of `row`, `inset` pixels in.
QRect atStart(const QRect& row, Qt::LayoutDirection direction, int inset, int width) {
    // The +1 is needed because QRect::right() is left+width−1. For a row spanning 0..799 with
    // inset 12 and width 32, the result is 756..787, which leaves pixels 788..799 free.
    return direction == Qt::RightToLeft
               ? QRect(row.right() - inset - width + 1, row.top(), width, row.height())
               : QRect(row.left() + inset, row.top(), width, row.height());
}
QRect atEnd(const QRect& row, Qt::LayoutDirection direction, int inset, int width) {
    // The end of a row is its start in the opposite direction.
    return atStart(row, direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft, inset,
                   width);
}

} // namespace

RepairRowDelegate::RepairRowDelegate(const PrintingSet* printing, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_printing(printing) {}

QRect RepairRowDelegate::printRect(const QRect& row, Qt::LayoutDirection direction) {
    // The button is 32×32, 12 pixels from the row's end, and centred vertically: with RowHeight 64
    // its top is the row top plus 16.
    const QRect column = atEnd(row, direction, 12, 32);
    return {column.left(), row.top() + (RowHeight - 32) / 2, 32, 32};
}

QSize RepairRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), RowHeight};
}

void RepairRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Every field below is read through textOf, so a record without a field draws blank text
    // rather than failing.
    const QJsonObject repair = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Hover and selection share the same fill; the row has no separate selected colour.
    if (hovered || (option.state & QStyle::State_Selected)) {
        p->fillRect(row, ui::theme::MutedBackground);
    }
    p->setPen(ui::theme::Border);
    p->drawLine(row.bottomLeft(), row.bottomRight());

    const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const Qt::Alignment trailing = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    const QFont bold = scaled(option.font, 1.0, QFont::DemiBold);
    const QFont small = scaled(option.font, 0.9);

    const QRect print = printRect(row, direction);
    // A repair is matched in the printing set by its "name" field.
    drawPrintButton(p, print, m_printing->contains(textOf(repair, "name")), hovered);

    // The end block: total, date and badge, from the end inwards.
    const int totalWidth = 110;
    // The inset of 56 clears the print button (12 + 32) and a 12-pixel gap.
    const QRect total = atEnd(row, direction, 12 + 32 + 12, totalWidth);
    drawLine(p, total, trailing, totalWithDecimals(repair), bold, ui::theme::Text);
    const int dateWidth = 64;
    // The date sits 8 pixels before the total column, at an inset of 174 from the end.
    const QRect date = atEnd(row, direction, 12 + 32 + 12 + totalWidth + 8, dateWidth);
    drawLine(p, date, trailing, shortDate(repair), small, ui::theme::Muted);
    // The inset adds up to 250 from the end, past the date and a 12-pixel gap. Because the badge's
    // width depends on its label, it is drawn here and its rectangle is returned for the texts.
    const int badgeEdgeInset = 12 + 32 + 12 + totalWidth + 8 + dateWidth + 12;
    const QString status = textOf(repair, "status");
    const QRect badge =
        drawPill(p, rtl ? row.left() + badgeEdgeInset : row.right() - badgeEdgeInset,
                 row.center().y(), !rtl, labels::status(status), statusTone(status), small);

    // The texts fill what is left at the start.
    const int textStart = 16;
    // The text area stops 12 pixels short of the badge, on whichever side the badge is.
    const int textEnd = rtl ? badge.right() + 12 : badge.left() - 12;
    const QRect texts =
        rtl ? QRect(textEnd, row.top() + 10, row.right() - textStart - textEnd, RowHeight - 20)
            : QRect(row.left() + textStart, row.top() + 10, textEnd - row.left() - textStart,
                    RowHeight - 20);
    const int half = texts.height() / 2;
    const QString customer = textOf(repair, "customer_name");
    const int nameWidth =
        std::min(QFontMetrics(bold).horizontalAdvance(customer) + 2, texts.width() * 2 / 3);
    const QRect first(texts.left(), texts.top(), texts.width(), half);
    const QRect name = atStart(first, direction, 0, nameWidth);
    drawLine(p, name, leading, customer, bold, ui::theme::Text);
    // The tracking id starts 8 pixels after the name; with atStart this puts it to the name's left
    // in right-to-left rows.
    const QRect tracking = atStart(first, direction, nameWidth + 8, texts.width() - nameWidth - 8);
    drawLine(p, tracking, leading, textOf(repair, "tracking_id"), small, ui::theme::Muted);
    drawLine(p, QRect(texts.left(), texts.top() + half, texts.width(), half), leading,
             textOf(repair, "device"), small, ui::theme::Muted);
    p->restore();
}

RepairCardDelegate::RepairCardDelegate(const PrintingSet* printing, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_printing(printing) {}

QRect RepairCardDelegate::printRect(const QRect& row, Qt::LayoutDirection direction) {
    // The card leaves Gap pixels free at the bottom of its row; this must match the card rectangle
    // that paint draws.
    const QRect card = row.adjusted(0, 0, 0, -Gap);
    const QRect column = atEnd(card, direction, 8, 28);
    // The 28×28 button sits 8 pixels in from the card's end and bottom corner.
    return {column.left(), card.bottom() - 8 - 28 + 1, 28, 28};
}

int RepairCardDelegate::cardHeight(const QFont& font) {
    const int line = QFontMetrics(scaled(font, 1.0, QFont::DemiBold)).height() + 2;
    const int smallLine = QFontMetrics(scaled(font, 0.88)).height() + 2;
    // Header, tracking id, the device block of three lines, the footer's button.
    return 10 + line + smallLine + 6 + 3 * smallLine + 8 + 6 + 28 + 8;
}

QSize RepairCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), cardHeight(option.font) + Gap};
}

void RepairCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QJsonObject repair = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection direction = option.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool current = option.state & QStyle::State_HasFocus;
    const QRect card = option.rect.adjusted(0, 0, -1, -Gap);
    // A focused card gets a 2-pixel primary border; otherwise hover picks the border colour.
    p->setPen(QPen(current   ? ui::theme::Primary
                   : hovered ? ui::theme::BorderHover
                             : ui::theme::Border,
                   current ? 2 : 1));
    p->setBrush(ui::theme::White);
    // The half-pixel inset keeps a 1-pixel pen on whole pixels, so the edge stays sharp.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), ui::theme::RadiusCard,
                       ui::theme::RadiusCard);

    const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    const Qt::Alignment trailing = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    const QFont bold = scaled(option.font, 1.0, QFont::DemiBold);
    const QFont small = scaled(option.font, 0.88);
    const QRect inner = card.adjusted(12, 10, -12, -8);
    const int line = QFontMetrics(bold).height() + 2;
    const int smallLine = QFontMetrics(small).height() + 2;

    // Header: customer, tracking id, priority tag.
    int tagWidth = 0;
    // The tag is drawn first so the header text can give up its width plus 8 pixels; with no tag
    // the header spans the full width.
    if (const std::optional<PriorityTag> tag = priorityTag(textOf(repair, "priority"))) {
        const QRect pill =
            drawPill(p, rtl ? inner.left() : inner.right() + 1, inner.top() + line / 2, !rtl,
                     tag->letter, tag->tone, small, true);
        tagWidth = pill.width() + 8;
    }
    // In right-to-left cards the header shifts right past the tag, which sits on the left.
    const QRect header(inner.left() + (rtl ? tagWidth : 0), inner.top(), inner.width() - tagWidth,
                       line);
    drawLine(p, header, leading, textOf(repair, "customer_name"), bold, ui::theme::Text);
    drawLine(p, QRect(inner.left(), inner.top() + line, inner.width(), smallLine), leading,
             textOf(repair, "tracking_id"), small, ui::theme::Muted);

    // The device block, a link to the detail screen.
    int y = inner.top() + line + smallLine + 6;
    const QRect device(inner.left(), y, inner.width(), 3 * smallLine + 8);
    p->setPen(Qt::NoPen);
    p->setBrush(ui::theme::Subtle);
    p->drawRoundedRect(QRectF(device), ui::theme::RadiusControl, ui::theme::RadiusControl);
    const QRect deviceText = device.adjusted(8, 4, -8, -4);
    const QString model = QStringList{textOf(repair, "brand"), textOf(repair, "device")}
                              .filter(QRegularExpression(QStringLiteral("\\S")))
                              .join(QLatin1Char(' '));
    drawLine(p, QRect(deviceText.left(), deviceText.top(), deviceText.width(), smallLine), leading,
             model, scaled(option.font, 0.88, QFont::DemiBold), ui::theme::Primary);
    const QString serial = textOf(repair, "serial_number");
    // The first defect takes the second line when there is no serial number and the third when
    // there is one.
    int row = 1;
    if (!serial.isEmpty()) {
        drawLine(
            p,
            QRect(deviceText.left(), deviceText.top() + smallLine, deviceText.width(), smallLine),
            leading, i18n().t(QStringLiteral("board.serial")) + serial, small, ui::theme::Muted);
        row = 2;
    }
    drawLine(
        p,
        QRect(deviceText.left(), deviceText.top() + row * smallLine, deviceText.width(), smallLine),
        leading, firstDefect(repair), small, ui::theme::TextSecondary);

    // Footer: date, total, print.
    const QRect print = printRect(option.rect, direction);
    drawPrintButton(p, print, m_printing->contains(textOf(repair, "name")), hovered);
    // The footer shares the button's height and top edge and stops 8 pixels short of the button.
    const QRect footer(inner.left(), print.top(), inner.width() - print.width() - 8,
                       print.height());
    // In right-to-left cards the button is on the left, so the footer moves right past it.
    const QRect footerText = rtl ? footer.translated(print.width() + 8, 0) : footer;
    drawLine(p, footerText, leading, shortDate(repair), small, ui::theme::Muted);
    // Date and total share one rectangle, aligned to opposite sides.
    drawLine(p, footerText, trailing, totalRounded(repair), bold, ui::theme::Text);
    p->restore();
}

QString rowPrintText() {
    return i18n().t(QStringLiteral("board.printTicket"));
}

QString cardPrintText() {
    return i18n().t(QStringLiteral("board.print"));
}

bool RepairRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The rectangle is recomputed with printRect, the same function paint uses to place the
    // button.
    if (showPrintTip(event, view, printRect(option.rect, view->layoutDirection()),
                     rowPrintText())) {
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool RepairCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (showPrintTip(event, view, printRect(option.rect, view->layoutDirection()),
                     cardPrintText())) {
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace kelvaro::pages::repairs
