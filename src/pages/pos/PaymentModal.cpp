/*
 * Builds the payment dialog: the amount due, a loyalty block for spending points, cash, card and
 * split tabs, and Cancel and Confirm. The page pushes figures in through openFor and setFigures.
 * The dialog keeps its own Payment draft in m_payment, updates it as fields are typed, and refresh
 * redraws every label and enables Confirm from canConfirm. Points are never applied here: they go
 * out as pointsRequested or maxPointsRequested, and the page answers with new figures. Confirm
 * emits confirmRequested with the draft, and Enter is routed through eventFilter.
 */
#include "pages/pos/PaymentModal.h"

#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "records/Amounts.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pos {

namespace {

// Plain text format shows any markup in the string literally, and the role picks the label's
// styling.
QLabel* label(const QString& text, const char* name, QWidget* parent,
              ui::TextRole role = ui::TextRole::Body) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    ui::setTextRole(l, role);
    return l;
}

// The accessible name copies the visible text. Callers may override it, as the quick-amount
// buttons do.
QPushButton* button(const QString& text, const char* name, QWidget* parent,
                    ui::ButtonKind kind = ui::ButtonKind::Secondary) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(text);
    // Enter on a focused button presses that button; elsewhere it confirms.
    b->setAutoDefault(true);
    ui::setButtonKind(b, kind);
    return b;
}

// The field gets an accessible name but no visible label of its own. Callers add placeholders or
// form rows.
QLineEdit* field(const QString& accessibleName, const char* name, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(name));
    f->setAccessibleName(accessibleName);
    return f;
}

} // namespace

