/*
 * Lists the vendor's own offers page by page with a search field, and lets the vendor add, change
 * or delete them through VendorProductModal and a confirmation dialog. A stacked widget switches
 * among a sign-in prompt, a loader and the content. showState derives what is visible from the
 * token, the loading flag, the row count, the search text and the page count. Typing in the search
 * field is debounced by a single-shot timer. load bumps m_generation so only the latest list
 * answer is applied, and it also refreshes the dialog's brands. OfferRowDelegate draws the rows,
 * and its edit and delete signals, like Return/Enter and Delete on the list, lead to changeOffer
 * and deleteOffer.
 */
#include "pages/vendorportal/VendorProductsPage.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Card.h"
#include "components/ui/Dialogs.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "pages/vendorportal/OfferRowDelegate.h"
#include "pages/vendorportal/VendorProductModal.h"
#include "store/AuthStore.h"
#include "store/Notices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;
using Column = OfferRowDelegate::Column;

namespace {

// Creates a label whose text Qt shows literally, with the given text role.
QLabel* plain(const QString& text, QWidget* parent, ui::TextRole role = ui::TextRole::Body) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    ui::setTextRole(label, role);
    return label;
}

// Display text for a row: name, the discount only when one is given, quality code, price, stock
// and SKU, joined by ", ".
QString rowDescription(const QJsonObject& offer) {
    QStringList parts{OfferRowDelegate::nameText(offer)};
    const QString discount = OfferRowDelegate::discountText(offer);
    if (!discount.isEmpty()) {
        parts << discount;
    }
    parts << offer.value(QStringLiteral("quality")).toString() << OfferRowDelegate::priceText(offer)
          << OfferRowDelegate::stockText(offer) << OfferRowDelegate::skuText(offer);
    return parts.join(QStringLiteral(", "));
}

} // namespace

VendorProductsPage::VendorProductsPage(const Services& services, QWidget* parent)
    : VendorProductsPage(MarketplaceContext::fromServices(services), parent) {}

