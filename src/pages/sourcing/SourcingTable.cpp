/*
 * Turns sourcing lines, each a JSON object with string fields such as status, ordered_at and
 * repair_id, into a seven-column Qt table and paints its cells. The model keeps the lines, answers
 * the same text for the display and accessible roles, and hands the whole object to the delegate
 * under LineRole. The delegate draws the date, repair, status and action cells itself and leaves
 * part and price cells to the default painting. The free functions derive status text, dates and
 * available actions from a line, so model text, painted cells and the button rectangles from
 * buttons agree.
 */
#include "pages/sourcing/SourcingTable.h"

#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "i18n/Money.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace kelvaro::pages::sourcing {

namespace {

// A missing key or a non-string value gives an empty string, which every caller below treats like
// an unknown status or an unparseable date.
QString textOf(const QJsonObject& line, const char* key) {
    return line.value(QLatin1String(key)).toString();
}

// Tries ISO 8601 with milliseconds first, then the plain "yyyy-MM-dd HH:mm:ss" form, which carries
// no offset and is read as UTC. If both fail the result stays invalid through toLocalTime, and
// every caller checks isValid before formatting.
QDateTime moment(const QString& iso) {
    QDateTime when = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!when.isValid()) {
        when = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        when.setTimeZone(QTimeZone::utc());
    }
    return when.toLocalTime();
}

// Keyed on the stored English status, not on its translation, so the badge colour does not change
// with the interface language; Cancelled and any unknown value fall to Neutral.
ui::Tone statusTone(const QString& status) {
    if (status == QLatin1String("Ordered")) {
        return ui::Tone::Info;
    }
    if (status == QLatin1String("Shipped")) {
        return ui::Tone::Warning;
    }
    if (status == QLatin1String("Received")) {
        return ui::Tone::Success;
    }
    return ui::Tone::Neutral;
}

// Draws one line only: no wrapping, and text wider than the rectangle is cut with an ellipsis at
// the end. The direction follows the text itself, so an Arabic value reads right to left even in a
// left-to-right cell.
void drawText(QPainter* p, const QRect& rect, Qt::Alignment alignment, const QString& text,
              const QFont& font, const QColor& colour) {
    p->setFont(font);
    p->setPen(colour);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p->drawText(QRectF(rect), QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()),
                option);
}

} // namespace

// The list order is the button order: Receive always comes before Ship. Ordered gives [Receive,
// Ship], Shipped gives [Receive], Received and Cancelled give none, and an empty or unknown status
// gives [Receive].
QList<Action> actionsFor(const QJsonObject& line) {
    const QString status = textOf(line, "status");
    QList<Action> actions;
    if (status != QLatin1String("Received") && status != QLatin1String("Cancelled")) {
        actions.append(Action::Receive);
    }
    if (status == QLatin1String("Ordered")) {
        actions.append(Action::Ship);
    }
    return actions;
}

// Anything other than Receive is labelled with the same key as the Shipped status.
QString actionText(Action action) {
    return i18n().t(action == Action::Receive ? QStringLiteral("sourcingScreen.receive")
                                              : QStringLiteral("sourcingScreen.shipped"));
}

QString statusText(const QString& status) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("Ordered"), QStringLiteral("sourcingScreen.ordered")},
        {QStringLiteral("Shipped"), QStringLiteral("sourcingScreen.shipped")},
        {QStringLiteral("Received"), QStringLiteral("sourcingScreen.received")},
        {QStringLiteral("Cancelled"), QStringLiteral("sourcingScreen.cancelled")}};
    // A status missing from the table, including an empty one, is shown as stored rather than
    // translated.
    const auto key = keys.constFind(status);
    return key == keys.constEnd() ? status : i18n().t(*key);
}

QString orderedDay(const QString& iso) {
    const QDateTime when = moment(iso);
    // An unparseable value is shown raw here, while orderedTime gives an empty string for it, so
    // the Date column then reads the raw value followed by a space.
    return when.isValid() ? labels::dateTime(when, QStringLiteral("dd MMM yyyy")) : iso;
}

QString orderedTime(const QString& iso) {
    const QDateTime when = moment(iso);
    return when.isValid() ? when.toString(QStringLiteral("HH:mm")) : QString();
}

QString receivedText(const QJsonObject& line) {
    // A missing or unparseable received_at shows "--" in place of the day and month, and the
    // sentence itself still comes from the receivedOn translation.
    const QDateTime when = moment(textOf(line, "received_at"));
    return i18n().t(
        QStringLiteral("sourcingScreen.receivedOn"),
        {{QStringLiteral("date"),
          when.isValid() ? when.toString(QStringLiteral("dd/MM")) : QStringLiteral("--")}});
}