PaymentModal::PaymentModal(QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md) {
    setObjectName(QStringLiteral("paymentModal"));
    setTitle(i18n().t(QStringLiteral("counter.payment")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);

    auto* due = new QHBoxLayout;
    due->addWidget(label(i18n().t(QStringLiteral("counter.amountDue")), "paymentDueLabel", content,
                         ui::TextRole::Muted));
    due->addStretch(1);
    m_total = label({}, "paymentTotal", content, ui::TextRole::Amount);
    due->addWidget(m_total);
    column->addLayout(due);
    m_toEarn = label({}, "paymentPointsToEarn", content, ui::TextRole::Muted);
    column->addWidget(m_toEarn);

    m_loyalty = new QWidget(content);
    m_loyalty->setObjectName(QStringLiteral("paymentLoyalty"));
    auto* loyalty = new QVBoxLayout(m_loyalty);
    loyalty->setContentsMargins(0, 0, 0, 0);
    loyalty->addWidget(label(i18n().t(QStringLiteral("counter.loyaltyPoints")),
                             "paymentLoyaltyTitle", m_loyalty, ui::TextRole::SectionTitle));
    auto* balanceRow = new QHBoxLayout;
    m_available = label({}, "paymentPointsAvailable", m_loyalty);
    m_value = label({}, "paymentPointsValue", m_loyalty, ui::TextRole::Muted);
    balanceRow->addWidget(m_available);
    balanceRow->addStretch(1);
    balanceRow->addWidget(m_value);
    loyalty->addLayout(balanceRow);
    auto* pointsRow = new QHBoxLayout;
    m_points =
        field(i18n().t(QStringLiteral("counter.pointsToConvert")), "paymentPointsField", m_loyalty);
    m_points->setPlaceholderText(i18n().t(QStringLiteral("counter.pointsToConvert")));
    pointsRow->addWidget(m_points, 1);
    pointsRow->addWidget(label(i18n().t(QStringLiteral("counter.pts")), "paymentPointsUnit",
                               m_loyalty, ui::TextRole::Muted));
    m_maxPoints = button(i18n().t(QStringLiteral("counter.useMax")), "paymentMaxPoints", m_loyalty);
    m_cancelPoints = button(i18n().t(QStringLiteral("common.cancel")), "paymentCancelPoints",
                            m_loyalty, ui::ButtonKind::Ghost);
    pointsRow->addWidget(m_maxPoints);
    pointsRow->addWidget(m_cancelPoints);
    loyalty->addLayout(pointsRow);
    m_applied = label({}, "paymentPointsApplied", m_loyalty, ui::TextRole::Strong);
    loyalty->addWidget(m_applied);
    column->addWidget(m_loyalty);

    auto* tabs = new QHBoxLayout;
    auto* group = new QButtonGroup(content);
    m_cashTab = button(i18n().t(QStringLiteral("values.method.cash")), "paymentCashTab", content);
    m_cardTab = button(i18n().t(QStringLiteral("values.method.card")), "paymentCardTab", content);
    m_splitTab =
        button(i18n().t(QStringLiteral("values.method.split")), "paymentSplitTab", content);
    // The three tabs sit in one exclusive button group. setMethod also sets each checked state
    // explicitly, so the visible tab always follows m_payment.method.
    for (QPushButton* tab : {m_cashTab, m_cardTab, m_splitTab}) {
        tab->setCheckable(true);
        group->addButton(tab);
        tabs->addWidget(tab);
    }
    column->addLayout(tabs);

    m_methods = new QStackedWidget(content);
    auto* cash = new QWidget(m_methods);
    auto* cashColumn = new QVBoxLayout(cash);
    cashColumn->setContentsMargins(0, 0, 0, 0);
    cashColumn->addWidget(
        label(i18n().t(QStringLiteral("counter.received")), "paymentReceivedLabel", cash));
    m_received = field(i18n().t(QStringLiteral("counter.received")), "paymentReceived", cash);
    m_received->setPlaceholderText(QStringLiteral("0.00"));
    cashColumn->addWidget(m_received);
    auto* quick = new QGridLayout;
    // Six amounts in a four-column grid: 5, 10, 20 and 50 fill row 0, and 100 and 200 take row 1
    // columns 0 and 1. Exact then spans row 1 columns 2 and 3.
    const QList<int> amounts{5, 10, 20, 50, 100, 200};
    for (int i = 0; i < amounts.size(); ++i) {
        const int amount = amounts.at(i);
        // The mark keeps "50 TND" in that order inside a right-to-left dialog.
        auto* b = button(QChar(0x200E) + QString::number(amount) + QStringLiteral(" TND"),
                         "paymentQuickAmount", cash);
        b->setAccessibleName(QString::number(amount) + QStringLiteral(" TND"));
        // setText does not emit textEdited, so the draft's received amount and the unreadable flag
        // are set by hand here. Without that, the typed-text handler would never see the quick
        // amount.
        connect(b, &QPushButton::clicked, this, [this, amount] {
            m_received->setText(QString::number(amount));
            m_payment.received = amount;
            m_unreadable = false;
            refresh();
        });
        quick->addWidget(b, i / 4, i % 4);
    }
    auto* exact = button(i18n().t(QStringLiteral("counter.exact")), "paymentExact", cash);
    // Received becomes exactly the total. The field shows it formatted without a currency, so it
    // reads back as a plain amount if edited.
    connect(exact, &QPushButton::clicked, this, [this] {
        m_payment.received = m_figures.total;
        m_unreadable = false;
        m_received->setText(money::format(m_figures.total, money::Currency::None));
        refresh();
    });
    quick->addWidget(exact, 1, 2, 1, 2);
    cashColumn->addLayout(quick);
    m_change = label({}, "paymentChange", cash, ui::TextRole::Amount);
    cashColumn->addWidget(m_change);
    m_methods->addWidget(cash);

    auto* card = new QWidget(m_methods);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(label(i18n().t(QStringLiteral("counter.cardPayment")), "paymentCardTitle",
                                card, ui::TextRole::Strong));
    cardColumn->addWidget(label(i18n().t(QStringLiteral("counter.confirmOnTerminal")),
                                "paymentCardHint", card, ui::TextRole::Muted));
    m_methods->addWidget(card);

    auto* split = new QWidget(m_methods);
    auto* splitForm = new QFormLayout(split);
    splitForm->setContentsMargins(0, 0, 0, 0);
    m_splitCash = field(i18n().t(QStringLiteral("values.method.cash")), "paymentSplitCash", split);
    m_splitCard = field(i18n().t(QStringLiteral("values.method.card")), "paymentSplitCard", split);
    splitForm->addRow(i18n().t(QStringLiteral("values.method.cash")), m_splitCash);
    splitForm->addRow(i18n().t(QStringLiteral("values.method.card")), m_splitCard);
    m_splitTotal = label({}, "paymentSplitTotal", split, ui::TextRole::Strong);
    splitForm->addRow(m_splitTotal);
    m_methods->addWidget(split);
    column->addWidget(m_methods);

    auto* buttons = new QDialogButtonBox(content);
    m_cancel = button(i18n().t(QStringLiteral("common.cancel")), "paymentCancel", buttons);
    m_confirm = button(i18n().t(QStringLiteral("counter.confirm")), "paymentConfirm", buttons,
                       ui::ButtonKind::Primary);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    setContent(content);
    // Enter anywhere in the dialog confirms (fields pass it on to their parent); in the points
    // field it only applies the points.
    content->installEventFilter(this);
    m_points->installEventFilter(this);

    connect(m_cashTab, &QPushButton::clicked, this, [this] { setMethod(QStringLiteral("cash")); });
    connect(m_cardTab, &QPushButton::clicked, this, [this] { setMethod(QStringLiteral("card")); });
    connect(m_splitTab, &QPushButton::clicked, this,
            [this] { setMethod(QStringLiteral("split")); });
    // The flag is raised around the emit. If the page answers with setFigures during the emit, the
    // text being typed is left untouched. Example: "12.9" with a balance of 10 asks for 10 points.
    connect(m_points, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_typingPoints = true;
        emit pointsRequested(clampPoints(text, m_figures.balance));
        m_typingPoints = false;
    });
    // On leaving the field, the text snaps to the points the page actually applied, or goes empty
    // when none were.
    connect(m_points, &QLineEdit::editingFinished, this, [this] {
        m_points->setText(m_figures.pointsUsed > 0 ? QString::number(m_figures.pointsUsed)
                                                   : QString());
    });
    connect(m_maxPoints, &QPushButton::clicked, this, &PaymentModal::maxPointsRequested);
    connect(m_cancelPoints, &QPushButton::clicked, this, [this] { emit pointsRequested(0); });
    // Money that cannot be read keeps Confirm disabled: it is never taken as 0.
    connect(m_received, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The draft keeps 0 for an unreadable amount, but m_unreadable still blocks Confirm
        // through canConfirm.
        const std::optional<double> received = money::read(text, money::Optional).amount;
        m_unreadable = !received;
        m_payment.received = received.value_or(0);
        refresh();
    });
    // Typing one half sets the other to what is left of the total.
    connect(m_splitCash, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Example: with a total of 80, typing 30 cash sets card to 50. Typing 100 cash sets card
        // to max(-20, 0) = 0, so the split total shows 100.
        const std::optional<double> cash = money::read(text, money::Optional).amount;
        m_unreadable = !cash;
        m_payment.cash = cash.value_or(0);
        m_payment.card = std::max(m_figures.total - m_payment.cash, 0.0);
        m_splitCard->setText(money::format(m_payment.card, money::Currency::None));
        refresh();
    });
    connect(m_splitCard, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<double> card = money::read(text, money::Optional).amount;
        m_unreadable = !card;
        m_payment.card = card.value_or(0);
        m_payment.cash = std::max(m_figures.total - m_payment.card, 0.0);
        m_splitCash->setText(money::format(m_payment.cash, money::Currency::None));
        refresh();
    });
    // Cancel only closes the dialog; nothing is emitted to the page.
    connect(m_cancel, &QPushButton::clicked, this, &PaymentModal::close);
    connect(m_confirm, &QPushButton::clicked, this, &PaymentModal::confirm);
}

