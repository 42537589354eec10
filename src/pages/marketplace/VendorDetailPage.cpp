/*
 * Shows one vendor's page, found by slug. The page has a header (logo, location, rating, product
 * count, description, contact buttons), a filterable grid of the vendor's offers and a list of
 * reviews. A stacked widget switches between a sign-in prompt, a loader, an error pane and the
 * scroll area that holds the built page. applyToken() reacts to auth changes and can start load(),
 * which discards outdated answers with a generation counter. A successful answer goes to
 * showVendor(), which rebuilds the page and its filter widgets. applyFilters() then sets a
 * predicate on the record model, and fitProductView() sizes the grid so only the outer page
 * scrolls.
 */
#include "pages/marketplace/VendorDetailPage.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceLabels.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/ExternalLinks.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/MarketplaceSymbols.h"
#include "components/marketplace/OfferCardDelegate.h"
#include "components/marketplace/RemotePicture.h"
#include "components/marketplace/SignInPrompt.h"
#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/PageLoader.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/Notices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Creates a plain-text, word-wrapped label, so server text is never read as rich text.
QLabel* plain(const QString& text, QWidget* parent, ui::TextRole role = ui::TextRole::Body) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ui::setTextRole(label, role);
    return label;
}

// Reads a string field; a missing or non-string value gives an empty string.
QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// Each pane needs its own back button because a widget can have only one parent. The click
// navigates to /marketplace through a copy of the context captured by the lambda.
QPushButton* backButton(QWidget* parent, const MarketplaceContext& context) {
    auto* back = new QPushButton(i18n().t(QStringLiteral("vendorScreen.back")), parent);
    back->setObjectName(QStringLiteral("backToMarketplace"));
    back->setAccessibleName(back->text());
    back->setIcon(symbols::icon(symbols::Symbol::Back, ui::theme::Primary, 16));
    ui::setButtonKind(back, ui::ButtonKind::Ghost);
    QObject::connect(back, &QPushButton::clicked, parent,
                     [context] { context.navigate(QStringLiteral("/marketplace")); });
    return back;
}

// The distinct values of a field of the offers, in order of first appearance.
QStringList distinct(const QJsonArray& offers, bool category) {
    QStringList out;
    for (const QJsonValue& v : offers) {
        const QJsonObject o = v.toObject();
        const QString value =
            category ? text(o.value(QStringLiteral("canonicalPart")).toObject(), "category")
                     : text(o, "quality");
        if (!value.isEmpty() && !out.contains(value)) {
            out.append(value);
        }
    }
    return out;
}

} // namespace

// Builds a context from the services and delegates to the context constructor.
VendorDetailPage::VendorDetailPage(const Services& services, const QString& slug, QWidget* parent)
    : VendorDetailPage(MarketplaceContext::fromServices(services), slug, parent) {}

// m_products is created in the initialiser list because build() sets its predicate.
VendorDetailPage::VendorDetailPage(const MarketplaceContext& context, const QString& slug,
                                   QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_slug(slug)
    , m_products(new ui::RecordListModel(this)) {
    setObjectName(QStringLiteral("vendorDetailPage"));
    // The panes must exist before applyToken() runs, since it switches between them.
    build();
    if (m_context.auth != nullptr) {
        connect(m_context.auth, &AuthStore::changed, this, &VendorDetailPage::applyToken);
    }
    // Runs once now so the first screen matches the current token state.
    applyToken();
}

// Creates the four stacked panes once. The vendor content itself is built later, in showVendor().
void VendorDetailPage::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_prompt = new QWidget(m_stack);
    auto* promptColumn = new QVBoxLayout(m_prompt);
    promptColumn->setContentsMargins(0, 0, 0, 0);
    promptColumn->addWidget(backButton(m_prompt, m_context), 0, Qt::AlignLeading);
    auto* prompt = new SignInPrompt(m_prompt);
    // Asking to configure sign-in navigates to the profile tab of the settings.
    connect(prompt, &SignInPrompt::configureRequested, this,
            [this] { m_context.navigate(QStringLiteral("/settings?tab=profile")); });
    promptColumn->addWidget(prompt, 1);
    m_stack->addWidget(m_prompt);

    m_loader = new ui::PageLoader(m_stack);
    m_loader->setObjectName(QStringLiteral("vendorLoader"));
    m_stack->addWidget(m_loader);

    m_errorPane = new QWidget(m_stack);
    auto* errorColumn = new QVBoxLayout(m_errorPane);
    errorColumn->setContentsMargins(0, 0, 0, 0);
    errorColumn->addWidget(backButton(m_errorPane, m_context), 0, Qt::AlignLeading);
    m_error = plain({}, m_errorPane, ui::TextRole::Error);
    m_error->setObjectName(QStringLiteral("vendorError"));
    m_error->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_error);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorPane);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("vendorScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);

    // Starts with an empty predicate; applyFilters() replaces it once a vendor is shown.
    m_products->setPredicate({});
}

