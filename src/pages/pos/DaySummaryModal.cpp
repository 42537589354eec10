/*
 * Builds the day-summary dialog. The constructor sets the title and an empty column that lasts for
 * the dialog's lifetime. Each call of openWith discards the previous body, lays out a new one from
 * a DailySummary, and then opens the dialog. The body holds six figure cards in a grid of three
 * columns, then a discount line only when discounts were given, then a card of the top products
 * with their quantity and total.
 */
#include "pages/pos/DaySummaryModal.h"

#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/pos/PosLogic.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro::pos {

namespace {

// Makes a label with an object name and a text role. The plain-text format shows product names and
// amounts literally, so characters in them that look like markup are never rendered as markup.
QLabel* text(const QString& value, const char* name, ui::TextRole role, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    ui::setTextRole(label, role);
    return label;
}

} // namespace

DaySummaryModal::DaySummaryModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg) {
    setObjectName(QStringLiteral("daySummaryModal"));
    setTitle(i18n().t(QStringLiteral("counter.daySummary")));
    auto* content = new QWidget;
    // m_column stays for the dialog's whole life; only m_body is swapped on each open.
    m_column = new QVBoxLayout(content);
    setContent(content);
}

void DaySummaryModal::openWith(const DailySummary& s) {
    // Removes the previous summary's widgets so that opening the dialog again does not stack two
    // summaries. On the first open m_body is still null, and deleting null does nothing.
    delete m_body;
    m_body = new QWidget;
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* figures = new QGridLayout;
    figures->setSpacing(8);
    // Each cell is a title, its formatted value and the object name of the value label. The order
    // of the list sets each cell's place in the grid.
    const QList<std::tuple<QString, QString, const char*>> cells{
        {i18n().t(QStringLiteral("counter.turnover")), money::format(s.totalSales),
         "dayTotalSales"},
        {i18n().t(QStringLiteral("values.method.cash")), money::format(s.totalCash),
         "dayTotalCash"},
        {i18n().t(QStringLiteral("values.method.card")), money::format(s.totalCard),
         "dayTotalCard"},
        {i18n().t(QStringLiteral("counter.transactions")), QString::number(s.transactionCount),
         "dayTransactions"},
        {i18n().t(QStringLiteral("counter.items")), QString::number(s.itemsSold), "dayItemsSold"},
        {i18n().t(QStringLiteral("counter.averageCart")), money::format(s.averageTicket),
         "dayAverageTicket"},
    };
    for (int i = 0; i < cells.size(); ++i) {
        const auto& [title, value, name] = cells.at(i);
        auto* card = new ui::Card(m_body);
        card->body()->addWidget(text(title, "dayFigureTitle", ui::TextRole::Muted, card));
        card->body()->addWidget(text(value, name, ui::TextRole::Amount, card));
        // Six cells fill two rows of three: the cell at index 4 goes to row 4 / 3 = 1, column 4 %
        // 3 = 1.
        figures->addWidget(card, i / 3, i % 3);
    }
    column->addLayout(figures);
    // Amounts under 0.005 count as zero, so a rounding remainder such as 0.001 adds no discount
    // line.
    if (s.totalDiscount > 0.005) {
        column->addWidget(text(i18n().t(QStringLiteral("counter.discountsGiven")) +
                                   money::format(s.totalDiscount),
                               "dayDiscounts", ui::TextRole::Body, m_body));
    }
    // With no top products the card is left out entirely rather than shown empty.
    if (!s.topProducts.isEmpty()) {
        auto* top = new ui::Card(i18n().t(QStringLiteral("counter.topProducts")), m_body);
        for (const TopProduct& product : s.topProducts) {
            auto* row = new QHBoxLayout;
            row->addWidget(text(product.name, "dayTopName", ui::TextRole::Body, top), 1);
            // The quantity is shown with an "x" in front, e.g. "x3" for three units sold.
            row->addWidget(text(QStringLiteral("x") + QString::number(product.quantity),
                                "dayTopQuantity", ui::TextRole::Muted, top));
            row->addWidget(
                text(money::format(product.total), "dayTopTotal", ui::TextRole::Amount, top));
            top->body()->addLayout(row);
        }
        column->addWidget(top);
    }
    m_column->addWidget(m_body);
    open();
}

} // namespace kelvaro::pos