// Installed on the content widget and on the points field. Enter in the points field emits
// editingFinished so the text snaps to the applied points. Returning true keeps that Enter from
// reaching the content filter and confirming. Any other event goes to the Modal's own filter.
bool PaymentModal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_points) {
                emit m_points->editingFinished();
            } else {
                confirm();
            }
            return true;
        }
    }
    return ui::Modal::eventFilter(watched, event);
}

// Clears every trace of an earlier sale: the draft, the unreadable flag, all amount fields and a
// busy state left by setSaving. setMethod then shows the cash tab and refreshes before the dialog
// opens.
void PaymentModal::openFor(const Figures& figures) {
    m_figures = figures;
    m_payment = {};
    m_payment.method = QStringLiteral("cash");
    m_payment.cash = figures.total;
    m_unreadable = false;
    m_received->clear();
    m_splitCash->clear();
    m_splitCard->clear();
    m_points->setText(figures.pointsUsed > 0 ? QString::number(figures.pointsUsed) : QString());
    setSaving(false);
    setMethod(QStringLiteral("cash"));
    open();
    m_received->setFocus();
}

void PaymentModal::setFigures(const Figures& figures) {
    // Example: total 100 split 50/50, then 20 points at 0.01 lower it to 99.80. presetSplit then
    // gives 49 cash and 50.80 card, and 100 is no longer counted against 99.80.
    const bool totalChanged = figures.total != m_figures.total;
    m_figures = figures;
    // Halves of the old total would be paid against the new one (points applied after "Mixte").
    if (totalChanged && m_payment.method == QLatin1String("split")) {
        presetSplit();
    }
    // While the user types or the field has focus, the figures still update, but the digits under
    // the cursor are not rewritten.
    if (!m_typingPoints && !m_points->hasFocus()) {
        m_points->setText(figures.pointsUsed > 0 ? QString::number(figures.pointsUsed) : QString());
    }
    refresh();
}