SourcingTableModel::SourcingTableModel(QObject* parent)
    : QAbstractTableModel(parent) {}

// A full reset rather than row inserts: views drop every index, selection and hover they held,
// which is what a line list that was narrowed or reordered elsewhere needs.
void SourcingTableModel::setLines(QList<QJsonObject> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int SourcingTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so only the invisible root has rows and no cell has children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int SourcingTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SourcingTableModel::data(const QModelIndex& index, int role) const {
    // Guards against indexes kept from before a reset, which could point past the current list.
    if (!index.isValid() || index.row() >= m_lines.size()) {
        return {};
    }
    const QJsonObject& line = m_lines.at(index.row());
    // The delegate paints from the raw object, so it can read fields such as status and
    // received_at that no column text carries unchanged.
    if (role == LineRole) {
        return line;
    }
    // Accessible text is the display text, so screen readers get the same summary as the cells,
    // including the Actions column.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
        return {};
    }
    switch (index.column()) {
    case Date:
        // One string of "day time" for the display role; the delegate instead paints the two parts
        // on separate lines.
        return QString(orderedDay(textOf(line, "ordered_at")) + QLatin1Char(' ') +
                       orderedTime(textOf(line, "ordered_at")));
    case Repair:
        // Only the first eight characters of the id are shown, for example "#3f9a1c2e" for an id
        // starting "3f9a1c2e-".
        return QString(QStringLiteral("#") + textOf(line, "repair_id").left(8));
    case Part:
        return textOf(line, "item_name");
    case SupplierPrice:
        return money::format(line.value(QStringLiteral("supplier_price")).toDouble());
    case SellingPrice:
        return money::format(line.value(QStringLiteral("selling_price")).toDouble());
    case Status:
        return statusText(textOf(line, "status"));
    // The text lists the button labels, joined by ", ", plus the reception note for received
    // lines, so the cell has a readable value even though it is painted as buttons.
    case Actions: {
        QStringList texts;
        for (Action action : actionsFor(line)) {
            texts.append(actionText(action));
        }
        if (textOf(line, "status") == QLatin1String("Received")) {
            texts.append(receivedText(line));
        }
        return texts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

QVariant SourcingTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and other roles fall back to the base class behaviour.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // One key per Column value in enum order, seven in all, so a section number indexes this array
    // directly.
    static const char* const titles[] = {"common.date",          "sourcingScreen.repair",
                                         "sourcingScreen.part",  "sourcingScreen.cost",
                                         "sourcingScreen.price", "common.status",
                                         "common.actions"};
    if (section < 0 || section >= int(std::size(titles))) {
        return {};
    }
    return i18n().t(QLatin1String(titles[section]));
}

QSize SourcingDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // Every row gets the fixed RowHeight whatever the font, which the two-line date and the
    // 30-pixel buttons are laid out for.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowHeight);
    if (index.column() == SourcingTableModel::Actions) {
        const QJsonObject line = index.data(SourcingTableModel::LineRole).toJsonObject();
        int width = 16;
        // The buttons are laid out in a wide throwaway cell at the origin, left to right, so the
        // rightmost edge plus an 8-pixel margin is the width they need. For example, one button
        // 100 wide sits at x 8, ends at 107, and needs 115.
        for (const auto& [action, rect] :
             buttons(line, QRect(0, 0, 1000, RowHeight), option.font, Qt::LeftToRight)) {
            width = std::max(width, rect.right() + 8);
        }
        // The column is also made wide enough for the reception note with a sample "00/00" date
        // plus 24 pixels, since received lines show that note instead of buttons.
        size.setWidth(
            std::max(width, QFontMetrics(option.font)
                                    .horizontalAdvance(i18n().t(
                                        QStringLiteral("sourcingScreen.receivedOn"),
                                        {{QStringLiteral("date"), QStringLiteral("00/00")}})) +
                                24));
    }
    return size;
}

// Buttons are 30 pixels high, centred on the cell vertically, each as wide as its label plus 20,
// with 8 pixels before the first and between neighbours. Both sizeHint and paint call this, so
// measured and drawn buttons match.
QList<std::pair<Action, QRect>> SourcingDelegate::buttons(const QJsonObject& line,
                                                          const QRect& cell, const QFont& font,
                                                          Qt::LayoutDirection direction) {
    QList<std::pair<Action, QRect>> placed;
    const QFontMetrics metrics(font);
    int offset = 8;
    for (Action action : actionsFor(line)) {
        const int width = metrics.horizontalAdvance(actionText(action)) + 20;
        const int height = 30;
        const int x =
            direction == Qt::RightToLeft ? cell.right() - offset - width + 1 : cell.left() + offset;
        placed.append({action, QRect(x, cell.center().y() - height / 2, width, height)});
        offset += width + 8;
    }
    return placed;
}

void SourcingDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QJsonObject line = index.data(SourcingTableModel::LineRole).toJsonObject();
    const int column = index.column();
    // Part and price cells use the standard painting, forced to the leading side so plain and
    // painted columns line up in both directions.
    if (column == SourcingTableModel::Part || column == SourcingTableModel::SupplierPrice ||
        column == SourcingTableModel::SellingPrice) {
        QStyleOptionViewItem plain = option;
        plain.displayAlignment = Qt::AlignLeading | Qt::AlignVCenter;
        QStyledItemDelegate::paint(p, plain, index);
        return;
    }
    // The custom branches change font, pen, brush and render hints; save and restore keep those
    // from leaking into cells painted later.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Only the custom cells fill the selection here, because the default painting skipped above
    // draws its own.
    if (option.state & QStyle::State_Selected) {
        p->fillRect(option.rect, ui::theme::PrimarySoft);
    }
    const bool rtl = option.direction == Qt::RightToLeft;
    const Qt::Alignment leading = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    // The text area is inset 8 pixels at the sides and 6 at top and bottom, while the buttons
    // below use the full cell rectangle, as sizeHint measured them.
    const QRect cell = option.rect.adjusted(8, 6, -8, -6);
    QFont small = option.font;
    // The second lines and the badge use a font 88 percent of the cell font's point size.
    small.setPointSizeF(option.font.pointSizeF() * 0.88);
    if (column == SourcingTableModel::Date) {
        // The inset cell is split in two equal halves: day on top in the normal colour, time below
        // in the smaller muted font.
        const int half = cell.height() / 2;
        const QString ordered = line.value(QStringLiteral("ordered_at")).toString();
        drawText(p, QRect(cell.left(), cell.top(), cell.width(), half), leading,
                 orderedDay(ordered), option.font, ui::theme::Text);
        drawText(p, QRect(cell.left(), cell.top() + half, cell.width(), half), leading,
                 orderedTime(ordered), small, ui::theme::Muted);
    } else if (column == SourcingTableModel::Repair) {
        QFont link = option.font;
        // The underline follows the mouse hover state, so the id looks like a link only under the
        // pointer.
        link.setUnderline(option.state & QStyle::State_MouseOver);
        drawText(p, cell, leading, index.data().toString(), link, ui::theme::Primary);
    } else if (column == SourcingTableModel::Status) {
        const QString status = index.data().toString();
        // The pill's text is the translated status while its colour comes from the stored one,
        // because statusTone only knows the English values.
        const ui::Tone tone =
            statusTone(textOf(index.data(SourcingTableModel::LineRole).toJsonObject(), "status"));
        const QFontMetrics metrics(small);
        const int width = metrics.horizontalAdvance(status) + 16;
        const int height = metrics.height() + 6;
        // The pill sits at the leading edge, as wide as the text plus 16 and as tall as a line
        // plus 6, and its corner radius of half the height rounds the ends fully.
        const QRect pill(rtl ? cell.right() - width + 1 : cell.left(),
                         cell.center().y() - height / 2, width, height);
        p->setPen(Qt::NoPen);
        p->setBrush(ui::theme::toneBackground(tone));
        p->drawRoundedRect(QRectF(pill), height / 2.0, height / 2.0);
        p->setFont(small);
        p->setPen(ui::theme::toneText(tone));
        p->drawText(pill, Qt::AlignCenter, status);
    } else if (column == SourcingTableModel::Actions) {
        // Received lines have no buttons, so the reception note takes the cell instead.
        if (line.value(QStringLiteral("status")).toString() == QLatin1String("Received")) {
            drawText(p, cell, leading, receivedText(line), small, ui::theme::SuccessText);
        }
        // Buttons use the same rectangle and font that sizeHint measured, with the view's
        // direction so right-to-left rows place them from the right.
        for (const auto& [action, rect] :
             buttons(line, option.rect, option.font, option.direction)) {
            // Receive is the filled primary button; Ship is a white button with a strong border.
            const bool primary = action == Action::Receive;
            p->setPen(primary ? Qt::NoPen : QPen(ui::theme::BorderStrong));
            p->setBrush(primary ? ui::theme::Primary : ui::theme::White);
            // The half-pixel inset keeps the antialiased border inside the button rectangle
            // instead of spreading over its edge.
            p->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5),
                               ui::theme::RadiusControl, ui::theme::RadiusControl);
            p->setFont(option.font);
            p->setPen(primary ? ui::theme::White : ui::theme::TextSecondary);
            p->drawText(rect, Qt::AlignCenter, actionText(action));
        }
    }
    p->restore();
}

} // namespace kelvaro::pages::sourcing
