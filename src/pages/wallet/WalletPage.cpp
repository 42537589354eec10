/*
 * Shows the shop's wallet: its balance, the amount of the most recent transaction, a help note,
 * and a table of recent transactions, with a button that opens the top-up dialog. A stack shows a
 * sign-in prompt when there is no marketplace token and the scrolling content otherwise. load()
 * asks for the wallet and its history together. It fills m_balance and m_transactions once both
 * answer, then redraws through showFigures() and showHistory(). showHistory() rebuilds the table
 * widget from scratch on each call. An accepted top-up in the dialog triggers a reload.
 */
#include "pages/wallet/WalletPage.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/PageHeader.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "pages/vendorportal/PortalLogic.h"
#include "pages/wallet/RechargeModal.h"
#include "store/AuthStore.h"
#include "store/Notices.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Maps a transaction status to a badge colour. Any status not listed here, including an empty one,
// is shown neutral.
ui::Tone statusTone(const QString& status) {
    if (status == QLatin1String("COMPLETED")) {
        return ui::Tone::Success;
    }
    if (status == QLatin1String("VERIFYING")) {
        return ui::Tone::Info;
    }
    if (status == QLatin1String("PENDING")) {
        return ui::Tone::Warning;
    }
    if (status == QLatin1String("REJECTED") || status == QLatin1String("FAILED")) {
        return ui::Tone::Danger;
    }
    return ui::Tone::Neutral;
}

} // namespace

// Builds the context from the global services and delegates to the context constructor.
WalletPage::WalletPage(const Services& services, QWidget* parent)
    : WalletPage(MarketplaceContext::fromServices(services), parent) {}

WalletPage::WalletPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("walletPage"));
    build();
    if (m_context.auth != nullptr) {
        connect(m_context.auth, &AuthStore::changed, this, &WalletPage::applyToken);
    }
    applyToken();
    alignLabelsToStart(this);
}

void WalletPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    auto* prompt = new SignInPrompt(m_stack);
    // The sign-in prompt's configure action sends the user to the profile tab of settings.
    connect(prompt, &SignInPrompt::configureRequested, this,
            [this] { m_context.navigate(QStringLiteral("/settings?tab=profile")); });
    m_prompt = prompt;
    m_stack->addWidget(m_prompt);

    auto* scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("walletScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Kept as the content page that load() switches to.
    m_content = scroll;
    m_stack->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* header = new ui::PageHeader(page);
    header->setTitle(i18n().t(QStringLiteral("walletScreen.title")));
    header->setSubtitle(i18n().t(QStringLiteral("walletScreen.subtitle")));
    auto* recharge = new QPushButton(i18n().t(QStringLiteral("walletScreen.topUp")), header);
    recharge->setObjectName(QStringLiteral("rechargeButton"));
    recharge->setAccessibleName(recharge->text());
    ui::setButtonKind(recharge, ui::ButtonKind::Primary);
    connect(recharge, &QPushButton::clicked, this, &WalletPage::openRecharge);
    header->addAction(recharge);
    column->addWidget(header);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    auto* balanceCard = new ui::Card(page);
    balanceCard->setObjectName(QStringLiteral("balanceCard"));
    balanceCard->body()->addWidget(ui::textLabel(i18n().t(QStringLiteral("walletScreen.balance")),
                                                 balanceCard, ui::TextRole::Muted));
    m_balanceLabel = ui::textLabel({}, balanceCard, ui::TextRole::PageTitle);
    m_balanceLabel->setObjectName(QStringLiteral("balance"));
    balanceCard->body()->addWidget(m_balanceLabel);
    auto* facts = new QHBoxLayout;
    facts->setSpacing(24);
    auto* lastBox = new QVBoxLayout;
    lastBox->addWidget(ui::textLabel(i18n().t(QStringLiteral("walletScreen.last")), balanceCard,
                                     ui::TextRole::Muted));
    m_lastTransaction = ui::textLabel({}, balanceCard, ui::TextRole::Amount);
    m_lastTransaction->setObjectName(QStringLiteral("lastTransaction"));
    lastBox->addWidget(m_lastTransaction);
    lastBox->addStretch(1);
    facts->addLayout(lastBox);
    auto* statusBox = new QVBoxLayout;
    statusBox->addWidget(ui::textLabel(i18n().t(QStringLiteral("walletScreen.accountStatus")),
                                       balanceCard, ui::TextRole::Muted));
    // The account status is a fixed "verified" label. No answer from the server changes it.
    statusBox->addWidget(ui::textLabel(i18n().t(QStringLiteral("walletScreen.verified")),
                                       balanceCard, ui::TextRole::Strong));
    statusBox->addStretch(1);
    facts->addLayout(statusBox);
    facts->addStretch(1);
    balanceCard->body()->addLayout(facts);
    balanceCard->body()->addStretch(1);
    cards->addWidget(balanceCard, 2);

    auto* note = new ui::Card(i18n().t(QStringLiteral("walletScreen.note")), page);
    note->setObjectName(QStringLiteral("walletNote"));
    auto* noteText =
        ui::textLabel(i18n().t(QStringLiteral("walletScreen.noteText")), note, ui::TextRole::Body);
    noteText->setWordWrap(true);
    note->body()->addWidget(noteText);
    note->body()->addWidget(
        ui::textLabel(i18n().t(QStringLiteral("walletScreen.help")), note, ui::TextRole::Strong));
    auto* support = new QPushButton(i18n().t(QStringLiteral("walletScreen.support")), note);
    support->setObjectName(QStringLiteral("supportLink"));
    support->setAccessibleName(support->text());
    ui::setButtonKind(support, ui::ButtonKind::Link);
    note->body()->addWidget(support, 0, Qt::AlignLeading);
    cards->addWidget(note, 1);
    column->addLayout(cards);

    auto* historyCard = new ui::Card(i18n().t(QStringLiteral("walletScreen.history")), page);
    historyCard->setObjectName(QStringLiteral("historyCard"));
    // An empty placeholder. showHistory() replaces this widget inside the card's layout each time
    // it runs.
    m_history = new QWidget(historyCard);
    historyCard->body()->addWidget(m_history);
    column->addWidget(historyCard);
    column->addStretch(1);
    scroll->setWidget(page);

    // The top-up dialog exists only when an API is available. openRecharge() is then a no-op, and
    // no reload is wired.
    if (m_context.api != nullptr) {
        m_recharge = new RechargeModal(*m_context.api, m_context.imageCache(), this);
        connect(m_recharge, &RechargeModal::recharged, this, &WalletPage::load);
    }
    // Draws the initial empty state: "..." for the balance, 0.000 for the last transaction, and an
    // empty history row.
    showFigures();
    showHistory();
}

void WalletPage::openRecharge() {
    // Opens the same dialog each time. Its method, amount and proof are kept between openings.
    if (m_recharge != nullptr) {
        m_recharge->open();
    }
}

void WalletPage::applyToken() {
    // Same token-following setup as the referral page: the helper gets the generation, loading
    // flag, stack and prompt, and load() is passed as the action.
    m_token.followScreen(m_context, m_generation, m_loading, m_stack, m_prompt, [this] { load(); });
}