// The timer and the record model are created in the initializer list because build() connects and
// configures them.
VendorProductsPage::VendorProductsPage(const MarketplaceContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_searchTimer(new QTimer(this))
    , m_offers(new ui::RecordListModel(this)) {
    setObjectName(QStringLiteral("vendorProductsPage"));
    build();
    if (m_context.auth != nullptr) {
        connect(m_context.auth, &AuthStore::changed, this, &VendorProductsPage::applyToken);
    }
    // Runs once at construction so the visible page matches the current sign-in state before any
    // change signal.
    applyToken();
    alignLabelsToStart(this);
}

void VendorProductsPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    auto* prompt = new SignInPrompt(m_stack);
    connect(prompt, &SignInPrompt::configureRequested, this,
            [this] { m_context.navigate(QStringLiteral("/settings?tab=profile")); });
    m_prompt = prompt;
    m_stack->addWidget(m_prompt);
    m_loader = new ui::PageLoader(m_stack);
    m_loader->setObjectName(QStringLiteral("productsLoader"));
    m_stack->addWidget(m_loader);

    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = scroll;
    m_stack->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* header = new ui::PageHeader(page);
    header->setTitle(i18n().t(QStringLiteral("vendorScreen.myProducts")));
    auto* add = new QPushButton(i18n().t(QStringLiteral("vendorScreen.addProduct")), header);
    add->setObjectName(QStringLiteral("addProductButton"));
    add->setAccessibleName(add->text());
    add->setIcon(ui::symbols::icon(ui::symbols::Symbol::Plus, ui::theme::White, 16));
    ui::setButtonKind(add, ui::ButtonKind::Primary);
    connect(add, &QPushButton::clicked, this, &VendorProductsPage::addOffer);
    header->addAction(add);
    column->addWidget(header);

    auto* card = new ui::Card(page);
    m_searchInput = new ui::SearchInput(card);
    m_searchInput->setObjectName(QStringLiteral("productSearch"));
    m_searchInput->setPlaceholder(i18n().t(QStringLiteral("vendorScreen.search")));
    card->body()->addWidget(m_searchInput);
    // Each keystroke restarts a single-shot timer, so the list is requested only after
    // SearchDelayMs without typing. The page resets to 1 at once, so that request asks for the
    // first page of the new search.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(SearchDelayMs);
    connect(m_searchInput, &ui::SearchInput::valueChanged, this, [this](const QString& text) {
        m_search = text.trimmed();
        m_page = 1;
        m_searchTimer->start();
    });
    connect(m_searchTimer, &QTimer::timeout, this, &VendorProductsPage::load);

    m_table = new QWidget(card);
    auto* tableColumn = new QVBoxLayout(m_table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    auto* headings = new QWidget(m_table);
    ui::setSurface(headings, ui::Surface::Subtle);
    auto* headingRow = new QHBoxLayout(headings);
    headingRow->setContentsMargins(12, 8, 12, 8);
    headingRow->setSpacing(12);
    const QList<std::pair<Column, QString>> titles{
        {Column::Image, i18n().t(QStringLiteral("vendorScreen.colImage"))},
        {Column::Name, i18n().t(QStringLiteral("vendorScreen.colName"))},
        {Column::Quality, i18n().t(QStringLiteral("vendorScreen.colQuality"))},
        {Column::Price, i18n().t(QStringLiteral("vendorScreen.colPrice"))},
        {Column::Stock, i18n().t(QStringLiteral("vendorScreen.colStock"))},
        {Column::Sku, QStringLiteral("SKU")},
        {Column::Actions, i18n().t(QStringLiteral("vendorScreen.colActions"))}};
    // The name heading stretches to take the free width. Every other heading gets the delegate's
    // fixed width for its column, so headings line up with the painted cells.
    for (const auto& [columnId, title] : titles) {
        auto* label = plain(title, headings, ui::TextRole::Muted);
        if (columnId == Column::Name) {
            headingRow->addWidget(label, 1);
        } else {
            label->setFixedWidth(OfferRowDelegate::columnWidth(columnId));
            headingRow->addWidget(label);
        }
    }
    tableColumn->addWidget(headings);
    m_view = new QListView(m_table);
    m_view->setObjectName(QStringLiteral("productList"));
    m_view->setAccessibleName(i18n().t(QStringLiteral("vendorScreen.myProducts")));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    m_view->setMouseTracking(true);
    // Scroll bars are off because showState sizes the view to fit every row, and the outer scroll
    // area does the scrolling.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->viewport()->setAutoFillBackground(false);
    auto* delegate = new OfferRowDelegate(m_context.imageCache(), m_view);
    m_view->setItemDelegate(delegate);
    // The model shows rowDescription as each record's display text.
    m_offers->setDisplay(rowDescription);
    m_view->setModel(m_offers);
    // Lets eventFilter see the view's key presses and layout-direction changes.
    m_view->installEventFilter(this);
    // Repaints the rows whenever the shared image cache reports a loaded image, so thumbnails
    // appear as they arrive.
    connect(&m_context.imageCache(), &ImageCache::loaded, m_view->viewport(),
            qOverload<>(&QWidget::update));
    connect(delegate, &OfferRowDelegate::editRequested, this, &VendorProductsPage::changeOffer);
    connect(delegate, &OfferRowDelegate::deleteRequested, this, &VendorProductsPage::deleteOffer);
    tableColumn->addWidget(m_view);
    card->body()->addWidget(m_table);

    m_empty = plain({}, card, ui::TextRole::Muted);
    m_empty->setObjectName(QStringLiteral("productsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(120);
    card->body()->addWidget(m_empty);

    m_pager = new QWidget(card);
    auto* pagerRow = new QHBoxLayout(m_pager);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    m_pageLabel = plain({}, m_pager, ui::TextRole::Muted);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    pagerRow->addWidget(m_pageLabel);
    pagerRow->addStretch(1);
    // Creates a pager button with its tooltip and accessible name. Icons are set in showState
    // because they depend on the layout direction.
    const auto arrow = [&](const QString& hint, const char* name) {
        auto* button = new QToolButton(m_pager);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(hint);
        button->setAccessibleName(hint);
        button->setFocusPolicy(Qt::StrongFocus);
        pagerRow->addWidget(button);
        return button;
    };
    m_previous = arrow(i18n().t(QStringLiteral("marketplaceShop.previousPage")), "previousPage");
    m_next = arrow(i18n().t(QStringLiteral("marketplaceShop.nextPage")), "nextPage");
    // Both buttons go through setPage, which clamps the target page and ignores a request for the
    // current page.
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    card->body()->addWidget(m_pager);
    column->addWidget(card);
    column->addStretch(1);
    scroll->setWidget(page);

    // Without an API no dialog exists, so addOffer, changeOffer and the brand refresh do nothing.
    if (m_context.api != nullptr) {
        m_modal = new VendorProductModal(*m_context.api, this);
        connect(m_modal, &VendorProductModal::saved, this, &VendorProductsPage::load);
    }
    // Sets the initial visibility before any data arrives.
    showState();
}

void VendorProductsPage::applyToken() {
    // Hands the generation counter, loading flag, stack, prompt and load callback to the token
    // follower on every auth change.
    m_token.followScreen(m_context, m_generation, m_loading, m_stack, m_prompt, [this] { load(); });
}

// Clamps to 1..m_pages, treating fewer than one page as one. For example, with 3 pages, setPage(4)
// becomes 3 and does nothing if page 3 is already shown.
void VendorProductsPage::setPage(int page) {
    page = std::clamp(page, 1, std::max(1, m_pages));
    if (page == m_page) {
        return;
    }
    m_page = page;
    load();
}

void VendorProductsPage::load() {
    // Nothing is requested without a token or an API; the page keeps whatever showState last
    // displayed.
    if (!m_context.hasToken() || m_context.api == nullptr) {
        return;
    }
    // Stops a pending search timer, so a load triggered by paging or saving is not followed by a
    // duplicate request.
    m_searchTimer->stop();
    // The callbacks capture this generation and drop their answer if a newer load has started.
    const quint64 generation = ++m_generation;
    m_loading = true;
    showState();
    whenAnswered(
        this, m_context.api->getMyParts(m_page, PageSize, m_search),
        [this, generation](const QJsonValue& answer) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            const QJsonObject page = answer.toObject();
            QList<QJsonObject> records;
            // Entries in data that are not objects are skipped.
            for (const QJsonValue& v : page.value(QStringLiteral("data")).toArray()) {
                if (v.isObject()) {
                    records.append(v.toObject());
                }
            }
            m_offers->setRecords(records);
            const QJsonValue pages =
                page.value(QStringLiteral("meta")).toObject().value(QStringLiteral("totalPages"));
            // A missing or non-numeric totalPages counts as one page, and values below 1 are
            // raised to 1.
            m_pages = pages.isDouble() ? std::max(1, pages.toInt()) : 1;
            // Example: page 3 of 3 shows one offer and it is deleted. The reload answers empty
            // with totalPages 2, so m_page becomes 2 and a second load runs, and only that second
            // answer emits loaded.
            if (records.isEmpty() && m_page > m_pages) {
                // The last offer of the last page was deleted: show the page before.
                m_page = m_pages;
                load();
                return;
            }
            showState();
            emit loaded();
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            qWarning("Failed to load products: %s", qPrintable(error.message()));
            // A failed request empties the list, which then shows the empty-state text.
            m_offers->setRecords({});
            showState();
            emit loaded();
        });
    // The brands of the dialog's first list, asked at the same moments.
    whenAnswered(
        this, m_context.api->getBrands(),
        [this](const QJsonValue& answer) {
            if (m_modal != nullptr) {
                m_modal->setBrands(answer.toArray());
            }
        },
        [](const api::HttpError& error) {
            // A failed brand request is only logged, and the dialog keeps its previous brands.
            qWarning("Failed to load brands: %s", qPrintable(error.message()));
        });
}

// Without a token the prompt is shown, whatever data has been loaded.
void VendorProductsPage::showState() {
    if (!m_context.hasToken()) {
        m_stack->setCurrentWidget(m_prompt);
        return;
    }
    const int rows = m_offers->rowCount();
    // The full-page loader appears only while loading with no rows and no search. Later reloads
    // and searches keep the content visible with the old rows.
    m_stack->setCurrentWidget(m_loading && rows == 0 && m_search.isEmpty() ? m_loader : m_content);
    m_table->setVisible(rows > 0);
    // Sizes the view to fit its rows exactly, keeping one row's height when empty, plus 2 pixels.
    // For example, 5 rows give 5 × RowHeight + 2.
    m_view->setFixedHeight(std::max(1, rows) * OfferRowDelegate::RowHeight + 2);
    // Shown only after a load has finished with no rows. The wording depends on whether a search
    // is active.
    m_empty->setVisible(rows == 0 && !m_loading);
    m_empty->setText(m_search.isEmpty() ? i18n().t(QStringLiteral("vendorScreen.noProductsYet"))
                                        : i18n().t(QStringLiteral("vendorScreen.noMatch")));
    m_pager->setVisible(m_pages > 1);
    m_pageLabel->setText(i18n().t(QStringLiteral("vendorScreen.page")).arg(m_page).arg(m_pages));
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pages);
    // The chevron icons depend on the layout direction, so they are rebuilt on every call,
    // including after direction changes.
    m_previous->setIcon(ui::symbols::icon(ui::symbols::Symbol::ChevronStart, ui::theme::Text, 16,
                                          layoutDirection()));
    m_next->setIcon(
        ui::symbols::icon(ui::symbols::Symbol::ChevronEnd, ui::theme::Text, 16, layoutDirection()));
}

void VendorProductsPage::addOffer() {
    if (m_modal != nullptr) {
        m_modal->openToAdd();
    }
}

void VendorProductsPage::changeOffer(const QJsonObject& offer) {
    if (m_modal != nullptr) {
        m_modal->openToChange(offer);
    }
}

// An offer without an id is ignored without any message.
void VendorProductsPage::deleteOffer(const QJsonObject& offer) {
    const QString id = offer.value(QStringLiteral("id")).toString();
    if (id.isEmpty() || m_context.api == nullptr) {
        return;
    }
    // The callback receives the user's answer, and only a yes sends the delete. After success the
    // current page reloads, and load steps back a page if that page is now empty.
    ui::dialogs::confirm(
        this, i18n().t(QStringLiteral("vendorScreen.deleteConfirm")), this, [this, id](bool yes) {
            if (!yes) {
                return;
            }
            whenAnswered(
                this, m_context.api->deletePart(id),
                [this](const QJsonValue&) {
                    notify::success(i18n().t(QStringLiteral("vendorScreen.deleted")));
                    load();
                },
                [](const api::HttpError& error) {
                    qWarning("Failed to delete product: %s", qPrintable(error.message()));
                    notify::error(i18n().t(QStringLiteral("vendorScreen.deleteError")));
                });
        });
}

// Return or Enter edits the current row and Delete removes it, and either key is consumed. Other
// keys, and keys pressed with no current row, fall through to the default handling.
bool VendorProductsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid()) {
            const QJsonObject offer = m_offers->record(current.row());
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                changeOffer(offer);
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                deleteOffer(offer);
                return true;
            }
        }
    }
    // A direction change on the view rebuilds the pager icons through showState, and the event
    // still passes on.
    if (watched == m_view && event->type() == QEvent::LayoutDirectionChange) {
        showState();
    }
    return QWidget::eventFilter(watched, event);
}

// Re-aligns labels to the new reading direction before QWidget handles the event.
void VendorProductsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    QWidget::changeEvent(event);
}

} // namespace kelvaro::pages
