/*
 * Builds the dialog that receives one sourced line: it shows the part name and current selling
 * price, prefills an editable price, and on confirm sends the line's id with status "Received" and
 * the typed price through useUpdateMarketplaceOrder. updateState ties the field, error hint and
 * buttons together and reruns on every edit. m_saving blocks a second send, cancelling and closing
 * while the request runs. Success emits received and closes; failure only logs and re-enables the
 * dialog, so the typed price stays.
 */
#include "pages/sourcing/ReceptionModal.h"

#include "components/ui/Style.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/sourcing/SourcingTable.h"
#include "utils/Futures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages::sourcing {

namespace {

// Plain text so an item name from the order data is shown as typed, never as markup.
QLabel* plainLabel(const QString& text, QWidget* parent, ui::TextRole role) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ui::setTextRole(label, role);
    return label;
}

} // namespace

ReceptionModal::ReceptionModal(const Services& services, const QJsonObject& line, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md)
    , m_services(services)
    , m_line(line) {
    setObjectName(QStringLiteral("receptionModal"));
    // The dialog's texts are fixed French ones.
    setTitle(i18n().t(QStringLiteral("sourcingScreen.receiveTitle")));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(i18n().t(QStringLiteral("sourcingScreen.toReceive")), content,
                                 ui::TextRole::Muted));
    QLabel* name = plainLabel(line.value(QStringLiteral("item_name")).toString(), content,
                              ui::TextRole::Strong);
    name->setObjectName(QStringLiteral("receptionPart"));
    layout->addWidget(name);

    // A missing or non-numeric selling_price reads as 0, so the field then starts at "0.00".
    const double current = line.value(QStringLiteral("selling_price")).toDouble();
    auto* box = new QWidget(content);
    ui::setSurface(box, ui::Surface::Subtle);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 12, 12, 12);
    boxLayout->setSpacing(8);
    boxLayout->addWidget(plainLabel(i18n().t(QStringLiteral("sourcingScreen.adjust")), box,
                                    ui::TextRole::SectionTitle));
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(
        plainLabel(i18n().t(QStringLiteral("sourcingScreen.current")), box, ui::TextRole::Muted));
    currentRow->addStretch(1);
    currentRow->addWidget(plainLabel(QString::number(current, 'f', 2) + QStringLiteral(" TND"), box,
                                     ui::TextRole::Amount));
    boxLayout->addLayout(currentRow);
    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(8);
    // Prefilled with two decimals, e.g. 12.5 shows as "12.50", the same text as the current amount
    // above it.
    m_price = new QLineEdit(QString::number(current, 'f', 2), box);
    m_price->setObjectName(QStringLiteral("receptionPrice"));
    m_price->setAccessibleName(i18n().t(QStringLiteral("sourcingScreen.sellingPrice")));
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(plainLabel(QStringLiteral("TND"), box, ui::TextRole::Muted));
    boxLayout->addLayout(priceRow);
    m_error =
        plainLabel(i18n().t(QStringLiteral("sourcingScreen.priceHint")), box, ui::TextRole::Error);
    m_error->setObjectName(QStringLiteral("receptionPriceError"));
    // Shown by updateState only while the text does not read as a price.
    m_error->hide();
    boxLayout->addWidget(m_error);
    boxLayout->addWidget(
        plainLabel(i18n().t(QStringLiteral("sourcingScreen.priceLine")), box, ui::TextRole::Muted));
    layout->addWidget(box);

    auto* buttons = new QDialogButtonBox(content);
    m_confirm = buttons->addButton(i18n().t(QStringLiteral("sourcingScreen.confirm")),
                                   QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("confirmReception"));
    m_confirm->setAccessibleName(m_confirm->text());
    ui::setButtonKind(m_confirm, ui::ButtonKind::Primary);
    m_cancel =
        buttons->addButton(i18n().t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelReception"));
    m_cancel->setAccessibleName(m_cancel->text());
    layout->addWidget(buttons);
    setContent(content);

    // Re-evaluating on every edit keeps the hint and the confirm button in step with the text;
    // Return goes through the same guarded confirm as the button.
    connect(m_price, &QLineEdit::textChanged, this, &ReceptionModal::updateState);
    connect(m_price, &QLineEdit::returnPressed, this, &ReceptionModal::confirm);
    connect(m_confirm, &QPushButton::clicked, this, &ReceptionModal::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &ui::Modal::close);
    // Runs once so the prefilled value sets the initial state.
    updateState();
}

std::optional<double> ReceptionModal::price() const {
    // nullopt whenever money::read, in its Optional mode, finds no amount in the text.
    return money::read(m_price->text(), money::Optional).amount;
}

void ReceptionModal::updateState() {
    const bool readable = price().has_value();
    m_error->setVisible(!readable);
    // Confirm needs both a readable price and no request running; cancel needs only the latter, so
    // the dialog cannot be dismissed mid-save.
    m_confirm->setEnabled(readable && !m_saving);
    m_cancel->setEnabled(!m_saving);
}

void ReceptionModal::confirm() {
    const std::optional<double> typed = price();
    // returnPressed reaches here even while the button is disabled, so unreadable text and a save
    // already in flight are both refused again.
    if (!typed || m_saving) {
        return;
    }
    m_saving = true;
    ui::setBusy(m_confirm, true);
    // Closing stays disabled until one of the two callbacks below re-enables it.
    setCloseEnabled(false);
    updateState();
    whenFinished(
        this,
        hooks::useUpdateMarketplaceOrder(m_services, m_line.value(QStringLiteral("id")).toString(),
                                         QStringLiteral("Received"), *typed),
        [this] {
            m_saving = false;
            ui::setBusy(m_confirm, false);
            setCloseEnabled(true);
            // received goes out before close, while the dialog still exists.
            emit received();
            close();
        },
        [this](const QString& error) {
            // The repair module has shown its notice; the dialog keeps what was typed.
            qWarning("Failed to receive order: %s", qPrintable(error));
            m_saving = false;
            ui::setBusy(m_confirm, false);
            setCloseEnabled(true);
            // Re-enables cancel and, if the kept text still reads as a price, confirm.
            updateState();
        });
}

} // namespace kelvaro::pages::sourcing
