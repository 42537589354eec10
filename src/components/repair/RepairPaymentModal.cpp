/*
 * Builds the repair payment dialog. openFor fills a summary of total, paid and balance and presets
 * the amount to the balance. Each edit of the amount runs refresh, which shows the over-balance
 * warning and the invalid hint and relabels and enables the confirm button. confirm sends the
 * method, the amount and any notes through useProcessRepairPayment and locks the dialog until the
 * request ends. Success closes the dialog and emits paid with the updated repair; failure unlocks
 * it for another try.
 */
#include "components/repair/RepairPaymentModal.h"

#include "components/repair/RepairFormat.h"
#include "components/ui/Style.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "utils/Futures.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::repair {

namespace {

// Labels here take their text at once and don't wrap.
QLabel* label(const QString& text, const char* name, QWidget* parent,
              ui::TextRole role = ui::TextRole::Body) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    ui::setTextRole(l, role);
    return l;
}

// Gives empty for a missing or non-string value, with no trimming.
QString text(const QJsonObject& repair, const char* key) {
    return repair.value(QLatin1String(key)).toString();
}

} // namespace

// Most texts are set once here in the current language; retranslateUi later resets only the
// invalid-amount hint and the confirm label.
RepairPaymentModal::RepairPaymentModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("repairPaymentModal"));
    setTitle(i18n().t(QStringLiteral("repairPayment.title")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);

    auto* summary = new QFrame(content);
    ui::setSurface(summary, ui::Surface::Subtle);
    auto* rows = new QFormLayout(summary);
    rows->setContentsMargins(12, 12, 12, 12);
    m_tracking = label({}, "paymentTracking", summary, ui::TextRole::Strong);
    m_customer = label({}, "paymentCustomer", summary);
    m_total = label({}, "paymentTotal", summary, ui::TextRole::Amount);
    m_paid = label({}, "paymentPaid", summary, ui::TextRole::Amount);
    m_balance = label({}, "paymentBalance", summary, ui::TextRole::Amount);
    rows->addRow(
        label(i18n().t(QStringLiteral("repairPayment.repair")), "", summary, ui::TextRole::Muted),
        m_tracking);
    rows->addRow(
        label(i18n().t(QStringLiteral("repairPayment.customer")), "", summary, ui::TextRole::Muted),
        m_customer);
    rows->addRow(
        label(i18n().t(QStringLiteral("repairPayment.total")), "", summary, ui::TextRole::Muted),
        m_total);
    rows->addRow(label(i18n().t(QStringLiteral("repairPayment.alreadyPaid")), "", summary,
                       ui::TextRole::Muted),
                 m_paid);
    rows->addRow(
        label(i18n().t(QStringLiteral("repairPayment.balance")), "", summary, ui::TextRole::Muted),
        m_balance);
    column->addWidget(summary);

    // The fixed French texts keep to the reading side in a right-to-left window too.
    column->addWidget(
        label(i18n().t(QStringLiteral("intake.paymentMethod")), "", content, ui::TextRole::Strong),
        0, Qt::AlignLeading);
    auto* methods = new QHBoxLayout;
    // The group keeps the two checkable buttons exclusive, and setMethod also checks them directly
    // so openFor can reset to cash.
    auto* group = new QButtonGroup(content);
    m_cash = new QPushButton(i18n().t(QStringLiteral("values.method.cash")), content);
    m_cash->setObjectName(QStringLiteral("paymentCash"));
    m_card = new QPushButton(i18n().t(QStringLiteral("values.method.card")), content);
    m_card->setObjectName(QStringLiteral("paymentCard"));
    for (QPushButton* b : {m_cash, m_card}) {
        b->setAccessibleName(b->text());
        b->setCheckable(true);
        group->addButton(b);
        methods->addWidget(b);
    }
    // Clicks go through setMethod, which also restyles the chosen button as primary.
    connect(m_cash, &QPushButton::clicked, this, [this] { setMethod(QStringLiteral("cash")); });
    connect(m_card, &QPushButton::clicked, this, [this] { setMethod(QStringLiteral("card")); });
    column->addLayout(methods);

    auto* amountLabel =
        label(i18n().t(QStringLiteral("counter.amountDue")), "", content, ui::TextRole::Strong);
    column->addWidget(amountLabel, 0, Qt::AlignLeading);
    auto* amountRow = new QHBoxLayout;
    m_amount = new QLineEdit(content);
    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    m_amount->setAccessibleName(amountLabel->text());
    // Amounts read left to right in every language.
    m_amount->setLayoutDirection(Qt::LeftToRight);
    amountLabel->setBuddy(m_amount);
    amountRow->addWidget(m_amount, 1);
    amountRow->addWidget(label(QStringLiteral("TND"), "", content, ui::TextRole::Muted));
    column->addLayout(amountRow);
    // refresh shows this when the amount is above the balance; it only warns and never blocks
    // confirm.
    m_warning = label(i18n().t(QStringLiteral("repairPayment.overBalance")), "paymentWarning",
                      content, ui::TextRole::Error);
    column->addWidget(m_warning, 0, Qt::AlignLeading);
    m_invalid = label({}, "paymentInvalid", content, ui::TextRole::Error);
    column->addWidget(m_invalid, 0, Qt::AlignLeading);
    connect(m_amount, &QLineEdit::textChanged, this, [this] { refresh(); });

    auto* notesLabel =
        label(i18n().t(QStringLiteral("repairPayment.notes")), "", content, ui::TextRole::Strong);
    column->addWidget(notesLabel, 0, Qt::AlignLeading);
    m_notes = new QPlainTextEdit(content);
    m_notes->setObjectName(QStringLiteral("paymentNotes"));
    // The mark keeps the dots after the French words in a right-to-left field.
    m_notes->setPlaceholderText(i18n().t(QStringLiteral("repairPayment.notesPlaceholder")) +
                                QChar(0x200E));
    m_notes->setAccessibleName(notesLabel->text());
    m_notes->setTabChangesFocus(true);
    m_notes->setFixedHeight(72);
    column->addWidget(m_notes);

    auto* buttons = new QDialogButtonBox(content);
    m_cancel =
        buttons->addButton(i18n().t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("paymentCancel"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_confirm = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("paymentConfirm"));
    ui::setButtonKind(m_confirm, ui::ButtonKind::Primary);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_saving) {
            close();
        }
    });
    connect(m_confirm, &QPushButton::clicked, this, &RepairPaymentModal::confirm);
    // Enter confirms too, and confirm checks canConfirm again, so a disabled button's rule still
    // applies.
    connect(m_amount, &QLineEdit::returnPressed, this, &RepairPaymentModal::confirm);
    column->addWidget(buttons);

    setContent(content);
    retranslateUi();
}

