/*
 * A marketplace search panel: a filter card, a grid of offer cards drawn by OfferCardDelegate, a
 * pager and a comparison tray, all kept in a stack behind a sign-in prompt while no marketplace
 * token is stored. Filter edits go through scheduleSearch, which checks both prices and restarts a
 * debounce timer that fetches page 1; pager buttons call fetchPage directly. Each fetch bumps
 * m_generation so only the newest answer is applied, and placeholder cards show until it arrives.
 * m_syncing silences scheduleSearch while the code sets controls itself. Card presses and the
 * context menu lead to the cart, wish list, comparison, vendor page, detail modal or
 * offerSelected.
 */
#include "components/marketplace/MarketplaceSearch.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceLabels.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/CartDrawer.h"
#include "components/marketplace/ComparisonModal.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/marketplace/ProductDetailModal.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/Notices.h"
#include "store/WishlistStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvaro::marketplace {

namespace {

void selectData(QComboBox* box, const QString& value) {
    // A value not found in the box, such as a stale id, falls back to the first item, which is
    // each filter's "all" entry or the default sort.
    const int index = box->findData(value);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

} // namespace

MarketplaceSearch::MarketplaceSearch(const MarketplaceContext& context, QWidget* parent)
    : MarketplaceSearch(context, Options{}, parent) {}

MarketplaceSearch::MarketplaceSearch(const MarketplaceContext& context, Options options,
                                     QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_options(options) {
    setObjectName(QStringLiteral("marketplaceSearch"));
    // Single-shot and restarted by every scheduleSearch, so a run of edits within DebounceMs ends
    // in a single page-1 fetch.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(DebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] { fetchPage(1); });
    // build comes first because the connections below need m_view, and retranslateUi and
    // updateCartBadge touch the widgets it makes.
    build();
    if (m_context.auth != nullptr) {
        connect(m_context.auth, &AuthStore::changed, this, &MarketplaceSearch::applyToken);
    }
    if (m_context.cart != nullptr) {
        connect(m_context.cart, &CartStore::changed, this, &MarketplaceSearch::updateCartBadge);
    }
    if (m_context.wishlist != nullptr) {
        // The delegate asks the wish list while painting, so a wish-list change needs only a
        // repaint of the visible cards.
        connect(m_context.wishlist, &WishlistStore::changed, m_view->viewport(),
                qOverload<>(&QWidget::update));
    }
    // Pictures arrive asynchronously and the delegate gets a null pixmap until then, so each
    // loaded signal repaints the cards.
    connect(&m_context.imageCache(), &ImageCache::loaded, m_view->viewport(),
            qOverload<>(&QWidget::update));
    retranslateUi();
    updateCartBadge();
    // Called last, so the first call picks the prompt or the content page and, when a token is
    // stored, loads the brands and schedules the first search.
    applyToken();
}

void MarketplaceSearch::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    // The stack holds two pages, m_prompt and m_content, and applyToken switches between them.
    outer->addWidget(m_stack);

    // Without a token: the title (when shown) and the sign-in prompt.
    m_prompt = new QWidget(m_stack);
    auto* promptColumn = new QVBoxLayout(m_prompt);
    promptColumn->setContentsMargins(0, 0, 0, 0);
    if (m_options.showTitle) {
        promptColumn->addWidget(ui::textLabel(i18n().t(QStringLiteral("marketScreen.b2b")),
                                              m_prompt, ui::TextRole::PageTitle));
    }
    auto* prompt = new SignInPrompt(m_prompt);
    connect(prompt, &SignInPrompt::configureRequested, this,
            [this] { m_context.navigate(QStringLiteral("/settings?tab=profile")); });
    promptColumn->addWidget(prompt, 1);
    m_stack->addWidget(m_prompt);

    m_content = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The title, cart button and badge exist only with showTitle, which is why retranslateUi and
    // updateCartBadge check them for null.
    if (m_options.showTitle) {
        auto* titleRow = new QHBoxLayout;
        m_title = ui::textLabel(i18n().t(QStringLiteral("marketScreen.b2b")), m_content,
                                ui::TextRole::PageTitle);
        titleRow->addWidget(m_title, 1);
        m_cartButton = new QToolButton(m_content);
        m_cartButton->setObjectName(QStringLiteral("cartButton"));
        m_cartButton->setIcon(symbols::icon(symbols::Symbol::Cart, ui::theme::Text, 20));
        m_cartButton->setIconSize(QSize(20, 20));
        m_cartButton->setFocusPolicy(Qt::StrongFocus);
        ui::setButtonKind(m_cartButton, ui::ButtonKind::Secondary);
        titleRow->addWidget(m_cartButton);
        m_cartBadge = new ui::Badge(QString(), ui::Tone::Danger, m_content);
        m_cartBadge->setObjectName(QStringLiteral("cartBadge"));
        titleRow->addWidget(m_cartBadge);
        connect(m_cartButton, &QToolButton::clicked, this, &MarketplaceSearch::openCart);
        column->addLayout(titleRow);
    }

    auto* filters = new ui::Card(i18n().t(QStringLiteral("marketScreen.filters")), m_content);
    filters->setObjectName(QStringLiteral("searchFilters"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    m_text = new ui::SearchInput(filters);
    m_text->setObjectName(QStringLiteral("searchText"));
    m_text->setPlaceholder(i18n().t(QStringLiteral("marketScreen.search")));
    grid->addWidget(m_text, 0, 0, 1, 4);
    // Each control gets a muted label in the row above it. The label is set as the control's buddy
    // and also serves as its accessible name.
    const auto labelled = [&](const QString& label, QWidget* control, int row, int col) {
        auto* l = ui::textLabel(label, filters, ui::TextRole::Muted);
        l->setBuddy(control);
        control->setAccessibleName(label);
        m_filterLabels.append(l);
        grid->addWidget(l, row, col);
        grid->addWidget(control, row + 1, col);
    };
    m_brand = new QComboBox(filters);
    m_brand->setObjectName(QStringLiteral("brandFilter"));
    // The "all" entries carry an empty string, which searchParams turns into an unset filter.
    m_brand->addItem(i18n().t(QStringLiteral("marketScreen.allBrands")), QString());
    labelled(i18n().t(QStringLiteral("marketScreen.brand")), m_brand, 1, 0);
    m_category = new QComboBox(filters);
    m_category->setObjectName(QStringLiteral("categoryFilter"));
    m_category->addItem(i18n().t(QStringLiteral("marketScreen.allCategories")), QString());
    for (const auto& [code, label] : api::partCategories()) {
        m_category->addItem(label, code);
    }
    labelled(i18n().t(QStringLiteral("marketScreen.category")), m_category, 1, 1);
    m_quality = new QComboBox(filters);
    m_quality->setObjectName(QStringLiteral("qualityFilter"));
    m_quality->addItem(i18n().t(QStringLiteral("marketScreen.allQualities")), QString());
    for (const auto& [code, label] : api::qualityGrades()) {
        m_quality->addItem(label, code);
    }
    labelled(i18n().t(QStringLiteral("marketScreen.quality")), m_quality, 1, 2);
    m_sort = new QComboBox(filters);
    m_sort->setObjectName(QStringLiteral("sortFilter"));
    // Item data follows the SearchFilters::sort form, "<sortBy>-<sortOrder>", which searchParams
    // splits at the hyphen.
    m_sort->addItem(i18n().t(QStringLiteral("marketScreen.priceUp")), QStringLiteral("price-asc"));
    m_sort->addItem(i18n().t(QStringLiteral("marketScreen.priceDown")),
                    QStringLiteral("price-desc"));
    m_sort->addItem(i18n().t(QStringLiteral("marketScreen.bestRated")),
                    QStringLiteral("rating-desc"));
    m_sort->addItem(i18n().t(QStringLiteral("marketScreen.newest")),
                    QStringLiteral("createdAt-desc"));
    labelled(i18n().t(QStringLiteral("marketScreen.sortBy")), m_sort, 1, 3);
    m_minPrice = new QLineEdit(filters);
    m_minPrice->setObjectName(QStringLiteral("minPrice"));
    m_minPrice->setPlaceholderText(QStringLiteral("0 TND"));
    labelled(i18n().t(QStringLiteral("marketScreen.minPrice")), m_minPrice, 3, 0);
    m_maxPrice = new QLineEdit(filters);
    m_maxPrice->setObjectName(QStringLiteral("maxPrice"));
    m_maxPrice->setPlaceholderText(i18n().t(QStringLiteral("marketScreen.maxHint")));
    labelled(i18n().t(QStringLiteral("marketScreen.maxPrice")), m_maxPrice, 3, 1);
    m_inStock = new QCheckBox(i18n().t(QStringLiteral("marketScreen.inStockOnly")), filters);
    m_inStock->setObjectName(QStringLiteral("inStockFilter"));
    m_inStock->setAccessibleName(m_inStock->text());
    grid->addWidget(m_inStock, 4, 2);
    m_reset = new QPushButton(i18n().t(QStringLiteral("marketScreen.reset")), filters);
    m_reset->setObjectName(QStringLiteral("resetFilters"));
    m_reset->setAccessibleName(m_reset->text());
    ui::setButtonKind(m_reset, ui::ButtonKind::Ghost);
    grid->addWidget(m_reset, 4, 3, Qt::AlignTrailing);
    for (int c = 0; c < 4; ++c) {
        grid->setColumnStretch(c, 1);
    }
    filters->body()->addLayout(grid);
    m_priceError = ui::textLabel({}, filters, ui::TextRole::Error);
    m_priceError->setObjectName(QStringLiteral("priceFilterError"));
    m_priceError->hide();
    filters->body()->addWidget(m_priceError);
    column->addWidget(filters);

    connect(m_text, &ui::SearchInput::valueChanged, this, &MarketplaceSearch::scheduleSearch);
    for (QComboBox* box : {m_brand, m_category, m_quality, m_sort}) {
        connect(box, &QComboBox::currentIndexChanged, this, &MarketplaceSearch::scheduleSearch);
    }
    for (QLineEdit* field : {m_minPrice, m_maxPrice}) {
        connect(field, &QLineEdit::textChanged, this, &MarketplaceSearch::scheduleSearch);
    }
    connect(m_inStock, &QCheckBox::toggled, this, &MarketplaceSearch::scheduleSearch);
    // setFilters sets every control with scheduleSearch silenced and then schedules one search.
    connect(m_reset, &QPushButton::clicked, this, [this] { setFilters(SearchFilters{}); });

    m_count = ui::textLabel({}, m_content, ui::TextRole::Muted);
    m_count->setObjectName(QStringLiteral("resultCount"));
    column->addWidget(m_count);
    m_empty = ui::textLabel(i18n().t(QStringLiteral("marketScreen.noResults")), m_content,
                            ui::TextRole::Muted);
    m_empty->setObjectName(QStringLiteral("noResults"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    column->addWidget(m_empty);

    m_model = new ui::RecordListModel(this);
    // The text of the model's display role; placeholder cards have none.
    m_model->setDisplay([](const QJsonObject& o) {
        if (o.value(QStringLiteral("placeholder")).toBool()) {
            return QString();
        }
        return QStringLiteral("%1, %2, %3")
            .arg(partName(o), api::formatPrice(o.value(QStringLiteral("price"))),
                 o.value(QStringLiteral("vendor"))
                     .toObject()
                     .value(QStringLiteral("companyName"))
                     .toString());
    });
    m_view = new QListView(m_content);
    m_view->setObjectName(QStringLiteral("searchResults"));
    m_view->setAccessibleName(i18n().t(QStringLiteral("marketScreen.results")));
    m_view->setViewMode(QListView::IconMode);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setMouseTracking(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_delegate =
        new OfferCardDelegate(m_context.imageCache(), OfferCardDelegate::Mode::Search, m_view);
    m_delegate->setSelectable(m_options.selectable);
    WishlistStore* wishlist = m_context.wishlist;
    m_delegate->setWishlistTest([wishlist](const QString& id) {
        // With a null wish list, every offer counts as not listed.
        return wishlist != nullptr && wishlist->isInWishlist(id);
    });
    // m_compared is read at paint time, so toggleCompare has only to repaint.
    m_delegate->setCompareTest([this](const QString& id) { return m_compared.contains(id); });
    m_view->setItemDelegate(m_delegate);
    m_view->setGridSize(
        OfferCardDelegate::cardSize(OfferCardDelegate::Mode::Search, m_options.selectable));
    m_view->setModel(m_model);
    // The filter turns Return, Enter and the Menu key on the view into the detail modal and the
    // context menu.
    m_view->installEventFilter(this);
    connect(m_delegate, &OfferCardDelegate::pressed, this, &MarketplaceSearch::onCardPressed);
    connect(m_view, &QListView::customContextMenuRequested, this,
            &MarketplaceSearch::showContextMenu);
    column->addWidget(m_view, 1);

    m_pager = new QWidget(m_content);
    m_pager->setObjectName(QStringLiteral("searchPager"));
    auto* pagerRow = new QHBoxLayout(m_pager);
    pagerRow->setContentsMargins(0, 0, 0, 0);
    pagerRow->addStretch(1);
    m_previous = new QToolButton(m_pager);
    m_previous->setObjectName(QStringLiteral("previousPage"));
    m_previous->setArrowType(Qt::LeftArrow);
    pagerRow->addWidget(m_previous);
    // The five page buttons are made once and reused; updatePages sets each one's "page" property,
    // number and visibility.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(m_pager);
        button->setObjectName(QStringLiteral("pageButton%1").arg(i));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::StrongFocus);
        m_pageButtons.append(button);
        pagerRow->addWidget(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { fetchPage(button->property("page").toInt()); });
    }
    m_next = new QToolButton(m_pager);
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_next->setArrowType(Qt::RightArrow);
    pagerRow->addWidget(m_next);
    pagerRow->addStretch(1);
    for (QToolButton* b : {m_previous, m_next}) {
        b->setFocusPolicy(Qt::StrongFocus);
    }
    // fetchPage raises any page below 1 to 1, and updatePages disables the next button on the last
    // page.
    connect(m_previous, &QToolButton::clicked, this, [this] { fetchPage(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { fetchPage(m_page + 1); });
    m_pager->hide();
    column->addWidget(m_pager);

    m_tray = new ui::Card(m_content);
    m_tray->setObjectName(QStringLiteral("compareTray"));
    auto* trayRow = new QHBoxLayout;
    m_trayItems = new QHBoxLayout;
    trayRow->addLayout(m_trayItems);
    trayRow->addStretch(1);
    m_compareButton = new QPushButton(m_tray);
    m_compareButton->setObjectName(QStringLiteral("compareButton"));
    ui::setButtonKind(m_compareButton, ui::ButtonKind::Primary);
    trayRow->addWidget(m_compareButton);
    m_trayClose = new QToolButton(m_tray);
    m_trayClose->setObjectName(QStringLiteral("compareClear"));
    m_trayClose->setIcon(symbols::icon(symbols::Symbol::Close, ui::theme::Muted, 16));
    m_trayClose->setAutoRaise(true);
    m_trayClose->setFocusPolicy(Qt::StrongFocus);
    trayRow->addWidget(m_trayClose);
    static_cast<ui::Card*>(m_tray)->body()->addLayout(trayRow);
    connect(m_compareButton, &QPushButton::clicked, this, &MarketplaceSearch::openComparison);
    connect(m_trayClose, &QToolButton::clicked, this, [this] {
        m_compared.clear();
        updateTray();
        // The repaint clears the compare marks from the cards.
        m_view->viewport()->update();
    });
    m_tray->hide();
    column->addWidget(m_tray);
    m_stack->addWidget(m_content);

    // Made last; openCart opens it.
    m_drawer = new CartDrawer(m_context, this);
}

void MarketplaceSearch::retranslateUi() {
    // The second argument is the text used when the key has no translation.
    const QString cart = i18n().t(QStringLiteral("marketplaceShop.cart"), QStringLiteral("Panier"));
    if (m_cartButton != nullptr) {
        m_cartButton->setToolTip(cart);
        m_cartButton->setAccessibleName(cart);
    }
    const QString previous =
        i18n().t(QStringLiteral("marketplaceShop.previousPage"), QStringLiteral("Page précédente"));
    const QString next =
        i18n().t(QStringLiteral("marketplaceShop.nextPage"), QStringLiteral("Page suivante"));
    m_previous->setToolTip(previous);
    m_previous->setAccessibleName(previous);
    m_next->setToolTip(next);
    m_next->setAccessibleName(next);
    const QString clear = i18n().t(QStringLiteral("marketplaceShop.clearComparison"),
                                   i18n().t(QStringLiteral("marketScreen.clearCompare")));
    m_trayClose->setToolTip(clear);
    m_trayClose->setAccessibleName(clear);
    // Arrows point the way pages go in the reading direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_previous->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
    m_next->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
    // The page buttons also take their accessible names from the current language.
    updatePages();
}

void MarketplaceSearch::changeEvent(QEvent* event) {
    // A direction change is handled too, because the arrow types depend on it.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void MarketplaceSearch::applyToken() {
    const QString token =
        m_context.hasToken() ? *m_context.auth->state().marketplaceToken : QString();
    // The page is switched on every call, even when the token has not changed.
    m_stack->setCurrentWidget(token.isEmpty() ? m_prompt : m_content);
    // A change of the account state that leaves the token as it was ends here, with no new load.
    if (token == m_lastToken) {
        return;
    }
    m_lastToken = token;
    if (token.isEmpty()) {
        m_debounce.stop();
        ++m_generation; // answers still on their way are no longer wanted
        m_loading = false;
        return;
    }
    // A new token reloads the brand list and searches again through scheduleSearch, so an
    // unreadable price still blocks the search.
    loadBrands();
    scheduleSearch();
}

void MarketplaceSearch::loadBrands() {
    if (m_context.api == nullptr) {
        return;
    }
    whenAnswered(
        this, m_context.api->getBrands(),
        [this](const QJsonValue& answer) {
            // Kept so the rebuilt list holds on to the chosen brand; if that id has gone,
            // selectData falls back to "all brands".
            const QString chosen = m_brand->currentData().toString();
            // Removing and adding items changes the current index, and m_syncing keeps those
            // changes from scheduling searches.
            m_syncing = true;
            // Index 0, the "all brands" entry, is kept.
            while (m_brand->count() > 1) {
                m_brand->removeItem(1);
            }
            for (const QJsonValue& v : answer.toArray()) {
                const QJsonObject brand = v.toObject();
                const QString id = brand.value(QStringLiteral("id")).toString();
                // Brands without an id are skipped.
                if (!id.isEmpty()) {
                    m_brand->addItem(brand.value(QStringLiteral("name")).toString(), id);
                }
            }
            selectData(m_brand, chosen);
            m_syncing = false;
        },
        [](const api::HttpError& error) {
            // A failure is only logged, and the list keeps its previous entries.
            qWarning("Failed to load brands: %s", qPrintable(error.message()));
        });
}

void MarketplaceSearch::readControls() {
    m_filters.text = m_text->value();
    m_filters.brandId = m_brand->currentData().toString();
    m_filters.category = m_category->currentData().toString();
    m_filters.quality = m_quality->currentData().toString();
    // The prices are kept as typed; searchParams reads them.
    m_filters.minPrice = m_minPrice->text();
    m_filters.maxPrice = m_maxPrice->text();
    m_filters.inStock = m_inStock->isChecked();
    m_filters.sort = m_sort->currentData().toString();
}

void MarketplaceSearch::setFilters(const SearchFilters& filters) {
    // Each setter below can emit a change signal; silencing them makes a reset cost one search
    // rather than one per control.
    m_syncing = true;
    m_text->setValue(filters.text);
    selectData(m_brand, filters.brandId);
    selectData(m_category, filters.category);
    selectData(m_quality, filters.quality);
    m_minPrice->setText(filters.minPrice);
    m_maxPrice->setText(filters.maxPrice);
    m_inStock->setChecked(filters.inStock);
    selectData(m_sort, filters.sort);
    m_syncing = false;
    scheduleSearch();
}

void MarketplaceSearch::scheduleSearch() {
    if (m_syncing) {
        // Changes made by setFilters or loadBrands are ignored here, and setFilters schedules once
        // itself.
        return;
    }
    readControls();
    // A price that cannot be read is said so, and searched for neither as typed nor as 0.
    QStringList refusals;
    for (const auto& [field, label] :
         {std::pair{m_minPrice, "Prix Min"}, std::pair{m_maxPrice, "Prix Max"}}) {
        // Both fields are checked on every edit, so an error under one stays shown while the other
        // is being edited.
        const money::Reading price = money::read(field->text(), money::Optional);
        if (!price.ok()) {
            refusals.append(money::refusalText(price.refusal, QString::fromUtf8(label)));
        }
    }
    // Each refusal takes its own line, and the label hides once both prices can be read.
    m_priceError->setText(refusals.join(QLatin1Char('\n')));
    m_priceError->setVisible(!refusals.isEmpty());
    if (!m_context.hasToken() || !refusals.isEmpty()) {
        // Stopping a pending timer keeps an earlier scheduled search from running with a refused
        // price or without a token.
        m_debounce.stop();
        return;
    }
    m_debounce.start();
}

void MarketplaceSearch::fetchPage(int page) {
    // An explicit page fetch cancels any pending debounced page-1 search, which would otherwise
    // replace it.
    m_debounce.stop();
    if (!m_context.hasToken() || m_context.api == nullptr) {
        return;
    }
    // Read again, because the controls may have changed since the debounce started.
    readControls();
    page = std::max(1, page);
    // Each answer compares its generation with m_generation, so a later fetch or a sign-out makes
    // this one stale.
    const quint64 generation = ++m_generation;
    m_loading = true;
    // Placeholders replace the cards at once, while m_results keeps the previous page in case of
    // an error.
    showPlaceholders();
    // m_loading is now true, so the pager buttons stay disabled until the answer.
    updatePages();
    whenAnswered(
        this, m_context.api->search(searchParams(m_filters, page)),
        [this, generation, page](const QJsonValue& answer) {
            if (generation != m_generation) {
                return; // a later request replaced this one
            }
            m_loading = false;
            const QJsonObject body = answer.toObject();
            m_results.clear();
            // Entries of data that are not objects are skipped.
            for (const QJsonValue& v : body.value(QStringLiteral("data")).toArray()) {
                if (v.isObject()) {
                    m_results.append(v.toObject());
                }
            }
            m_page = page;
            if (body.value(QStringLiteral("meta")).isObject()) {
                const QJsonObject meta = body.value(QStringLiteral("meta")).toObject();
                // The answer's meta wins over the requested page: {page: 2, totalPages: 5, total:
                // 57} shows page 2 of 5 and a total of 57. A missing field keeps the requested
                // page or the previous totals, and totalPages is held at least at 1.
                m_page = meta.value(QStringLiteral("page")).toInt(page);
                m_pages = std::max(1, meta.value(QStringLiteral("totalPages")).toInt(m_pages));
                m_total = meta.value(QStringLiteral("total")).toInt(m_total);
            }
            showResults();
            emit resultsShown();
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            qWarning("Search failed: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("marketScreen.searchError")));
            showResults(); // the previous results stay
        });
}

void MarketplaceSearch::showPlaceholders() {
    QList<QJsonObject> placeholders;
    for (int i = 0; i < 3; ++i) {
        // Three cards with distinct ids and the placeholder flag; the display role, the context
        // menu and the Return key all skip them.
        placeholders.append({{QStringLiteral("id"), QStringLiteral("placeholder-%1").arg(i)},
                             {QStringLiteral("placeholder"), true}});
    }
    m_model->setRecords(placeholders);
    m_empty->hide();
    m_count->hide();
}

void MarketplaceSearch::showResults() {
    m_model->setRecords(m_results);
    m_view->scrollToTop();
    // No-results shows only once loading has ended, so a pending fetch never shows it.
    m_empty->setVisible(m_results.isEmpty() && !m_loading);
    m_count->setVisible(!m_results.isEmpty());
    // shown is the number of cards on this page, and total is the count the server reported.
    m_count->setText(i18n().t(QStringLiteral("marketScreen.showing"),
                              {{QStringLiteral("shown"), QString::number(m_results.size())},
                               {QStringLiteral("total"), QString::number(m_total)}}));
    updatePages();
    // The tray is rebuilt because compared offers may no longer be on the page.
    updateTray();
}

void MarketplaceSearch::updatePages() {
    // The pager is hidden when there is a single page. With 10 pages and current page 9, the
    // buttons read 6 to 10 and the fourth is checked.
    m_pager->setVisible(m_pages > 1);
    m_previous->setEnabled(!m_loading && m_page > 1);
    m_next->setEnabled(!m_loading && m_page < m_pages);
    const QList<int> pages = searchPageButtons(m_page, m_pages);
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        QToolButton* button = m_pageButtons[i];
        const bool used = i < pages.size();
        button->setVisible(used);
        // Buttons past the returned list stay hidden, such as the last two when there are 3 pages.
        if (!used) {
            continue;
        }
        button->setProperty("page", pages[i]);
        button->setText(QString::number(pages[i]));
        const QString name =
            i18n().t(QStringLiteral("marketplaceShop.page"), {{QStringLiteral("n"), pages[i]}},
                     QStringLiteral("Page {{n}}"));
        button->setAccessibleName(name);
        button->setChecked(pages[i] == m_page);
        button->setEnabled(!m_loading);
    }
}

void MarketplaceSearch::updateTray() {
    // The icon labels are deleted along with their layout items and rebuilt on each call.
    while (QLayoutItem* item = m_trayItems->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& id : std::as_const(m_compared)) {
        const bool shown =
            std::any_of(m_results.begin(), m_results.end(), [&](const QJsonObject& o) {
                return o.value(QStringLiteral("id")).toString() == id;
            });
        // A compared offer that is not on the current page gets no icon, though the count on the
        // button below still includes it and the tray stays visible.
        if (!shown) {
            continue;
        }
        auto* symbol = new QLabel(m_tray);
        symbol->setPixmap(
            symbols::icon(symbols::Symbol::Package, ui::theme::Muted, 24).pixmap(24, 24));
        m_trayItems->addWidget(symbol);
    }
    m_compareButton->setText(i18n().t(QStringLiteral("marketScreen.compareN"),
                                      {{QStringLiteral("n"), QString::number(m_compared.size())}}));
    m_compareButton->setAccessibleName(m_compareButton->text());
    m_tray->setVisible(!m_compared.isEmpty());
}

void MarketplaceSearch::updateCartBadge() {
    if (m_cartBadge == nullptr) {
        return;
    }
    const int lines = m_context.cart != nullptr ? m_context.cart->lineCount() : 0;
    m_cartBadge->setText(QString::number(lines));
    // Hidden at 0, which is also the count when there is no cart.
    m_cartBadge->setVisible(lines > 0);
}

void MarketplaceSearch::toggleCompare(const QString& offerId) {
    if (m_compared.contains(offerId)) {
        m_compared.removeAll(offerId);
    } else {
        m_compared.append(offerId);
        // Past MaxCompared the earliest added offers are dropped first, so the one just added
        // always stays.
        while (m_compared.size() > MaxCompared) {
            m_compared.removeFirst();
        }
    }
    updateTray();
    // The cards show their compare state at paint time, so a repaint follows.
    m_view->viewport()->update();
}

void MarketplaceSearch::toggleWishlist(const QJsonObject& offer) {
    WishlistStore* wishlist = m_context.wishlist;
    if (wishlist == nullptr) {
        return;
    }
    const QString id = offer.value(QStringLiteral("id")).toString();
    // The id decides: a listed offer is removed, and any other is added as a Search line with its
    // vendor fields as they come.
    if (wishlist->isInWishlist(id)) {
        wishlist->removeItem(id);
        notify::success(i18n().t(QStringLiteral("marketScreen.unlisted")));
    } else {
        wishlist->addItem(lineFromOffer(offer));
        notify::success(i18n().t(QStringLiteral("marketScreen.listed")));
    }
}

void MarketplaceSearch::addToCart(const QJsonObject& offer) {
    if (m_context.cart == nullptr) {
        return;
    }
    m_context.cart->addItem(lineFromOffer(offer));
    notify::success(i18n().t(QStringLiteral("marketScreen.added")));
}

void MarketplaceSearch::onCardPressed(OfferCardDelegate::Part part, const QJsonObject& offer) {
    switch (part) {
    case OfferCardDelegate::Part::Wishlist:
        toggleWishlist(offer);
        break;
    case OfferCardDelegate::Part::Compare:
        toggleCompare(offer.value(QStringLiteral("id")).toString());
        break;
    case OfferCardDelegate::Part::Cart:
        addToCart(offer);
        break;
    case OfferCardDelegate::Part::Select:
        // Select presses act only in selectable mode.
        if (m_options.selectable) {
            emit offerSelected(offer);
        }
        break;
    case OfferCardDelegate::Part::Vendor: {
        const QString slug = offer.value(QStringLiteral("vendor"))
                                 .toObject()
                                 .value(QStringLiteral("slug"))
                                 .toString();
        // The vendor page is addressed by slug, so an offer whose vendor has none does nothing.
        if (!slug.isEmpty()) {
            // Percent-encoding keeps a slug that contains a slash or blanks inside one path
            // segment.
            m_context.navigate(QStringLiteral("/marketplace/vendor/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(slug)));
        }
        break;
    }
    case OfferCardDelegate::Part::Card:
        openDetail(offer);
        break;
    case OfferCardDelegate::Part::None:
        break;
    }
}

void MarketplaceSearch::showContextMenu(const QPoint& pos) {
    const QModelIndex index = m_view->indexAt(pos);
    if (!index.isValid()) {
        return;
    }
    const QJsonObject offer = index.data(ui::RecordListModel::RecordRole).toJsonObject();
    // Placeholder cards get no menu.
    if (offer.value(QStringLiteral("placeholder")).toBool()) {
        return;
    }
    // Every button of a card, for the keyboard (Menu key) and for assistive technology.
    QMenu menu(this);
    menu.addAction(i18n().t(QStringLiteral("marketScreen.details")), this,
                   [this, offer] { openDetail(offer); });
    menu.addAction(OfferCardDelegate::partHint(OfferCardDelegate::Part::Cart), this,
                   [this, offer] { addToCart(offer); });
    menu.addAction(OfferCardDelegate::partHint(OfferCardDelegate::Part::Wishlist), this,
                   [this, offer] { toggleWishlist(offer); });
    menu.addAction(OfferCardDelegate::partHint(OfferCardDelegate::Part::Compare), this,
                   [this, offer] { toggleCompare(offer.value(QStringLiteral("id")).toString()); });
    const QString vendor = offer.value(QStringLiteral("vendor"))
                               .toObject()
                               .value(QStringLiteral("companyName"))
                               .toString();
    // The vendor entry needs a company name for its label but navigates by slug, which
    // onCardPressed checks.
    if (!vendor.isEmpty()) {
        menu.addAction(
            i18n().t(QStringLiteral("marketScreen.soldBy"), {{QStringLiteral("vendor"), vendor}}),
            this, [this, offer] { onCardPressed(OfferCardDelegate::Part::Vendor, offer); });
    }
    if (m_options.selectable) {
        menu.addAction(i18n().t(QStringLiteral("marketScreen.select")), this,
                       [this, offer] { emit offerSelected(offer); });
    }
    // exec runs its own event loop and returns when the menu closes; the menu is destroyed at the
    // end of this method.
    menu.exec(m_view->viewport()->mapToGlobal(pos));
}

bool MarketplaceSearch::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the view itself are handled here; every other event passes on.
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_view->currentIndex();
        if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const QJsonObject offer = current.data(ui::RecordListModel::RecordRole).toJsonObject();
            if (!offer.value(QStringLiteral("placeholder")).toBool()) {
                openDetail(offer);
            }
            // The key is consumed even on a placeholder, so the view does not act on it.
            return true;
        }
        if (current.isValid() && key->key() == Qt::Key_Menu) {
            // visualRect is in viewport coordinates, which is what showContextMenu maps from.
            showContextMenu(m_view->visualRect(current).center());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MarketplaceSearch::openCart() {
    m_drawer->open();
}

void MarketplaceSearch::openDetail(const QJsonObject& offer) {
    // The modal is parented to this widget and opened without blocking.
    auto* modal = new ProductDetailModal(m_context, offer, this);
    modal->open();
}

void MarketplaceSearch::openComparison() {
    // The comparison receives every compared id along with the current results.
    auto* modal = new ComparisonModal(m_context, m_compared, m_results, this);
    modal->open();
}

} // namespace kelvaro::marketplace
