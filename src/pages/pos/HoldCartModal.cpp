/*
 * Dialog asking for an optional name before the current cart is put aside. openFor shows the line
 * count and total, then opens with the focus in the name field. The Hold button and Enter in the
 * field both emit holdRequested with the raw text. The owner then calls setSaving around the save
 * and reset after it succeeds. The name is cleared only by reset, so a name typed before a failed
 * save is still there when the dialog is shown again.
 */
#include "pages/pos/HoldCartModal.h"

#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/pos/PosLogic.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pos {

HoldCartModal::HoldCartModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Sm) {
    setObjectName(QStringLiteral("holdCartModal"));
    setTitle(i18n().t(QStringLiteral("counter.hold")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* nameLabel = new QLabel(i18n().t(QStringLiteral("counter.cartName")), content);
    nameLabel->setTextFormat(Qt::PlainText);
    column->addWidget(nameLabel);
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("holdCartName"));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("counter.cartNameHint")));
    m_name->setAccessibleName(nameLabel->text());
    // The buddy link lets the label's mnemonic move the focus to the field.
    nameLabel->setBuddy(m_name);
    column->addWidget(m_name);
    m_lines = new QLabel(content);
    m_lines->setObjectName(QStringLiteral("holdCartLines"));
    m_lines->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_lines, ui::TextRole::Muted);
    m_total = new QLabel(content);
    m_total->setObjectName(QStringLiteral("holdCartTotal"));
    m_total->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_total, ui::TextRole::Strong);
    column->addWidget(m_lines);
    column->addWidget(m_total);
    auto* buttons = new QDialogButtonBox(content);
    m_cancel = new QPushButton(i18n().t(QStringLiteral("common.cancel")), buttons);
    m_cancel->setObjectName(QStringLiteral("holdCartCancel"));
    m_hold = new QPushButton(i18n().t(QStringLiteral("counter.hold")), buttons);
    m_hold->setObjectName(QStringLiteral("holdCartConfirm"));
    for (QPushButton* b : {m_cancel, m_hold}) {
        b->setAccessibleName(b->text());
        // With autoDefault, Enter on a focused button presses that button.
        b->setAutoDefault(true);
    }
    ui::setButtonKind(m_hold, ui::ButtonKind::Primary);
    // Giving the buttons dialog roles lets QDialogButtonBox place Cancel and Hold in the
    // platform's order.
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_hold, QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    setContent(content);

    // Cancel only closes the dialog; no signal is emitted, and the name is kept.
    connect(m_cancel, &QPushButton::clicked, this, &HoldCartModal::close);
    // The text is passed on unchanged, empty or not; turning it into a cart name is left to the
    // receiver.
    connect(m_hold, &QPushButton::clicked, this, [this] { emit holdRequested(m_name->text()); });
    connect(m_name, &QLineEdit::returnPressed, this,
            [this] { emit holdRequested(m_name->text()); });
}

void HoldCartModal::openFor(int lines, double total) {
    m_lines->setText(i18n().t(QStringLiteral("counter.itemsColon")) + QString::number(lines));
    m_total->setText(i18n().t(QStringLiteral("counter.totalColon")) +
                     money::format(total, money::Currency::None) + QStringLiteral(" TND"));
    // Clears any busy state left by an earlier save, so a reopened dialog always starts with its
    // buttons usable.
    setSaving(false);
    open();
    // The focus is set after open so that typing goes straight into the name.
    m_name->setFocus();
}

void HoldCartModal::setSaving(bool saving) {
    // While saving, the dialog cannot be closed, Cancel is disabled and Hold shows as busy, so a
    // pending hold cannot be left half done from the dialog.
    setCloseEnabled(!saving);
    ui::setBusy(m_hold, saving);
    m_cancel->setEnabled(!saving);
}

void HoldCartModal::reset() {
    m_name->clear();
}

} // namespace kelvaro::pos
