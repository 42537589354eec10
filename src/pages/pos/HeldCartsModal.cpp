/*
 * Shows the held carts, one framed row of widgets per cart, and rebuilds the rows on each
 * setCarts. A row's Resume button emits resumeRequested with the whole cart, and its ✕ button
 * emits deleteRequested with the cart's id. The resume or deletion itself is left to whoever
 * connects. The constructor calls setCarts with an empty list, so the title shows a count of 0 and
 * the empty state is visible until carts arrive.
 */
#include "pages/pos/HeldCartsModal.h"

#include "components/ui/EmptyState.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/pos/PosLogic.h"
#include "pages/sales/SalesHistoryLogic.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pos {

HeldCartsModal::HeldCartsModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg) {
    setObjectName(QStringLiteral("heldCartsModal"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    // The empty state sits under the rows in the same column; setCarts toggles it, so only one of
    // rows or empty state has content.
    m_empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, content);
    m_empty->setObjectName(QStringLiteral("heldCartsEmpty"));
    m_empty->setTitle(i18n().t(QStringLiteral("counter.noHeldCart")));
    column->addWidget(m_empty);
    setContent(content);
    setCarts({});
}

void HeldCartsModal::setCarts(const QList<HeldCart>& carts) {
    // The count and a closing parenthesis follow the translated prefix, so three carts give the
    // prefix followed by "3)".
    setTitle(i18n().t(QStringLiteral("counter.heldCartsCount")) + QString::number(carts.size()) +
             QLatin1Char(')'));
    // Later: the list is rebuilt from the click of one of its own buttons.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Rows are hidden at once but deleted only after the current event returns. Deleting at
        // once would destroy the button whose clicked signal is still being delivered.
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        // takeAt hands the layout item to the caller, so it is deleted here even when it held no
        // widget.
        delete item;
    }
    for (const HeldCart& cart : carts) {
        m_rows->addWidget(makeRow(cart));
    }
    // With no carts only the empty state shows; otherwise it is hidden and the rows stand alone.
    m_empty->setVisible(carts.isEmpty());
}

QWidget* HeldCartsModal::makeRow(const HeldCart& cart) {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("heldCartRow"));
    row->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(row);
    auto* text = new QVBoxLayout;
    // Shared by all labels of the row. The labels are parented to the row, so deleting the row
    // frees them.
    const auto addLabel = [&](const QString& value, const char* name, ui::TextRole role) {
        auto* label = new QLabel(value, row);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        ui::setTextRole(label, role);
        text->addWidget(label);
    };
    addLabel(cart.name, "heldCartName", ui::TextRole::Strong);
    // The customer line is skipped when the cart has no customer, or when the name is present but
    // empty.
    if (cart.customerName && !cart.customerName->isEmpty()) {
        addLabel(*cart.customerName, "heldCartCustomer", ui::TextRole::Body);
    }
    // The amount is formatted without a currency and " TND" is appended, so a subtotal of 35 reads
    // as that number followed by " TND".
    addLabel(money::format(cart.subtotal, money::Currency::None) + QStringLiteral(" TND"),
             "heldCartSubtotal", ui::TextRole::Amount);
    // The detail line joins the number of lines, a translated separator, and the date and time at
    // which the cart was held.
    addLabel(QString::number(cart.items.size()) + i18n().t(QStringLiteral("counter.itemsDot")) +
                 sales::frenchDateTime(sales::saleMoment(cart.createdAt)),
             "heldCartDetail", ui::TextRole::Muted);
    layout->addLayout(text, 1);
    auto* resume = new QPushButton(i18n().t(QStringLiteral("counter.resume")), row);
    resume->setObjectName(QStringLiteral("heldCartResume"));
    // The accessible name adds the cart name, so a screen reader can tell apart the Resume buttons
    // of several rows.
    resume->setAccessibleName(resume->text() + QLatin1Char(' ') + cart.name);
    ui::setButtonKind(resume, ui::ButtonKind::Primary);
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("heldCartDelete"));
    remove->setText(QStringLiteral("✕"));
    remove->setToolTip(i18n().t(QStringLiteral("common.delete")));
    remove->setAccessibleName(i18n().t(QStringLiteral("counter.deleteNamed")) + cart.name);
    // StrongFocus lets the keyboard reach the tool button by Tab as well as by click.
    remove->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(resume);
    layout->addWidget(remove);
    // The cart is captured by value, so the signal carries the cart as it was when the row was
    // built, even after later calls of setCarts.
    connect(resume, &QPushButton::clicked, this, [this, cart] { emit resumeRequested(cart); });
    const QString id = cart.id;
    // Only the id is copied, since deletion needs nothing else from the cart.
    connect(remove, &QToolButton::clicked, this, [this, id] { emit deleteRequested(id); });
    return row;
}

} // namespace kelvaro::pos