void RepairPaymentModal::openFor(const QJsonObject& repair) {
    m_repair = repair;
    m_saving = false;
    m_tracking->setText(text(repair, "tracking_id"));
    m_customer->setText(text(repair, "customer_name"));
    m_total->setText(money::format(repair.value(QStringLiteral("total_amount")).toDouble()));
    m_paid->setText(money::format(repair.value(QStringLiteral("paid_amount")).toDouble()));
    const double balance = balanceOf(repair);
    m_balance->setText(money::format(balance));
    // The balance is also the placeholder, so an emptied field still shows what is owed.
    m_amount->setPlaceholderText(amountText(balance));
    m_amount->setText(amountText(balance));
    m_notes->clear();
    // Each opening starts with cash selected.
    setMethod(QStringLiteral("cash"));
    setCloseEnabled(true);
    ui::setBusy(m_confirm, false);
    refresh();
    open();
    // Focus and selection let the cashier type straight over the preset amount.
    m_amount->setFocus();
    m_amount->selectAll();
}

std::optional<double> RepairPaymentModal::amount() const {
    // nullopt when the text is not a readable amount; money::read sets the parsing rules.
    return money::read(m_amount->text(), money::Optional).amount;
}

// Zero, negative and unreadable amounts can't be confirmed, and neither can any amount while a
// save is running.
bool RepairPaymentModal::canConfirm() const {
    const std::optional<double> value = amount();
    return !m_saving && value && *value > 0;
}

// m_method is the id sent with the payment; any string other than the two ids unchecks both
// buttons and shows both as secondary.
void RepairPaymentModal::setMethod(const QString& method) {
    m_method = method;
    m_cash->setChecked(method == QLatin1String("cash"));
    m_card->setChecked(method == QLatin1String("card"));
    ui::setButtonKind(m_cash, method == QLatin1String("cash") ? ui::ButtonKind::Primary
                                                              : ui::ButtonKind::Secondary);
    ui::setButtonKind(m_card, method == QLatin1String("card") ? ui::ButtonKind::Primary
                                                              : ui::ButtonKind::Secondary);
}

void RepairPaymentModal::refresh() {
    const std::optional<double> value = amount();
    // Above the balance by more than half a millime: the same precision as the repository.
    m_warning->setVisible(value && *value > balanceOf(m_repair) + 0.0005);
    m_invalid->setVisible(!value);
    // Shows 0 when the amount is unreadable.
    const QString label =
        i18n().t(QStringLiteral("repairPayment.collect")) + money::format(value.value_or(0));
    m_confirm->setText(label);
    m_confirm->setAccessibleName(label);
    // During a save the button stays as confirm set it; the failure callback calls refresh to turn
    // it back on.
    if (!m_saving) {
        m_confirm->setEnabled(canConfirm());
    }
}

// Checks canConfirm again so that Enter or a second click can't submit twice.
void RepairPaymentModal::confirm() {
    if (!canConfirm()) {
        return;
    }
    m_saving = true;
    ui::setBusy(m_confirm, true);
    setCloseEnabled(false);
    RepairPayment payment;
    payment.payment_method = m_method;
    payment.amount = *amount();
    // Notes made only of whitespace are left unset; other notes are sent untrimmed.
    if (const QString notes = m_notes->toPlainText(); !notes.trimmed().isEmpty()) {
        payment.notes = notes;
    }
    // The repair is addressed by its name field, not by its tracking id.
    const QString repairId = text(m_repair, "name");
    whenFinished(
        this, hooks::useProcessRepairPayment(m_services, repairId, payment),
        [this](const QJsonObject& repair) {
            m_saving = false;
            ui::setBusy(m_confirm, false);
            setCloseEnabled(true);
            // Closes before emitting paid, so listeners see a closed dialog.
            close();
            emit paid(repair);
        },
        [this](const QString& message) {
            qWarning().noquote() << "Error processing repair payment:" << message;
            m_saving = false;
            ui::setBusy(m_confirm, false);
            setCloseEnabled(true);
            // After a failure the amount and the notes stay as typed; the error goes only to the
            // log.
            refresh();
        });
}

void RepairPaymentModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void RepairPaymentModal::retranslateUi() {
    // The dialog's own texts are fixed French ones; only the hint added here follows the language.
    m_invalid->setText(i18n().t(QStringLiteral("repairDetail.invalidAmount")));
    refresh();
}

} // namespace kelvaro::repair