// An unchanged slug is ignored, so routing again to the vendor already shown does not fetch it
// twice. A new slug is loaded straight away.
void VendorDetailPage::setSlug(const QString& slug) {
    if (slug == m_slug) {
        return;
    }
    m_slug = slug;
    load();
}

// Passes the generation counter, the loading flag, the stack, the prompt and a callback to load()
// on to m_token's followScreen().
void VendorDetailPage::applyToken() {
    m_token.followScreen(m_context, m_generation, m_loading, m_stack, m_prompt, [this] { load(); });
}

void VendorDetailPage::load() {
    // Without a token or an API client, the sign-in prompt is shown and no request is sent.
    if (!m_context.hasToken() || m_context.api == nullptr) {
        m_stack->setCurrentWidget(m_prompt);
        return;
    }
    // Each load gets a new number; both callbacks below drop any answer whose number is no longer
    // current.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_stack->setCurrentWidget(m_loader);
    whenAnswered(
        this, m_context.api->getVendor(m_slug),
        [this, generation](const QJsonValue& answer) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            m_vendor = answer.toObject();
            // An answer that is not an object, or is an empty object, is treated as vendor not
            // found.
            if (m_vendor.isEmpty()) {
                showError(i18n().t(QStringLiteral("vendorScreen.notFound")));
            } else {
                showVendor();
            }
            emit loaded();
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_generation) {
                return;
            }
            m_loading = false;
            qWarning("Failed to fetch vendor: %s", qPrintable(error.message()));
            // Shows the server's error message when there is one, otherwise a translated
            // load-error text.
            showError(error.message().isEmpty() ? i18n().t(QStringLiteral("vendorScreen.loadError"))
                                                : error.message());
            emit loaded();
        });
}

void VendorDetailPage::showError(const QString& message) {
    m_error->setText(message);
    m_stack->setCurrentWidget(m_errorPane);
}