void WalletPage::load() {
    if (!m_context.hasToken() || m_context.api == nullptr) {
        m_stack->setCurrentWidget(m_prompt);
        return;
    }
    // The content page is shown at once, with placeholders, while the data loads.
    m_stack->setCurrentWidget(m_content);
    // A new generation makes answers from any earlier load ignored when they arrive.
    const quint64 generation = ++m_generation;
    m_loading = true;
    // Clears the balance to a null value so showFigures() shows "..." until the new figure
    // arrives. showHistory() shows the loading row because m_loading is now true.
    m_balance = QJsonValue();
    showFigures();
    showHistory();
    // Both asked together; the screen is filled once both answered, or says it failed.
    struct Pending {
        int left = 2;
        bool failed = false;
        QJsonValue wallet;
        QJsonValue history;
    };
    auto pending = std::make_shared<Pending>();
    // Acts only on the second of the two answers, and only for the current generation.
    const auto settle = [this, generation, pending] {
        if (--pending->left > 0 || generation != m_generation) {
            return;
        }
        m_loading = false;
        // On failure the user gets an error notice and an empty history. m_balance stays null, so
        // the balance keeps showing "...".
        if (pending->failed) {
            qWarning("Failed to fetch wallet data");
            notify::error(i18n().t(QStringLiteral("walletScreen.loadError")));
            m_transactions = {};
        } else {
            m_balance = pending->wallet.toObject().value(QStringLiteral("balance"));
            m_transactions =
                pending->history.toObject().value(QStringLiteral("transactions")).toArray();
            // Caps the list at HistoryLimit even though the request already asked for that many,
            // in case the server returns more.
            while (m_transactions.size() > HistoryLimit) {
                m_transactions.removeLast();
            }
        }
        showFigures();
        showHistory();
        emit loaded();
    };
    // One error handler shared by both requests. If both fail it runs twice, which still counts
    // down both answers.
    const auto failed = [pending, settle](const api::HttpError&) {
        pending->failed = true;
        settle();
    };
    whenAnswered(
        this, m_context.api->getWallet(),
        [pending, settle](const QJsonValue& answer) {
            pending->wallet = answer;
            settle();
        },
        failed);
    whenAnswered(
        this, m_context.api->getWalletHistory(1, HistoryLimit),
        [pending, settle](const QJsonValue& answer) {
            pending->history = answer;
            settle();
        },
        failed);
}

void WalletPage::showFigures() {
    // Only a numeric balance is formatted. A missing or non-number field shows "...".
    const QString balance =
        m_balance.isDouble() ? portal::balanceText(m_balance.toDouble()) : QStringLiteral("...");
    m_balanceLabel->setText(balance + QStringLiteral(" TND"));
    // The last transaction is the first array entry. An empty list, or a missing amount, gives 0,
    // so the label reads "0.000 TND". An amount of 12.5 reads "12.500 TND".
    const double last =
        m_transactions.isEmpty()
            ? 0
            : m_transactions.first().toObject().value(QStringLiteral("amount")).toDouble();
    m_lastTransaction->setText(QString::number(last, 'f', 3) + QStringLiteral(" TND"));
}

