/*
 * Builds the expanded panel shown for one sale, all at construction and with no state kept
 * afterwards. A grid shows four figures, titles in the top row and values below. An optional
 * loyalty line follows, then a table of the sale's lines under a header row, an optional notes
 * card, and a print button at the trailing end. The button's click is passed on as printRequested.
 * Every text goes through the local text helper, so each piece is a plain-text label with an
 * object name and a text role.
 */
#include "pages/sales/SaleDetailsWidget.h"

#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/sales/SalesHistoryLogic.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::sales {

namespace {

// PlainText keeps names, notes and other typed values from being read as rich text. The object
// name and role are set before the caller places the label in a layout.
QLabel* text(const QString& value, const char* name, ui::TextRole role, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    ui::setTextRole(label, role);
    return label;
}

} // namespace

SaleDetailsWidget::SaleDetailsWidget(const Sale& sale, const QList<SaleItem>& items,
                                     QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("saleDetails"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(60, 8, 16, 16);
    column->setSpacing(10);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(24);
    // Each cell holds a title, its value text and the object name of the value label. The cell's
    // index becomes its grid column. The paid cell joins two amounts: paid 50 and change 12.5 read
    // "50.00 / " followed by money::format(12.5).
    const QList<std::tuple<QString, QString, const char*>> cells{
        {i18n().t(QStringLiteral("common.subtotal")), money::format(sale.subtotal), "saleSubtotal"},
        {i18n().t(QStringLiteral("counter.vat")), money::format(sale.taxAmount), "saleTax"},
        {i18n().t(QStringLiteral("counter.payment")), methodLabel(sale.paymentMethod),
         "saleMethod"},
        {i18n().t(QStringLiteral("salesHistory.receivedChange")),
         QString::number(sale.paidAmount, 'f', 2) + QStringLiteral(" / ") +
             money::format(sale.changeAmount),
         "salePaid"},
    };
    for (int i = 0; i < cells.size(); ++i) {
        const auto& [title, value, name] = cells.at(i);
        figures->addWidget(text(title, "saleFigureTitle", ui::TextRole::Muted, this), 0, i);
        figures->addWidget(text(value, name, ui::TextRole::Strong, this), 1, i);
    }
    column->addLayout(figures);

    // The points line appears only when at least one count is positive, and each part only when
    // its own count is. For example, earned 12 and used 0 gives just "+12" with its translated
    // suffix. The stretch keeps the parts together at the leading edge.
    if (sale.loyaltyPointsEarned > 0 || sale.loyaltyPointsUsed > 0) {
        auto* points = new QHBoxLayout;
        if (sale.loyaltyPointsEarned > 0) {
            points->addWidget(text(QStringLiteral("+") + QString::number(sale.loyaltyPointsEarned) +
                                       i18n().t(QStringLiteral("salesHistory.pointsEarned")),
                                   "salePointsEarned", ui::TextRole::Body, this));
        }
        if (sale.loyaltyPointsUsed > 0) {
            points->addWidget(text(QStringLiteral("-") + QString::number(sale.loyaltyPointsUsed) +
                                       i18n().t(QStringLiteral("salesHistory.pointsUsed")),
                                   "salePointsUsed", ui::TextRole::Body, this));
        }
        points->addStretch(1);
        column->addLayout(points);
    }

    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(16);
    // Column 0, the item names, takes all the spare width, so the three number columns stay
    // compact at the trailing side.
    lines->setColumnStretch(0, 1);
    const QStringList heads{i18n().t(QStringLiteral("salesHistory.item")),
                            i18n().t(QStringLiteral("counter.qty")),
                            i18n().t(QStringLiteral("salesHistory.unitPrice")),
                            i18n().t(QStringLiteral("common.total"))};
    for (int c = 0; c < heads.size(); ++c) {
        auto* head = text(heads.at(c), "saleLinesHead", ui::TextRole::Muted, this);
        // The item head keeps the leading alignment; the quantity, unit price and total heads
        // align right to match their values.
        if (c > 0) {
            head->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        lines->addWidget(head, 0, c);
    }
    // Item i goes to grid row i + 1 because row 0 holds the heads. The name cell is a vertical
    // stack so that a discount can sit under the name.
    for (int i = 0; i < items.size(); ++i) {
        const SaleItem& item = items.at(i);
        auto* name = new QVBoxLayout;
        name->setSpacing(0);
        name->addWidget(text(item.itemName, "saleLineName", ui::TextRole::Body, this));
        // Discounts of 0.005 or less count as none. A discount of 0.004 adds no line, while 1.5
        // adds the translated label followed by "1.50".
        if (item.discountAmount > 0.005) {
            name->addWidget(text(i18n().t(QStringLiteral("salesHistory.discount")) +
                                     QString::number(item.discountAmount, 'f', 2),
                                 "saleLineDiscount", ui::TextRole::Muted, this));
        }
        lines->addLayout(name, i + 1, 0);
        const QStringList values{QString::number(item.quantity),
                                 QString::number(item.unitPrice, 'f', 2),
                                 QString::number(item.total, 'f', 2)};
        for (int c = 0; c < values.size(); ++c) {
            auto* value = text(values.at(c), "saleLineValue", ui::TextRole::Body, this);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lines->addWidget(value, i + 1, c + 1);
        }
    }
    column->addLayout(lines);

    // The card appears only when notes exist and are not empty. The note label is a child of the
    // card and wraps, so a long note grows the card's height rather than its width.
    if (sale.notes && !sale.notes->isEmpty()) {
        auto* notes = new ui::Card(this);
        notes->setObjectName(QStringLiteral("saleNotes"));
        notes->setProperty("tone", QString::fromLatin1(ui::toneName(ui::Tone::Warning)));
        auto* note = text(*sale.notes, "saleNotesText", ui::TextRole::Body, notes);
        note->setWordWrap(true);
        notes->body()->addWidget(note);
        column->addWidget(notes);
    }

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* print = new QPushButton(i18n().t(QStringLiteral("common.print")), this);
    print->setObjectName(QStringLiteral("saleDetailsPrint"));
    // Appending the transaction id gives each sale's print button a distinct accessible name.
    print->setAccessibleName(i18n().t(QStringLiteral("salesHistory.printNamed")) +
                             sale.transactionId);
    ui::setButtonKind(print, ui::ButtonKind::Secondary);
    actions->addWidget(print);
    column->addLayout(actions);
    // The widget does no printing itself; whoever listens to printRequested handles the reprint.
    connect(print, &QPushButton::clicked, this, &SaleDetailsWidget::printRequested);
}

} // namespace kelvaro::sales