// Builds the whole vendor page in a new widget each time. The filter widgets and the product view
// are replaced as well, so their old connections go away with the old page.
void VendorDetailPage::showVendor() {
    const QJsonArray offers = m_vendor.value(QStringLiteral("vendorParts")).toArray();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(backButton(page, m_context), 0, Qt::AlignLeading);

    auto* header = new ui::Card(page);
    header->setObjectName(QStringLiteral("vendorHeader"));
    auto* headRow = new QHBoxLayout;
    auto* logo = new RemotePicture(m_context.imageCache(), symbols::Symbol::Building, 72, header);
    logo->setObjectName(QStringLiteral("vendorLogo"));
    logo->setUrl(text(m_vendor, "logo"));
    headRow->addWidget(logo, 0, Qt::AlignTop);
    auto* facts = new QVBoxLayout;
    auto* name = plain(text(m_vendor, "companyName"), header, ui::TextRole::PageTitle);
    name->setObjectName(QStringLiteral("vendorName"));
    facts->addWidget(name);
    const QString city = text(m_vendor, "city");
    // The location appears only when there is a city; the country is added after a comma only when
    // present, e.g. "Lyon, France".
    if (!city.isEmpty()) {
        const QString country = text(m_vendor, "country");
        auto* location = plain(country.isEmpty() ? city : city + QStringLiteral(", ") + country,
                               header, ui::TextRole::Muted);
        location->setObjectName(QStringLiteral("vendorLocation"));
        facts->addWidget(location);
    }
    QStringList figures;
    // A non-empty rating is shown with a star before it and joined to the product count by a
    // middle dot, e.g. "★ <rating> · 12 produits". Without a rating, only the count is shown.
    const QString rating = ratingText(m_vendor.value(QStringLiteral("rating")));
    if (!rating.isEmpty()) {
        figures << QStringLiteral("★ ") + rating;
    }
    // This counts every offer entry, including any non-object entries that are skipped below.
    figures << QStringLiteral("%1 produits").arg(offers.size());
    auto* figureLine = plain(figures.join(QStringLiteral(" · ")), header, ui::TextRole::Strong);
    figureLine->setObjectName(QStringLiteral("vendorFigures"));
    facts->addWidget(figureLine);
    const QString description = text(m_vendor, "description");
    if (!description.isEmpty()) {
        auto* about = plain(description, header, ui::TextRole::Body);
        about->setObjectName(QStringLiteral("vendorDescription"));
        facts->addWidget(about);
    }
    auto* contact = new QHBoxLayout;
    const QString phone = text(m_vendor, "phone");
    const QString email = text(m_vendor, "email");
    if (!phone.isEmpty()) {
        auto* call = new QPushButton(symbols::icon(symbols::Symbol::Phone, ui::theme::Primary, 16),
                                     phone, header);
        call->setObjectName(QStringLiteral("vendorPhone"));
        call->setAccessibleName(phone);
        ui::setButtonKind(call, ui::ButtonKind::Ghost);
        connect(call, &QPushButton::clicked, this, [phone] { links::openPhone(phone); });
        contact->addWidget(call);
    }
    if (!email.isEmpty()) {
        auto* mail = new QPushButton(symbols::icon(symbols::Symbol::Mail, ui::theme::Primary, 16),
                                     email, header);
        mail->setObjectName(QStringLiteral("vendorEmail"));
        mail->setAccessibleName(email);
        ui::setButtonKind(mail, ui::ButtonKind::Ghost);
        connect(mail, &QPushButton::clicked, this, [email] { links::openMail(email); });
        contact->addWidget(mail);
    }
    contact->addStretch(1);
    facts->addLayout(contact);
    headRow->addLayout(facts, 1);
    header->body()->addLayout(headRow);
    column->addWidget(header);

    auto* filters = new ui::Card(i18n().t(QStringLiteral("vendorScreen.filter")), page);
    filters->setObjectName(QStringLiteral("vendorFilters"));
    auto* filterRow = new QHBoxLayout;
    m_text = new ui::SearchInput(filters);
    m_text->setObjectName(QStringLiteral("vendorSearch"));
    m_text->setPlaceholder(i18n().t(QStringLiteral("repairScreen.searchProduct")));
    filterRow->addWidget(m_text, 2);
    m_category = new QComboBox(filters);
    m_category->setObjectName(QStringLiteral("vendorCategory"));
    m_category->setAccessibleName(i18n().t(QStringLiteral("marketScreen.allCategories")));
    m_category->addItem(i18n().t(QStringLiteral("marketScreen.allCategories")), QString());
    // The category and quality boxes list only values found in this vendor's offers, each with its
    // code stored as item data. Their first item carries an empty code, which means no filter.
    for (const QString& code : distinct(offers, true)) {
        m_category->addItem(api::categoryLabel(code), code);
    }
    filterRow->addWidget(m_category, 1);
    m_quality = new QComboBox(filters);
    m_quality->setObjectName(QStringLiteral("vendorQuality"));
    m_quality->setAccessibleName(i18n().t(QStringLiteral("marketScreen.allQualities")));
    m_quality->addItem(i18n().t(QStringLiteral("marketScreen.allQualities")), QString());
    for (const QString& code : distinct(offers, false)) {
        m_quality->addItem(api::qualityLabel(code), code);
    }
    filterRow->addWidget(m_quality, 1);
    filters->body()->addLayout(filterRow);
    column->addWidget(filters);

    m_productCount = plain({}, page, ui::TextRole::SectionTitle);
    m_productCount->setObjectName(QStringLiteral("productCount"));
    column->addWidget(m_productCount);
    QList<QJsonObject> records;
    // Non-object offers are left out of the model.
    for (const QJsonValue& v : offers) {
        if (v.isObject()) {
            records.append(v.toObject());
        }
    }
    // Each record's display text is its part name and formatted price, separated by a comma.
    m_products->setDisplay([](const QJsonObject& o) {
        return QStringLiteral("%1, %2").arg(partName(o),
                                            api::formatPrice(o.value(QStringLiteral("price"))));
    });
    m_products->setRecords(records);
    m_productView = new QListView(page);
    m_productView->setObjectName(QStringLiteral("vendorProducts"));
    m_productView->setAccessibleName(i18n().t(QStringLiteral("counter.products")));
    // Sets up a wrapping icon-mode grid without scrollbars; its height is set by fitProductView()
    // instead.
    m_productView->setViewMode(QListView::IconMode);
    m_productView->setFlow(QListView::LeftToRight);
    m_productView->setWrapping(true);
    m_productView->setResizeMode(QListView::Adjust);
    m_productView->setMovement(QListView::Static);
    m_productView->setUniformItemSizes(true);
    m_productView->setFrameShape(QFrame::NoFrame);
    m_productView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_productView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_productView->viewport()->setAutoFillBackground(false);
    m_productView->setMouseTracking(true);
    auto* delegate = new OfferCardDelegate(m_context.imageCache(), OfferCardDelegate::Mode::Vendor,
                                           m_productView);
    m_productView->setItemDelegate(delegate);
    m_productView->setGridSize(OfferCardDelegate::cardSize(OfferCardDelegate::Mode::Vendor, false));
    m_productView->setModel(m_products);
    // Every image that finishes loading in the shared cache repaints the grid, so the cards can
    // draw it.
    connect(&m_context.imageCache(), &ImageCache::loaded, m_productView->viewport(),
            qOverload<>(&QWidget::update));
    // The vendor copy and the cart pointer are captured by value. Only the card's Cart part acts,
    // adding a line built from the offer and this vendor.
    const QJsonObject vendor = m_vendor;
    CartStore* cart = m_context.cart;
    connect(delegate, &OfferCardDelegate::pressed, this,
            [cart, vendor](OfferCardDelegate::Part part, const QJsonObject& offer) {
                if (part == OfferCardDelegate::Part::Cart && cart != nullptr) {
                    cart->addItem(lineFromOffer(offer, LineSource::Vendor, vendor));
                    notify::success(i18n().t(QStringLiteral("marketScreen.added")));
                }
            });
    column->addWidget(m_productView);

    m_noProducts = new QWidget(page);
    auto* noColumn = new QVBoxLayout(m_noProducts);
    auto* none = plain(i18n().t(QStringLiteral("vendorScreen.noProducts")), m_noProducts,
                       ui::TextRole::Muted);
    none->setObjectName(QStringLiteral("noVendorProducts"));
    none->setAlignment(Qt::AlignCenter);
    noColumn->addWidget(none);
    m_resetFilters =
        new QPushButton(i18n().t(QStringLiteral("vendorScreen.resetFilters")), m_noProducts);
    m_resetFilters->setObjectName(QStringLiteral("resetVendorFilters"));
    m_resetFilters->setAccessibleName(m_resetFilters->text());
    ui::setButtonKind(m_resetFilters, ui::ButtonKind::Ghost);
    noColumn->addWidget(m_resetFilters, 0, Qt::AlignCenter);
    column->addWidget(m_noProducts);
    // Setting a value that is already current may emit no signal, so applyFilters() is called
    // explicitly to make sure it runs once after the reset.
    connect(m_resetFilters, &QPushButton::clicked, this, [this] {
        m_text->setValue({});
        m_category->setCurrentIndex(0);
        m_quality->setCurrentIndex(0);
        applyFilters();
    });
    connect(m_text, &ui::SearchInput::valueChanged, this, &VendorDetailPage::applyFilters);
    connect(m_category, &QComboBox::currentIndexChanged, this, &VendorDetailPage::applyFilters);
    connect(m_quality, &QComboBox::currentIndexChanged, this, &VendorDetailPage::applyFilters);

    const QJsonArray reviews = m_vendor.value(QStringLiteral("reviews")).toArray();
    if (!reviews.isEmpty()) {
        auto* reviewCard = new ui::Card(
            i18n().t(QStringLiteral("vendorScreen.reviews")).arg(reviews.size()), page);
        reviewCard->setObjectName(QStringLiteral("vendorReviews"));
        for (const QJsonValue& v : reviews) {
            const QJsonObject review = v.toObject();
            const QJsonObject user = review.value(QStringLiteral("user")).toObject();
            const QString first = text(user, "firstName");
            auto* row = new QWidget(reviewCard);
            row->setObjectName(QStringLiteral("review"));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 4, 0, 4);
            // The badge shows the reviewer's first initial in upper case, and is empty when there
            // is no first name.
            auto* initial = new ui::Badge(first.left(1).toUpper(), ui::Tone::Accent, row);
            initial->setFixedSize(32, 32);
            rowLayout->addWidget(initial, 0, Qt::AlignTop);
            auto* reviewText = new QVBoxLayout;
            reviewText->addWidget(
                plain(QString(first + QLatin1Char(' ') + text(user, "lastName")).trimmed(), row,
                      ui::TextRole::Strong));
            // Ratings are clamped to 0..5. For example, 4 gives four filled stars and one empty
            // star, with the accessible name "4/5"; 9 would show as 5.
            const int stars = std::clamp(review.value(QStringLiteral("rating")).toInt(), 0, 5);
            auto* starLine =
                plain(QString(stars, QChar(0x2605)) + QString(5 - stars, QChar(0x2606)), row,
                      ui::TextRole::Body);
            starLine->setObjectName(QStringLiteral("reviewStars"));
            starLine->setAccessibleName(QStringLiteral("%1/5").arg(stars));
            reviewText->addWidget(starLine);
            const QString comment = text(review, "comment");
            if (!comment.isEmpty()) {
                auto* commentLabel = plain(comment, row, ui::TextRole::Body);
                commentLabel->setObjectName(QStringLiteral("reviewComment"));
                reviewText->addWidget(commentLabel);
            }
            rowLayout->addLayout(reviewText, 1);
            reviewCard->body()->addWidget(row);
        }
        column->addWidget(reviewCard);
    }
    column->addStretch(1);
    // The previous page is deleted, together with its old filter widgets, only after the new ones
    // have been created and stored in the members.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(page);
    m_page = page;
    m_stack->setCurrentWidget(m_scroll);
    // Runs the filters once so the count, the grid's visibility and its height match the new
    // records.
    applyFilters();
}