void WalletPage::showHistory() {
    // After being added to the card's body layout, the history widget's parent is the widget that
    // holds that layout. The new table is created there and swapped in at the end.
    auto* body = m_history->parentWidget();
    auto* fresh = new QWidget(body);
    fresh->setObjectName(QStringLiteral("historyTable"));
    auto* grid = new QGridLayout(fresh);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    const QStringList headings{
        i18n().t(QStringLiteral("walletScreen.type")),
        i18n().t(QStringLiteral("walletScreen.details")), i18n().t(QStringLiteral("common.amount")),
        i18n().t(QStringLiteral("common.date")), i18n().t(QStringLiteral("common.status"))};
    for (int c = 0; c < headings.size(); ++c) {
        grid->addWidget(ui::textLabel(headings[c], fresh, ui::TextRole::Muted), 0, c);
    }
    // The details column takes all spare width. The other columns keep their natural size.
    grid->setColumnStretch(1, 1);
    // Adds one centred message in row 1, spanning all five heading columns. It is used for the
    // loading and empty states.
    const auto wholeRow = [&](const QString& text, const char* name) {
        auto* label = ui::textLabel(text, fresh, ui::TextRole::Muted);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 1, 0, 1, headings.size());
    };
    if (m_loading) {
        wholeRow(i18n().t(QStringLiteral("common.loading")), "historyLoading");
    } else if (m_transactions.isEmpty()) {
        wholeRow(i18n().t(QStringLiteral("walletScreen.none")), "historyEmpty");
    }
    int row = 1;
    // Old transactions are still held while a reload runs, so the loop stops at once when loading.
    // Only the loading row is then shown.
    for (const QJsonValue& v : std::as_const(m_transactions)) {
        if (m_loading) {
            break;
        }
        const QJsonObject tx = v.toObject();
        const QString type = tx.value(QStringLiteral("type")).toString();
        // The direction decides both the arrow and the colour: incoming gets ↓ in success colour,
        // outgoing gets ↑ in danger colour.
        const bool incoming = portal::isIncoming(type);
        auto* typeBadge =
            new ui::Badge(QString(incoming ? QStringLiteral("↓ ") : QStringLiteral("↑ ")) + type,
                          incoming ? ui::Tone::Success : ui::Tone::Danger, fresh);
        typeBadge->setObjectName(QStringLiteral("txType"));
        grid->addWidget(typeBadge, row, 0, Qt::AlignLeading | Qt::AlignVCenter);

        auto* details = new QVBoxLayout;
        details->setSpacing(2);
        auto* detailText = ui::textLabel(portal::transactionDetails(tx), fresh, ui::TextRole::Body);
        detailText->setObjectName(QStringLiteral("txDetails"));
        detailText->setWordWrap(true);
        details->addWidget(detailText);
        const QString proof = tx.value(QStringLiteral("proofUrl")).toString().trimmed();
        if (!proof.isEmpty()) {
            const QUrl url(proof);
            // Only proofs that pass the web-address check become a button that opens them.
            // Anything else is shown as text.
            if (links::isWebAddress(url)) {
                auto* open =
                    new QPushButton(i18n().t(QStringLiteral("walletScreen.viewReceipt")), fresh);
                open->setObjectName(QStringLiteral("proofLink"));
                open->setAccessibleName(open->text());
                open->setToolTip(proof);
                ui::setButtonKind(open, ui::ButtonKind::Link);
                connect(open, &QPushButton::clicked, this, [url] { links::openWeb(url); });
                details->addWidget(open, 0, Qt::AlignLeading);
            } else {
                // Not a web address: shown, never handed to the system.
                auto* text = ui::textLabel(proof, fresh, ui::TextRole::Muted);
                text->setObjectName(QStringLiteral("proofText"));
                text->setWordWrap(true);
                details->addWidget(text);
            }
        }
        grid->addLayout(details, row, 1);
        auto* amount = ui::textLabel(portal::transactionAmount(tx), fresh, ui::TextRole::Amount);
        amount->setObjectName(QStringLiteral("txAmount"));
        grid->addWidget(amount, row, 2);
        auto* when =
            ui::textLabel(portal::transactionTime(tx.value(QStringLiteral("createdAt")).toString()),
                          fresh, ui::TextRole::Muted);
        when->setObjectName(QStringLiteral("txDate"));
        grid->addWidget(when, row, 3);
        const QString status = tx.value(QStringLiteral("status")).toString();
        auto* statusBadge =
            new ui::Badge(portal::transactionStatusLabel(status), statusTone(status), fresh);
        statusBadge->setObjectName(QStringLiteral("txStatus"));
        grid->addWidget(statusBadge, row, 4, Qt::AlignLeading | Qt::AlignVCenter);
        ++row;
    }
    // Swaps the new table into the old one's place in the layout, then deletes the old one right
    // away. The new table therefore takes the same position in the card.
    body->layout()->replaceWidget(m_history, fresh);
    delete m_history;
    m_history = fresh;
    m_historyGrid = grid;
    // The table's labels are all new, so start alignment is applied to them.
    alignLabelsToStart(fresh);
}

// Recomputes label alignment when the layout direction changes, then lets the base class handle
// the event.
void WalletPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

} // namespace kelvaro::pages
