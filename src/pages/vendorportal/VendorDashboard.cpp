/*
 * Shows the vendor's four dashboard figures and a welcome line, with buttons that navigate to the
 * product list and the vendor settings. The constructor builds a stacked widget holding a sign-in
 * prompt, a loader and a scrolling content page. On every auth-store change, applyToken refreshes
 * the welcome name and hands the generation counter, loading flag, stack, prompt and load callback
 * to the token follower. load bumps m_generation, shows the loader and requests the stats.
 * showStats writes the figures, switches to the content only while a token is present, and emits
 * loaded.
 */
#include "pages/vendorportal/VendorDashboard.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Card.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "store/AuthStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Creates a label that shows its text literally, because Qt::PlainText disables rich-text parsing,
// and applies the given text role.
QLabel* plain(const QString& text, QWidget* parent, ui::TextRole role = ui::TextRole::Body) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    ui::setTextRole(label, role);
    return label;
}

// JSON keys of the stats answer, index-aligned with the captions built in the constructor. Card i
// reads StatKeys[i], and the same string becomes its value label's object name, so both lists must
// keep the same order and length.
const char* const StatKeys[] = {"totalSales", "activeProducts", "views", "pendingOrders"};

} // namespace

// Builds a MarketplaceContext from the services and delegates to the context constructor.
VendorDashboard::VendorDashboard(const Services& services, QWidget* parent)
    : VendorDashboard(MarketplaceContext::fromServices(services), parent) {}

VendorDashboard::VendorDashboard(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("vendorDashboard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    // The stack holds three pages: prompt, loader and content. Later code switches between them by
    // widget pointer, so the order in which they are added does not matter.
    auto* prompt = new SignInPrompt(m_stack);
    connect(prompt, &SignInPrompt::configureRequested, this,
            [this] { m_context.navigate(QStringLiteral("/settings?tab=profile")); });
    m_prompt = prompt;
    m_stack->addWidget(m_prompt);
    m_loader = new ui::PageLoader(m_stack);
    m_loader->setObjectName(QStringLiteral("vendorDashboardLoader"));
    m_stack->addWidget(m_loader);

    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = scroll;
    m_stack->addWidget(scroll);
    // Has no parent until scroll->setWidget at the end, which hands ownership to the scroll area.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* header = new ui::PageHeader(page);
    header->setTitle(i18n().t(QStringLiteral("vendorScreen.dashboard")));
    auto* products = new QPushButton(i18n().t(QStringLiteral("vendorScreen.manage")), header);
    products->setObjectName(QStringLiteral("manageProductsButton"));
    products->setAccessibleName(products->text());
    ui::setButtonKind(products, ui::ButtonKind::Primary);
    connect(products, &QPushButton::clicked, this,
            [this] { m_context.navigate(QStringLiteral("/vendor/products")); });
    auto* settings = new QPushButton(i18n().t(QStringLiteral("vendorScreen.settings")), header);
    settings->setObjectName(QStringLiteral("vendorSettingsButton"));
    settings->setAccessibleName(settings->text());
    connect(settings, &QPushButton::clicked, this,
            [this] { m_context.navigate(QStringLiteral("/vendor/settings")); });
    header->addAction(settings);
    header->addAction(products);
    column->addWidget(header);

    auto* grid = new QGridLayout;
    grid->setSpacing(16);
    const QStringList captions{i18n().t(QStringLiteral("vendorScreen.statTotalSales")),
                               i18n().t(QStringLiteral("vendorScreen.statActiveProducts")),
                               i18n().t(QStringLiteral("vendorScreen.statViews")),
                               i18n().t(QStringLiteral("vendorScreen.statPendingOrders"))};
    // One card per caption. The loop bound is the caption count, so StatKeys needs at least that
    // many entries. Each value label starts at "0" and is stored in m_values at the same index,
    // which figures() and showStats rely on.
    for (int i = 0; i < captions.size(); ++i) {
        auto* card = new ui::Card(page);
        card->setObjectName(QStringLiteral("statCard"));
        card->body()->addWidget(plain(captions[i], card, ui::TextRole::Muted));
        auto* value = plain(QStringLiteral("0"), card, ui::TextRole::PageTitle);
        value->setObjectName(QLatin1String(StatKeys[i]));
        card->body()->addWidget(value);
        m_values.append(value);
        grid->addWidget(card, 0, i);
    }
    column->addLayout(grid);
    auto* overview = new ui::Card(i18n().t(QStringLiteral("vendorScreen.overview")), page);
    // Left empty here; applyToken fills it with the user's name right after construction.
    m_welcome = plain({}, overview, ui::TextRole::Body);
    m_welcome->setObjectName(QStringLiteral("vendorWelcome"));
    m_welcome->setWordWrap(true);
    overview->body()->addWidget(m_welcome);
    column->addWidget(overview);
    column->addStretch(1);
    scroll->setWidget(page);

    // Without an auth store there is no change signal, so the single applyToken call below is the
    // only one.
    if (m_context.auth != nullptr) {
        connect(m_context.auth, &AuthStore::changed, this, &VendorDashboard::applyToken);
    }
    applyToken();
    alignLabelsToStart(this);
}

// Returns the value labels' texts in card order, e.g. {"0","0","0","0"} before any answer or after
// a failed request.
QStringList VendorDashboard::figures() const {
    QStringList out;
    for (QLabel* value : m_values) {
        out.append(value->text());
    }
    return out;
}

void VendorDashboard::applyToken() {
    // With no auth store or no signed-in user, the welcome string gets an empty name.
    const auto user = m_context.auth != nullptr ? m_context.auth->state().user : std::nullopt;
    m_welcome->setText(
        i18n().t(QStringLiteral("vendorScreen.welcome")).arg(user ? user->full_name : QString()));
    m_token.followScreen(m_context, m_generation, m_loading, m_stack, m_prompt, [this] { load(); });
}

void VendorDashboard::load() {
    // Without an API nothing is requested, and the stack and the loading flag are left untouched.
    if (m_context.api == nullptr) {
        return;
    }
    // Each call takes a fresh generation. The callbacks capture it and drop their answer if
    // another load started meanwhile, so only the latest request reaches the cards.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_stack->setCurrentWidget(m_loader);
    whenAnswered(
        this, m_context.api->getVendorStats(),
        [this, generation](const QJsonValue& answer) {
            if (generation == m_generation) {
                showStats(answer.toObject());
            }
        },
        [this, generation](const api::HttpError& error) {
            if (generation == m_generation) {
                // A failure is logged and then shown as an empty object. That sets every figure to
                // "0" and still emits loaded.
                qWarning("Failed to load stats: %s", qPrintable(error.message()));
                showStats({});
            }
        });
}

// The flag is cleared first, so isLoading() is already false when loaded is emitted.
void VendorDashboard::showStats(const QJsonObject& stats) {
    m_loading = false;
    for (int i = 0; i < m_values.size(); ++i) {
        const QJsonValue v = stats.value(QLatin1String(StatKeys[i]));
        // Only numeric values are shown; a missing or non-numeric key reads "0". 'g' with 12
        // significant digits prints 1520 as "1520" and 1234.5 as "1234.5".
        m_values[i]->setText(v.isDouble() ? QString::number(v.toDouble(), 'g', 12)
                                          : QStringLiteral("0"));
    }
    // If the token disappeared while the request ran, the figures are written but the content page
    // is not revealed.
    if (m_context.hasToken()) {
        m_stack->setCurrentWidget(m_content);
    }
    emit loaded();
}

// Re-aligns labels to the new reading direction before QWidget handles the event.
void VendorDashboard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

} // namespace kelvaro::pages