void VendorDetailPage::applyFilters() {
    // No filter widgets exist before the first vendor is shown.
    if (m_text == nullptr) {
        return;
    }
    // The search text is trimmed and matched case-insensitively against the part name, device name
    // and brand name.
    const QString needle = m_text->value().trimmed();
    const QString category = m_category->currentData().toString();
    const QString quality = m_quality->currentData().toString();
    m_products->setPredicate([needle, category, quality](const QJsonObject& o) {
        const QJsonObject part = o.value(QStringLiteral("canonicalPart")).toObject();
        const QJsonObject device = part.value(QStringLiteral("device")).toObject();
        const QString brand = text(device.value(QStringLiteral("brand")).toObject(), "name");
        const bool textOk = needle.isEmpty() ||
                            text(part, "name").contains(needle, Qt::CaseInsensitive) ||
                            text(device, "name").contains(needle, Qt::CaseInsensitive) ||
                            brand.contains(needle, Qt::CaseInsensitive);
        // All three conditions must hold; an empty category or quality matches anything.
        return textOk && (category.isEmpty() || text(part, "category") == category) &&
               (quality.isEmpty() || text(o, "quality") == quality);
    });
    const int shown = m_products->rowCount();
    m_productCount->setText(i18n().t(QStringLiteral("vendorScreen.productsCount")).arg(shown));
    m_productView->setVisible(shown > 0);
    m_noProducts->setVisible(shown == 0);
    // The reset button appears only while a filter is active. If the vendor has no offers at all,
    // the no-products message shows without it.
    m_resetFilters->setVisible(!needle.isEmpty() || !category.isEmpty() || !quality.isEmpty());
    fitProductView();
}

void VendorDetailPage::fitProductView() {
    if (m_productView == nullptr) {
        return;
    }
    // The grid grows with its rows; the page scrolls, not the grid.
    const QSize cell = m_productView->gridSize();
    // Usable width is the viewport width minus 4, but never less than one cell. For example, with
    // 240-wide cells and a 1000-wide viewport: width 996, 4 columns; 9 products give 3 rows, so
    // the height is 3 × cell height + 8. With no products the height still covers one row.
    const int width = std::max(cell.width(), m_scroll->viewport()->width() - 4);
    const int columns = std::max(1, width / cell.width());
    const int rows = (m_products->rowCount() + columns - 1) / columns;
    m_productView->setFixedHeight(std::max(1, rows) * cell.height() + 8);
}

// A width change alters the column count, so the grid height is recomputed after each resize.
void VendorDetailPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitProductView();
}

} // namespace kelvaro::pages