// While saving, closing, Cancel and Confirm are all blocked. refresh disables Confirm and
// confirm() also returns early, so neither Enter nor a click can send a second confirmRequested.
void PaymentModal::setSaving(bool saving) {
    m_saving = saving;
    setCloseEnabled(!saving);
    ui::setBusy(m_confirm, saving);
    m_cancel->setEnabled(!saving);
    refresh();
}

void PaymentModal::setMethod(const QString& method) {
    // Switching method clears the unreadable flag, so a bad amount typed on one tab does not block
    // another.
    m_payment.method = method;
    m_unreadable = false;
    if (method == QLatin1String("split")) {
        presetSplit();
    }
    m_cashTab->setChecked(method == QLatin1String("cash"));
    m_cardTab->setChecked(method == QLatin1String("card"));
    m_splitTab->setChecked(method == QLatin1String("split"));
    // The stack index follows the addWidget order: cash 0, card 1, split 2. Any other method
    // string lands on the split page.
    m_methods->setCurrentIndex(method == QLatin1String("cash")   ? 0
                               : method == QLatin1String("card") ? 1
                                                                 : 2);
    // The card tab moves focus nowhere: it has no field.
    if (method == QLatin1String("cash")) {
        m_received->setFocus();
    } else if (method == QLatin1String("split")) {
        m_splitCash->setFocus();
    }
    refresh();
}

void PaymentModal::presetSplit() {
    // Both halves and both fields are overwritten from the current total, so earlier typed halves
    // are discarded.
    const auto [cash, card] = splitPreset(m_figures.total);
    m_payment.cash = cash;
    m_payment.card = card;
    m_unreadable = false;
    m_splitCash->setText(money::format(cash, money::Currency::None));
    m_splitCard->setText(money::format(card, money::Currency::None));
}

bool PaymentModal::canConfirm() const {
    // Card is always confirmable, and an unreadable amount blocks only cash and split.
    if (m_unreadable && m_payment.method != QLatin1String("card")) {
        return false;
    }
    if (m_payment.method == QLatin1String("cash")) {
        return repo::amountReaches(m_payment.received, m_figures.total);
    }
    if (m_payment.method == QLatin1String("split")) {
        return repo::amountReaches(m_payment.cash + m_payment.card, m_figures.total);
    }
    return true;
}

// Every label is recomputed from m_figures and m_payment, so calling this after any change is
// enough. Points value example: a balance of 250 at 0.01 shows 2.50.
void PaymentModal::refresh() {
    m_total->setText(money::format(m_figures.total));
    m_toEarn->setVisible(m_figures.loyaltyEnabled && m_figures.pointsToEarn > 0);
    m_toEarn->setText(QStringLiteral("+") + QString::number(m_figures.pointsToEarn) +
                      i18n().t(QStringLiteral("counter.pointsToEarn")));
    m_loyalty->setVisible(m_figures.offerPoints);
    m_available->setText(QString::number(m_figures.balance) +
                         i18n().t(QStringLiteral("counter.pointsAvailable")));
    m_value->setText(i18n().t(QStringLiteral("counter.value")) +
                     money::format(double(m_figures.balance) * m_figures.redeemRate));
    m_cancelPoints->setVisible(m_figures.pointsUsed > 0);
    m_applied->setVisible(m_figures.pointsUsed > 0);
    m_applied->setText(i18n().t(QStringLiteral("counter.discountApplied")) +
                       money::format(m_figures.loyaltyDiscount));
    // Change appears only when the received amount reaches the total and is positive. Example: 50
    // received on 43.50 due shows 6.50.
    const bool enough = repo::amountReaches(m_payment.received, m_figures.total);
    m_change->setVisible(enough && m_payment.received > 0);
    m_change->setText(i18n().t(QStringLiteral("counter.change")) +
                      money::format(std::max(m_payment.received - m_figures.total, 0.0)));
    m_splitTotal->setText(i18n().t(QStringLiteral("counter.totalColon")) +
                          money::format(m_payment.cash + m_payment.card));
    m_confirm->setEnabled(!m_saving && canConfirm());
}

void PaymentModal::confirm() {
    // The page checks the amount again ("Montant insuffisant").
    if (m_saving) {
        return;
    }
    emit confirmRequested(m_payment);
}

} // namespace kelvaro::pos
