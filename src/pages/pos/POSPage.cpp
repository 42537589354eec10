/*
 * The point-of-sale page has a catalogue grid, filtered by type, category chips and search, beside
 * a cart panel with customer, discounts, loyalty points, totals and a pay button. Catalogue
 * entries are built on a worker thread from products, defects and items, then loaded into a
 * RecordListModel that a PagedListModel pages for a painted grid. Every cart change goes through
 * refreshCart, which recomputes figures() and pushes them to labels, line widgets and any open
 * payment dialog. rebuildLines recreates the line widgets only when lines are added or removed.
 * Payment, holding and resuming carts run asynchronously through whenFinished, and the modals
 * report back by signal.
 */
#include "pages/pos/POSPage.h"

#include "components/ui/Badge.h"
#include "components/ui/Card.h"
#include "components/ui/Dialogs.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Pagination.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "hooks/ProductSlices.h"
#include "hooks/QueryObserver.h"
#include "hooks/useCustomers.h"
#include "hooks/useDevices.h"
#include "hooks/useLocalCatalogue.h"
#include "hooks/useSales.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/pos/CalculatorModal.h"
#include "pages/pos/CartLineWidget.h"
#include "pages/pos/CustomerSearchModal.h"
#include "pages/pos/DaySummaryModal.h"
#include "pages/pos/HeldCartsModal.h"
#include "pages/pos/HoldCartModal.h"
#include "pages/pos/PagedListModel.h"
#include "pages/pos/ReceiptModal.h"
#include "records/Amounts.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QtConcurrent/QtConcurrentRun>
#include <QTime>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kelvaro::pages {

namespace {

// Serves as the "no filter" value for both the type and the category.
const QString kAll = QStringLiteral("all");

// Labels are plain text, so names and amounts never render as markup.
QLabel* plainLabel(const QString& text, const char* name, QWidget* parent,
                   ui::TextRole role = ui::TextRole::Body) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    ui::setTextRole(label, role);
    return label;
}

QPushButton* textButton(const QString& text, const char* name, QWidget* parent,
                        ui::ButtonKind kind = ui::ButtonKind::Secondary) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // The visible text also serves as the accessible name; callers that change the text later
    // update the accessible name themselves.
    button->setAccessibleName(text);
    ui::setButtonKind(button, kind);
    return button;
}

// The hint is both the tooltip and the accessible name, which matters for buttons whose text is a
// symbol such as "✕".
QToolButton* hintButton(const QString& text, const QString& hint, const char* name,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // StrongFocus lets tool buttons be reached by Tab, as the counter is run from the keyboard.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// Draws one line of text in `rect`, in the direction of its own characters: a French or
// Latin text reads left to right even in a right-to-left screen ("35.00 TND").
void drawLine(QPainter* p, const QRectF& rect, Qt::Alignment alignment, const QString& text) {
    QTextOption option(alignment);
    // Text never wraps; callers elide it to the rectangle's width before drawing.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p->drawText(rect, text, option);
}

// A catalogue card: the kind badge and SKU, the category, the name and the price. Painted, so
// a page of the grid costs no widgets.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // These seed the grid size. The viewport's resize handler then widens the cards so they share
    // the full width.
    static constexpr int CardHeight = 144;
    static constexpr int MinCardWidth = 176;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {MinCardWidth, CardHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The whole entry is read from RecordRole. A missing key reads as an empty string, or as a
        // price of 0.
        const QJsonObject entry = index.data(ui::RecordListModel::RecordRole).toJsonObject();
        // Everything changed below (pen, brush, font) is restored at the end, so the view's own
        // painting is unaffected.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The 4 pixels leave a gap between neighbouring cards. The extra half pixel places a
        // 1-pixel stroke on whole pixels under antialiasing.
        const QRectF card = QRectF(option.rect).adjusted(4.5, 4.5, -4.5, -4.5);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hovered = option.state & QStyle::State_MouseOver;
        // A selected card gets a 2-pixel primary border, a hovered one a 1-pixel primary border,
        // and any other a 1-pixel border colour.
        p->setPen(
            QPen(selected || hovered ? ui::theme::Primary : ui::theme::Border, selected ? 2 : 1));
        p->setBrush(Qt::white);
        p->drawRoundedRect(card, 8, 8);

        // Leading and trailing swap in a right-to-left layout, so the badge and the name sit on
        // the reading start and the SKU at the end.
        const bool rtl = option.direction == Qt::RightToLeft;
        const Qt::Alignment leading = rtl ? Qt::AlignRight : Qt::AlignLeft;
        const Qt::Alignment trailing = rtl ? Qt::AlignLeft : Qt::AlignRight;
        const QRectF inner = card.adjusted(10, 8, -10, -8);
        QFont small = option.font;
        // The badge, SKU and category use a font at 85% of the view's font.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        const QFontMetricsF smallMetrics(small);

        // The kind badge.
        const bool service =
            entry.value(QStringLiteral("type")).toString() == QLatin1String("service");
        const QString kind = service ? i18n().t(QStringLiteral("counter.service"))
                                     : i18n().t(QStringLiteral("counter.product"));
        // The badge is the label's width plus 7 pixels on each side, and its height plus 2 above
        // and below.
        const qreal badgeWidth = smallMetrics.horizontalAdvance(kind) + 14;
        const qreal badgeHeight = smallMetrics.height() + 4;
        const QRectF badge(rtl ? inner.right() - badgeWidth : inner.left(), inner.top(), badgeWidth,
                           badgeHeight);
        QColor fill = service ? ui::theme::Success : ui::theme::Primary;
        // An alpha of 28 out of 255 gives a faint fill in the same colour as the badge text.
        fill.setAlpha(28);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(badge, badgeHeight / 2, badgeHeight / 2);
        p->setFont(small);
        p->setPen(service ? ui::theme::Success : ui::theme::Primary);
        drawLine(p, badge, Qt::AlignCenter, kind);

        // The SKU at the far end of the badge's line, and the category below.
        p->setPen(ui::theme::Muted);
        const QString sku = entry.value(QStringLiteral("sku")).toString();
        // The SKU gets what the badge leaves, less a 6-pixel gap. On a 176-pixel card the inner
        // width is 176 - 9 - 20 = 147, so a badge 60 wide leaves 81.
        const qreal skuWidth = inner.width() - badgeWidth - 6;
        // Without a SKU, or with no room left beside the badge, the SKU is not drawn.
        if (!sku.isEmpty() && skuWidth > 0) {
            const QRectF skuRect(rtl ? inner.left() : inner.right() - skuWidth, inner.top(),
                                 skuWidth, badgeHeight);
            drawLine(p, skuRect, trailing | Qt::AlignVCenter,
                     smallMetrics.elidedText(sku, Qt::ElideMiddle, skuWidth));
        }
        // The category takes the line under the badge, across the full inner width, elided at the
        // end.
        const qreal categoryTop = inner.top() + badgeHeight + 4;
        drawLine(p, QRectF(inner.left(), categoryTop, inner.width(), smallMetrics.height()),
                 leading | Qt::AlignVCenter,
                 smallMetrics.elidedText(entry.value(QStringLiteral("category")).toString(),
                                         Qt::ElideRight, inner.width()));

        // The name on up to two lines, the price at the bottom.
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        const QFontMetricsF boldMetrics(bold);
        p->setFont(bold);
        const qreal lineHeight = boldMetrics.lineSpacing();
        const qreal nameTop = categoryTop + smallMetrics.height() + 6;
        const QString name = entry.value(QStringLiteral("name")).toString();
        p->setPen(ui::theme::Text);
        // Two lines by words; whatever does not fit the second line is elided.
        QString first = name;
        QString rest;
        // A name that fits stays whole in first, with rest empty, and is drawn on one line.
        if (boldMetrics.horizontalAdvance(name) > inner.width()) {
            const QStringList words = name.split(QLatin1Char(' '));
            first.clear();
            int w = 0;
            // The first word is always taken, even if too wide, so first is never empty. Words are
            // then added until one would overflow. For "Chargeur rapide USB-C 65W", where only the
            // first three words fit, first is "Chargeur rapide USB-C" and rest is "65W".
            for (; w < words.size(); ++w) {
                const QString candidate =
                    first.isEmpty() ? words.at(w) : first + QLatin1Char(' ') + words.at(w);
                if (!first.isEmpty() && boldMetrics.horizontalAdvance(candidate) > inner.width()) {
                    break;
                }
                first = candidate;
            }
            // rest gets every word from the first one that did not fit, rejoined with single
            // spaces.
            rest = words.mid(w).join(QLatin1Char(' '));
        }
        const qreal priceHeight = boldMetrics.height();
        // The price sits on the card's last line, bottom-aligned with the inner rectangle.
        const qreal priceTop = inner.bottom() - priceHeight;
        // A second line only where it clears the price; else one line, elided.
        const bool twoLines = !rest.isEmpty() && nameTop + 2 * lineHeight <= priceTop + 1;
        drawLine(p, QRectF(inner.left(), nameTop, inner.width(), lineHeight),
                 leading | Qt::AlignVCenter,
                 boldMetrics.elidedText(twoLines ? first : name, Qt::ElideRight, inner.width()));
        if (twoLines) {
            drawLine(p, QRectF(inner.left(), nameTop + lineHeight, inner.width(), lineHeight),
                     leading | Qt::AlignVCenter,
                     boldMetrics.elidedText(rest, Qt::ElideRight, inner.width()));
        }
        p->setPen(ui::theme::Primary);
        drawLine(p, QRectF(inner.left(), priceTop, inner.width(), priceHeight),
                 leading | Qt::AlignVCenter,
                 money::format(entry.value(QStringLiteral("price")).toDouble()));
        p->restore();
    }
};

// The grid's entries and its SKU index, built on a worker.
struct GridEntries {
    // The catalogue entries, sorted by product name.
    QList<QJsonObject> entries;
    // Maps each lowercased SKU to the index of the first entry that carries it.
    QHash<QString, int> bySku;
};

} // namespace

POSPage::POSPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("posPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    m_header = new ui::PageHeader(this);
    m_calculatorButton =
        hintButton(i18n().t(QStringLiteral("counter.calculator")),
                   i18n().t(QStringLiteral("counter.calculator")), "calculatorButton", m_header);
    m_dayButton =
        hintButton(i18n().t(QStringLiteral("counter.daySummary")),
                   i18n().t(QStringLiteral("counter.daySummary")), "daySummaryButton", m_header);
    // The held-carts button and its badge share one widget, so the header takes them as a single
    // action.
    auto* held = new QWidget(m_header);
    auto* heldRow = new QHBoxLayout(held);
    heldRow->setContentsMargins(0, 0, 0, 0);
    heldRow->setSpacing(4);
    m_heldButton =
        hintButton(i18n().t(QStringLiteral("counter.heldCarts")),
                   i18n().t(QStringLiteral("counter.heldCarts")), "heldCartsButton", held);
    // The badge starts empty; readHeldCarts sets its count and visibility.
    m_heldBadge = new ui::Badge(QString(), ui::Tone::Danger, held);
    m_heldBadge->setObjectName(QStringLiteral("heldCartsBadge"));
    heldRow->addWidget(m_heldButton);
    heldRow->addWidget(m_heldBadge);
    m_header->addAction(m_calculatorButton);
    m_header->addAction(m_dayButton);
    m_header->addAction(held);
    layout->addWidget(m_header);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    // Both builders run before the modals exist. The add-customer handler reads m_customerModal
    // only when clicked, by which time the modal has been created below.
    body->addWidget(buildCatalogue(), 1);
    body->addWidget(buildCart());
    layout->addLayout(body, 1);

    m_paymentModal = new pos::PaymentModal(this);
    m_customerModal = new pos::CustomerSearchModal(m_services, this);
    m_holdModal = new pos::HoldCartModal(this);
    m_heldModal = new pos::HeldCartsModal(this);
    m_calculatorModal = new pos::CalculatorModal(this);
    m_dayModal = new pos::DaySummaryModal(this);
    m_receiptModal = new pos::ReceiptModal(this);

    // The calculator and held-cart list open directly. The day summary goes through
    // openDaySummary, because it must read the day's figures first.
    connect(m_calculatorButton, &QToolButton::clicked, m_calculatorModal, &ui::Modal::open);
    connect(m_dayButton, &QToolButton::clicked, this, &POSPage::openDaySummary);
    connect(m_heldButton, &QToolButton::clicked, m_heldModal, &ui::Modal::open);
    // The payment dialog does no calculation of its own. Its point requests and confirmation come
    // back here, and refreshCart sends the new figures to it.
    connect(m_paymentModal, &pos::PaymentModal::pointsRequested, this, &POSPage::setPointsToUse);
    connect(m_paymentModal, &pos::PaymentModal::maxPointsRequested, this, &POSPage::useMaxPoints);
    connect(m_paymentModal, &pos::PaymentModal::confirmRequested, this, &POSPage::confirmPayment);
    connect(m_customerModal, &pos::CustomerSearchModal::chosen, this,
            [this](const Customer& customer) {
                selectCustomer(customer);
                m_points = 0; // a customer chosen from the search starts with no points in use
                refreshCart();
            });
    connect(m_holdModal, &pos::HoldCartModal::holdRequested, this, &POSPage::holdCart);
    connect(m_heldModal, &pos::HeldCartsModal::resumeRequested, this, &POSPage::resumeHeldCart);
    connect(m_heldModal, &pos::HeldCartsModal::deleteRequested, this, &POSPage::deleteHeldCart);
    // The search field takes the keyboard back whenever a dialog closes.
    for (ui::Modal* modal : std::initializer_list<ui::Modal*>{
             m_paymentModal, m_customerModal, m_holdModal, m_heldModal, m_calculatorModal,
             m_dayModal, m_receiptModal}) {
        connect(modal, &ui::Modal::closed, this, [this] { m_search->setFocus(); });
    }

    // Loyalty settings are read once. If they cannot be read, m_loyaltyEnabled and m_rates keep
    // their initial values.
    if (const auto loyalty = hooks::readLoyaltySettings(m_services)) {
        m_loyaltyEnabled = loyalty->enabled;
        m_rates = loyalty->rates;
    }
    // Needs m_heldModal and m_heldBadge, so it runs only after both are created.
    readHeldCarts();

    m_defects = hooks::useAllDefects(m_services, this);
    m_items = hooks::useAllItems(m_services, this);
    // Both lists usually answer in the same pass: one rebuild for both.
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, &POSPage::rebuildEntries);
    connect(m_defects, &hooks::QueryObserver::changed, &m_rebuild, qOverload<>(&QTimer::start));
    connect(m_items, &hooks::QueryObserver::changed, &m_rebuild, qOverload<>(&QTimer::start));

    retranslateUi();
    // Run once now, so the loader shows until the queries answer. refreshCart puts the empty cart
    // into its initial state.
    rebuildEntries();
    refreshCart();
}

QWidget* POSPage::buildCatalogue() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* types = new QHBoxLayout;
    types->setSpacing(8);
    // A QButtonGroup is exclusive by default, so only one type button stays checked.
    auto* typeGroup = new QButtonGroup(panel);
    m_typeAll = textButton(i18n().t(QStringLiteral("counter.all")), "typeAll", panel);
    m_typeServices =
        textButton(i18n().t(QStringLiteral("counter.services")), "typeServices", panel);
    m_typeProducts =
        textButton(i18n().t(QStringLiteral("counter.products")), "typeProducts", panel);
    for (QPushButton* b : {m_typeAll, m_typeServices, m_typeProducts}) {
        b->setCheckable(true);
        typeGroup->addButton(b);
        types->addWidget(b);
    }
    // "All" is checked to match the initial m_type.
    m_typeAll->setChecked(true);
    types->addStretch(1);
    column->addLayout(types);
    // setType also sets each button's checked state, so the group and m_type cannot disagree.
    connect(m_typeAll, &QPushButton::clicked, this, [this] { setType(kAll); });
    connect(m_typeServices, &QPushButton::clicked, this,
            [this] { setType(QStringLiteral("service")); });
    connect(m_typeProducts, &QPushButton::clicked, this,
            [this] { setType(QStringLiteral("product")); });

    auto* chipsScroll = new QScrollArea(panel);
    chipsScroll->setObjectName(QStringLiteral("categoryChips"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    // The chips scroll sideways only. The fixed height keeps the strip from growing as chips are
    // added.
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_chipsArea = new QWidget(chipsScroll);
    m_chips = new QHBoxLayout(m_chipsArea);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(6);
    chipsScroll->setWidget(m_chipsArea);
    chipsScroll->setFixedHeight(44);
    column->addWidget(chipsScroll);

    m_search = new ui::SearchInput(panel);
    m_search->setObjectName(QStringLiteral("posSearch"));
    m_search->setPlaceholder(i18n().t(QStringLiteral("counter.search")));
    // The page filters the search's key presses: Enter adds the first match, and Down moves into
    // the grid.
    m_search->installEventFilter(this);
    column->addWidget(m_search);
    connect(m_search, &ui::SearchInput::valueChanged, this, &POSPage::setSearch);

    m_catalogue = new ui::RecordListModel(this);
    // The typed search is matched against the name and SKU only, not the category.
    m_catalogue->setSearchKeys({QStringLiteral("name"), QStringLiteral("sku")});
    // The paged model shows PageSize rows of the filtered catalogue at a time, so the view never
    // lays out the whole list.
    m_pageModel = new pos::PagedListModel(m_catalogue, PageSize, this);

    m_gridStack = new QStackedWidget(panel);
    // The stack holds three pages: 0 is the loader, 1 the grid with pagination, and 2 the empty
    // state. rebuildEntries and refreshGrid switch between them.
    m_gridStack->addWidget(new ui::PageLoader(m_gridStack));
    auto* gridPage = new QWidget(m_gridStack);
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    m_grid = new QListView(gridPage);
    m_grid->setObjectName(QStringLiteral("posGrid"));
    m_grid->setAccessibleName(i18n().t(QStringLiteral("counter.products")));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    // Uniform sizes let the view skip measuring each item, since every card has the same size
    // hint.
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    // Mouse tracking makes the view report hover, which the delegate draws as a primary border.
    m_grid->setMouseTracking(true);
    m_grid->setItemDelegate(new EntryDelegate(m_grid));
    m_grid->setModel(m_pageModel);
    // The grid is filtered for Enter and Space on the current card. Its viewport is filtered for
    // resizes, which drive the card width.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->setGridSize(QSize(EntryDelegate::MinCardWidth, EntryDelegate::CardHeight));
    gridColumn->addWidget(m_grid, 1);
    m_pagination = new ui::Pagination(gridPage);
    m_pagination->setObjectName(QStringLiteral("posPagination"));
    gridColumn->addWidget(m_pagination);
    m_gridStack->addWidget(gridPage);
    m_gridEmpty = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_gridStack);
    m_gridEmpty->setObjectName(QStringLiteral("posGridEmpty"));
    m_gridEmpty->setTitle(i18n().t(QStringLiteral("counter.noProducts")));
    m_gridEmpty->setDescription(i18n().t(QStringLiteral("counter.addProductsHint")));
    m_gridStack->addWidget(m_gridEmpty);
    column->addWidget(m_gridStack, 1);

    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        addEntry(index.data(ui::RecordListModel::RecordRole).toJsonObject());
    });
    // A page change only moves the paged model's window; filters and search stay as they are.
    connect(m_pagination, &ui::Pagination::pageChanged, this, [this](int page) {
        m_pageModel->setPage(page);
        refreshGrid();
    });
    return panel;
}

QWidget* POSPage::buildCart() {
    auto* card = new ui::Card(this);
    card->setObjectName(QStringLiteral("cartPanel"));
    card->setFixedWidth(400);
    QVBoxLayout* column = card->body();
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_cartTitle = plainLabel({}, "cartTitle", card, ui::TextRole::SectionTitle);
    m_holdButton = hintButton(QStringLiteral("‖"), i18n().t(QStringLiteral("counter.hold")),
                              "holdButton", card);
    m_clearButton = textButton(i18n().t(QStringLiteral("counter.clearCart")), "clearCartButton",
                               card, ui::ButtonKind::Ghost);
    top->addWidget(m_cartTitle, 1);
    top->addWidget(m_holdButton);
    top->addWidget(m_clearButton);
    column->addLayout(top);
    // The hold button is hidden on an empty cart, but the check here still guards any click that
    // reaches it.
    connect(m_holdButton, &QToolButton::clicked, this, [this] {
        if (m_cart.isEmpty()) {
            notify::error(i18n().t(QStringLiteral("counter.cartIsEmpty")));
            return;
        }
        // The dialog receives the line count and the final total, including discounts and points.
        m_holdModal->openFor(int(m_cart.lines.size()), figures().total);
    });
    connect(m_clearButton, &QPushButton::clicked, this, &POSPage::clearCart);

    m_addCustomer =
        textButton(i18n().t(QStringLiteral("counter.addCustomer")), "addCustomerButton", card);
    column->addWidget(m_addCustomer);
    // Looked up at click time, so the handler sees the modal created after this builder returns.
    connect(m_addCustomer, &QPushButton::clicked, m_customerModal == nullptr ? this : this,
            [this] { m_customerModal->openSearch(); });
    // refreshCustomer shows this row in place of the add button once a customer is selected.
    m_customerRow = new QWidget(card);
    auto* customerRow = new QHBoxLayout(m_customerRow);
    customerRow->setContentsMargins(0, 0, 0, 0);
    m_customerName = plainLabel({}, "cartCustomerName", m_customerRow, ui::TextRole::Strong);
    m_customerPoints = plainLabel({}, "cartCustomerPoints", m_customerRow, ui::TextRole::Muted);
    m_removeCustomer =
        hintButton(QStringLiteral("✕"), i18n().t(QStringLiteral("counter.removeCustomer")),
                   "removeCustomerButton", m_customerRow);
    customerRow->addWidget(m_customerName, 1);
    customerRow->addWidget(m_customerPoints);
    customerRow->addWidget(m_removeCustomer);
    column->addWidget(m_customerRow);
    // Removing the customer sets m_points to 0. A new customer then always starts with no points
    // in use.
    connect(m_removeCustomer, &QToolButton::clicked, this, [this] {
        selectCustomer(std::nullopt);
        m_points = 0;
        refreshCart();
    });

    m_linesStack = new QStackedWidget(card);
    auto* scroll = new QScrollArea(m_linesStack);
    scroll->setObjectName(QStringLiteral("cartLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* linesHolder = new QWidget(scroll);
    m_lines = new QVBoxLayout(linesHolder);
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(0);
    // The trailing stretch keeps the lines at the top. rebuildLines inserts each line just before
    // it.
    m_lines->addStretch(1);
    scroll->setWidget(linesHolder);
    m_linesStack->addWidget(scroll);
    auto* empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_linesStack);
    empty->setObjectName(QStringLiteral("cartEmpty"));
    empty->setTitle(i18n().t(QStringLiteral("counter.emptyCart")));
    empty->setDescription(i18n().t(QStringLiteral("counter.clickToAdd")));
    // Page 0 is the lines and page 1 the empty message; refreshCart picks one from
    // m_cart.isEmpty().
    m_linesStack->addWidget(empty);
    column->addWidget(m_linesStack, 1);

    auto* discountRow = new QHBoxLayout;
    discountRow->addWidget(
        plainLabel(i18n().t(QStringLiteral("counter.globalDiscount")), "cartDiscountLabel", card));
    m_discountPercent = textButton(QStringLiteral("%"), "cartDiscountPercent", card);
    m_discountFixed = textButton(QStringLiteral("TND"), "cartDiscountFixed", card);
    m_discountPercent->setCheckable(true);
    m_discountFixed->setCheckable(true);
    m_discountValue = new QLineEdit(card);
    m_discountValue->setObjectName(QStringLiteral("cartDiscountValue"));
    m_discountValue->setAccessibleName(i18n().t(QStringLiteral("counter.globalDiscount")));
    m_discountValue->setPlaceholderText(QStringLiteral("0"));
    discountRow->addWidget(m_discountPercent);
    discountRow->addWidget(m_discountFixed);
    discountRow->addWidget(m_discountValue, 1);
    column->addLayout(discountRow);
    connect(m_discountPercent, &QPushButton::clicked, this,
            [this] { setCartDiscountType(QStringLiteral("percentage")); });
    connect(m_discountFixed, &QPushButton::clicked, this,
            [this] { setCartDiscountType(QStringLiteral("fixed")); });
    // textEdited fires only for user edits, not for setText, so clearing the field elsewhere does
    // not loop back. The value is stored even while no discount type is active.
    connect(m_discountValue, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_cart.discountValue = pos::parseAmount(text);
        refreshCart();
    });

    m_pointsRow = new QWidget(card);
    auto* pointsRow = new QHBoxLayout(m_pointsRow);
    pointsRow->setContentsMargins(0, 0, 0, 0);
    pointsRow->addWidget(plainLabel(i18n().t(QStringLiteral("counter.loyaltyColon")),
                                    "cartPointsLabel", m_pointsRow));
    m_pointsField = new QLineEdit(m_pointsRow);
    m_pointsField->setObjectName(QStringLiteral("cartPointsField"));
    m_pointsField->setAccessibleName(i18n().t(QStringLiteral("counter.loyaltyColon")));
    m_pointsField->setPlaceholderText(QStringLiteral("0"));
    m_pointsBalance = plainLabel({}, "cartPointsBalance", m_pointsRow, ui::TextRole::Muted);
    m_pointsMax = textButton(i18n().t(QStringLiteral("counter.max")), "cartPointsMax", m_pointsRow);
    pointsRow->addWidget(m_pointsField, 1);
    pointsRow->addWidget(m_pointsBalance);
    pointsRow->addWidget(m_pointsMax);
    column->addWidget(m_pointsRow);
    connect(m_pointsField, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The field keeps what is being typed; it shows the points held once editing ends.
        m_typingPoints = true;
        // clampPoints turns the text into points held to the balance, and setPointsToUse then
        // limits them to what the sale can take.
        setPointsToUse(pos::clampPoints(text, m_balance));
        // Once cleared, refreshes may rewrite the field again, except while it still has focus.
        m_typingPoints = false;
    });
    connect(m_pointsField, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field shows the points actually kept. A typed 50000 reads back as, say, 1200
        // if that is what the sale can use, and nothing shows when 0 is kept.
        m_pointsField->setText(m_points > 0 ? QString::number(m_points) : QString());
    });
    // As much of the balance as the sale can take: points beyond what brings it to 0 would be
    // spent for nothing.
    connect(m_pointsMax, &QPushButton::clicked, this, &POSPage::useMaxPoints);

    auto* totals = new QFormLayout;
    totals->setContentsMargins(0, 4, 0, 4);
    // The optional titleLabel output returns the title label, so the discount row's title can be
    // hidden with its value. strong styles the total row.
    const auto addTotal = [&](const QString& title, const char* name, QLabel** value,
                              QLabel** titleLabel = nullptr, bool strong = false) {
        auto* t = plainLabel(title, "cartTotalTitle", card,
                             strong ? ui::TextRole::Strong : ui::TextRole::Muted);
        *value = plainLabel({}, name, card, strong ? ui::TextRole::Amount : ui::TextRole::Body);
        (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addRow(t, *value);
        if (titleLabel != nullptr) {
            *titleLabel = t;
        }
    };
    addTotal(i18n().t(QStringLiteral("common.subtotal")), "cartSubtotal", &m_subtotal);
    addTotal(i18n().t(QStringLiteral("counter.discounts")), "cartDiscounts", &m_discounts,
             &m_discountsLabel);
    addTotal(i18n().t(QStringLiteral("counter.vat")), "cartTax", &m_tax);
    addTotal(i18n().t(QStringLiteral("common.total")), "cartTotal", &m_total, nullptr, true);
    column->addLayout(totals);

    // The pay button's text and its enabled state come from refreshCart.
    m_pay = textButton(QString(), "payButton", card, ui::ButtonKind::Primary);
    m_pay->setMinimumHeight(44);
    column->addWidget(m_pay);
    connect(m_pay, &QPushButton::clicked, this, &POSPage::openPayment);
    return card;
}

void POSPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Only the header title is retranslated here. Other texts keep the language in which they
        // were built, unless the next refresh rebuilds them.
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void POSPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The counter is used from the keyboard: typing or scanning goes to the search at once.
    QTimer::singleShot(0, m_search, [this] { m_search->setFocus(); });
}

bool POSPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize) {
        // As many cards as fit across, sharing the width.
        const int width = m_grid->viewport()->width() - 1;
        const int columns = std::max(1, width / EntryDelegate::MinCardWidth);
        m_grid->setGridSize(QSize(width / columns, EntryDelegate::CardHeight));
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_search && enter) {
            // Enter is consumed, so the search field does no other handling of it.
            addFirstMatch();
            return true;
        }
        // Down leaves the search only when the current page has a card, and moves to the first
        // card.
        if (watched == m_search && key == Qt::Key_Down && m_pageModel->rowCount() > 0) {
            m_grid->setFocus();
            m_grid->setCurrentIndex(m_pageModel->index(0));
            return true;
        }
        // Enter or Space adds the current card. Without a current card the key passes on to the
        // view.
        if (watched == m_grid && (enter || key == Qt::Key_Space) &&
            m_grid->currentIndex().isValid()) {
            addEntry(m_grid->currentIndex().data(ui::RecordListModel::RecordRole).toJsonObject());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void POSPage::retranslateUi() {
    m_header->setTitle(i18n().t(QStringLiteral("pos.title")));
}

void POSPage::rebuildEntries() {
    const bool defectsShown = m_defects && m_defects->hasData();
    const bool itemsShown = m_items && m_items->hasData();
    // Waits until both queries have data. An error on either query lets the build go ahead with
    // whatever is at hand.
    if (!defectsShown || !itemsShown) {
        // Neither an answer nor a placeholder list yet (a failure still leaves the local ones).
        const bool failed = (m_defects && m_defects->isError()) || (m_items && m_items->isError());
        if (!failed) {
            // Page 0 of the stack is the loader.
            m_gridStack->setCurrentIndex(0);
            return;
        }
    }
    // The products are read in short slices between other events and the entries built on a
    // worker: 20 000 products take a quarter of a second to read and index, far more than one
    // event may hold the interface. A newer rebuild supersedes an older one still running.
    const int generation = ++m_entriesGeneration;
    // Local defects are read here on the interface thread, with an empty list if the read fails.
    // The worker gets them by value.
    const QList<Defect> defects =
        hooks::readLocalDefects(m_services, false).value_or(QList<Defect>());
    // A query without data adds an empty array, so a failed query still leaves a buildable list.
    const QJsonArray mergedDefects = defectsShown ? m_defects->data<QJsonArray>() : QJsonArray();
    const QJsonArray mergedItems = itemsShown ? m_items->data<QJsonArray>() : QJsonArray();
    hooks::readActiveProducts(m_services, this)
        .onFailed([](const std::exception& e) {
            qWarning("Error loading catalogue: %s", e.what());
            return QList<Product>();
        })
        .then(QtFuture::Launch::Async,
              [defects, mergedDefects, mergedItems](QList<Product> products) {
                  // The grid lists products by name, as the catalogue does.
                  std::stable_sort(
                      products.begin(), products.end(),
                      [](const Product& a, const Product& b) { return a.name < b.name; });
                  GridEntries built;
                  built.entries = pos::gridEntries(products, defects, mergedDefects, mergedItems);
                  // Only the first entry with a given SKU goes in, and SKUs are lowercased. So a
                  // duplicate SKU scans to whichever product comes first by name, and "AB12" and
                  // "ab12" count as the same.
                  for (int i = 0; i < built.entries.size(); ++i) {
                      const QString sku =
                          built.entries.at(i).value(QStringLiteral("sku")).toString().toLower();
                      if (!sku.isEmpty() && !built.bySku.contains(sku)) {
                          built.bySku.insert(sku, i);
                      }
                  }
                  return built;
              })
        .then(this, [this, generation](GridEntries built) {
            if (generation != m_entriesGeneration) {
                return;
            }
            m_entries = std::move(built.entries);
            m_bySku = std::move(built.bySku);
            // The predicate is set before the records load, so the new list is filtered by the
            // current type and category from the start.
            applyFilters();
            // Loading the records is itself asynchronous, so the generation is checked again
            // before the chips and grid are updated.
            m_catalogue->loadRecords(m_entries).then(this, [this, generation] {
                if (generation != m_entriesGeneration) {
                    return;
                }
                // Category counts come from all the entries for the current type, ignoring the
                // search.
                m_categories = pos::categoryCounts(m_entries, m_type);
                refreshChips();
                refreshGrid();
            });
        });
}

void POSPage::applyFilters() {
    // Without a type or category filter a keystroke only compares texts.
    if (m_type == kAll && m_category == kAll) {
        m_catalogue->setPredicate({});
        return;
    }
    // The predicate reads m_type and m_category when it runs. setType and setCategory call this
    // function again so the model filters anew.
    m_catalogue->setPredicate([this](const QJsonObject& entry) {
        return pos::matchesFilters(entry, m_type, m_category);
    });
}

void POSPage::setType(const QString& type) {
    m_type = type;
    // Categories are counted per type, so a category chosen under another type is dropped back to
    // all.
    m_category = kAll;
    m_typeAll->setChecked(type == kAll);
    m_typeServices->setChecked(type == QLatin1String("service"));
    m_typeProducts->setChecked(type == QLatin1String("product"));
    m_categories = pos::categoryCounts(m_entries, m_type);
    applyFilters();
    // Every filter change goes back to page 1, so no page beyond the new page count is kept.
    m_pageModel->setPage(1);
    refreshChips();
    refreshGrid();
}

void POSPage::setCategory(const QString& category) {
    m_category = category;
    applyFilters();
    m_pageModel->setPage(1);
    refreshChips();
    refreshGrid();
}

void POSPage::setSearch(const QString& text) {
    m_catalogue->setFilterText(text);
    m_pageModel->setPage(1);
    // Only the first chip's count depends on the search.
    if (auto* all = m_chipsArea->findChild<QPushButton*>(QStringLiteral("categoryChipAll"))) {
        // The count is the number of rows left after the search text and the current type and
        // category filters.
        all->setText(i18n().t(QStringLiteral("counter.allCount")) +
                     QString::number(m_catalogue->rowCount()) + QLatin1Char(')'));
        all->setAccessibleName(all->text());
    }
    refreshGrid();
}

void POSPage::refreshChips() {
    // Chips are deleted later because this can run from a chip's own click, through setCategory.
    while (QLayoutItem* item = m_chips->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    // The chips area's parent is the scroll area's viewport, and that viewport's parent is the
    // scroll area. The whole strip hides when there are no categories.
    m_chipsArea->parentWidget()->parentWidget()->setVisible(!m_categories.isEmpty());
    if (m_categories.isEmpty()) {
        return;
    }
    const auto addChip = [this](const QString& text, const QString& category, const char* name) {
        auto* chip = textButton(text, name, m_chipsArea, ui::ButtonKind::Secondary);
        chip->setCheckable(true);
        // Exactly one chip is checked: the one whose category equals m_category, or "all".
        chip->setChecked(m_category == category);
        connect(chip, &QPushButton::clicked, this, [this, category] { setCategory(category); });
        m_chips->addWidget(chip);
    };
    addChip(i18n().t(QStringLiteral("counter.allCount")) +
                QString::number(m_catalogue->rowCount()) + QLatin1Char(')'),
            kAll, "categoryChipAll");
    for (const auto& [category, count] : std::as_const(m_categories)) {
        addChip(category + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'),
                category, "categoryChip");
    }
    // The stretch keeps the chips packed at the leading edge.
    m_chips->addStretch(1);
}

void POSPage::refreshGrid() {
    const int total = m_catalogue->rowCount();
    // When no row matches, the empty state shows and the pagination is left as it was.
    if (total == 0) {
        m_gridStack->setCurrentWidget(m_gridEmpty);
        return;
    }
    // The pagination gets the current page, the page count, the total number of rows and the page
    // size, to label its range.
    m_pagination->setPages(m_pageModel->page(), m_pageModel->pageCount(), total, PageSize);
    m_gridStack->setCurrentIndex(1);
}

pos::CartFigures POSPage::figures() const {
    // Every figure comes from the cart, the points in use, the loyalty rates and whether loyalty
    // is on. Nothing cached is reused between calls.
    return pos::cartFigures(m_cart, m_points, m_rates, m_loyaltyEnabled);
}

void POSPage::addEntry(const QJsonObject& entry) {
    // An empty entry, such as data read from an invalid index, adds nothing.
    if (entry.isEmpty()) {
        return;
    }
    const qsizetype before = m_cart.lines.size();
    pos::addEntry(m_cart, entry);
    // Widgets are rebuilt only when a line was added. When pos::addEntry only changes an existing
    // line, refreshCart updates the widgets already there.
    if (m_cart.lines.size() != before) {
        rebuildLines();
    }
    refreshCart();
}

void POSPage::addFirstMatch() {
    // Surrounding spaces are trimmed, so a scanned code ending in a space still matches its SKU.
    const QString text = m_search->value().trimmed();
    if (text.isEmpty()) {
        return;
    }
    // A scanned code names one product exactly; typed text takes the first match shown.
    QJsonObject entry;
    // A SKU match is exact apart from case and ignores the type and category filters. Otherwise
    // the first row of the filtered list is taken, if there is one.
    if (const auto found = m_bySku.constFind(text.toLower()); found != m_bySku.cend()) {
        entry = m_entries.at(*found);
    } else if (m_catalogue->rowCount() > 0) {
        entry = m_catalogue->record(0);
    } else {
        return;
    }
    addEntry(entry);
    // Both the field and the model's filter text are cleared, ready for the next scan.
    m_search->setValue(QString());
    setSearch(QString());
}

namespace {
// A copy of the sale being built, passed through routeState and setRouteState.
struct SaleInProgress {
    pos::Cart cart;
    std::optional<Customer> customer;
    qint64 points = 0;
};
} // namespace

QVariant POSPage::routeState() const {
    return QVariant::fromValue(SaleInProgress{m_cart, m_customer, m_points});
}

void POSPage::setRouteState(const QVariant& state) {
    // A state of any other type is ignored, leaving the cart as it is.
    if (state.metaType() != QMetaType::fromType<SaleInProgress>()) {
        return;
    }
    const auto sale = state.value<SaleInProgress>();
    m_cart = sale.cart;
    // The widgets are rebuilt first, so the refresh from selectCustomer fills the new widgets.
    rebuildLines();
    selectCustomer(sale.customer);
    // The saved points are held again to the customer's freshly read balance and to the restored
    // cart.
    setPointsToUse(sale.points);
}

void POSPage::selectCustomer(const std::optional<Customer>& customer) {
    // Customers are compared by id. Choosing the same customer again keeps the points, held to the
    // newly read balance.
    const bool changed =
        (customer ? customer->id : QString()) != (m_customer ? m_customer->id : QString());
    m_customer = customer;
    m_balance = 0;
    if (customer) {
        // The balance is read synchronously and is 0 if it cannot be read. That hides the points
        // row.
        m_balance = hooks::readLoyaltyBalance(m_services, customer->id).value_or(0);
    }
    // Points chosen for one customer never carry over to another's balance.
    if (changed) {
        m_points = 0;
    }
    m_points = pos::clampPoints(m_points, m_balance);
    refreshCart();
}

void POSPage::setPointsToUse(qint64 points) {
    // Points are offered only when loyalty is on, a customer is selected and the balance is above
    // 0; otherwise m_points is forced to 0.
    const bool offered = m_loyaltyEnabled && m_customer && m_balance > 0;
    // Typed points are held to what the sale can use, as "Utiliser Max" is: a slip of 50000
    // for 5000 never spends the whole balance on a small sale.
    m_points = offered ? std::min(pos::clampPoints(points, m_balance),
                                  pos::maxUsablePoints(m_cart, m_balance, m_rates))
                       : 0;
    refreshCart();
}

void POSPage::useMaxPoints() {
    // Goes through setPointsToUse, so the same offered check and limits apply.
    setPointsToUse(pos::maxUsablePoints(m_cart, m_balance, m_rates));
}

pos::PaymentModal::Figures POSPage::paymentFigures() const {
    const pos::CartFigures f = figures();
    pos::PaymentModal::Figures p;
    p.total = f.total;
    p.pointsToEarn = f.pointsToEarn;
    p.loyaltyEnabled = m_loyaltyEnabled;
    // The same condition as in setPointsToUse, so the dialog offers points exactly when the cart
    // can use them.
    p.offerPoints = m_loyaltyEnabled && m_customer && m_balance > 0;
    p.balance = m_balance;
    p.redeemRate = m_rates.redeemRate;
    p.pointsUsed = m_points;
    p.loyaltyDiscount = f.loyaltyDiscount;
    return p;
}

void POSPage::openPayment() {
    if (m_cart.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("counter.cartIsEmpty")));
        return;
    }
    // The payment dialog receives a snapshot of the figures. refreshCart keeps it current while it
    // stays open.
    m_paymentModal->openFor(paymentFigures());
}

void POSPage::confirmPayment(const pos::Payment& payment) {
    // m_paying blocks a second confirmation while a sale is being saved.
    if (m_paying || m_cart.isEmpty()) {
        return;
    }
    const pos::CartFigures f = figures();
    // Cash must cover the total, and for a split payment the cash and card parts together must
    // cover it. Any other method is taken as paying the exact total.
    const bool enough = payment.method == QLatin1String("cash")
                            ? repo::amountReaches(payment.received, f.total)
                        : payment.method == QLatin1String("split")
                            ? repo::amountReaches(payment.cash + payment.card, f.total)
                            : true;
    if (!enough) {
        notify::error(i18n().t(QStringLiteral("counter.notEnough")));
        return;
    }
    const CreateSaleData data =
        pos::saleData(m_cart, m_customer ? std::optional(m_customer->id) : std::nullopt,
                      m_customer ? std::optional(m_customer->customer_name) : std::nullopt,
                      m_points, payment, f.total);
    m_paying = true;
    m_paymentModal->setSaving(true);
    // Copies are taken because clearCart empties m_cart and the customer before the receipt opens,
    // and the receipt must show the sale that was sent.
    const pos::Cart cart = m_cart;
    const std::optional<Customer> customer = m_customer;
    const qint64 points = m_points;
    whenFinished(
        this, hooks::useCreateSale(m_services, data),
        [this, cart, customer, points, payment, f](const Sale& sale) {
            m_paying = false;
            sales::ReceiptData receipt;
            receipt.transactionId = sale.transactionId;
            receipt.moment = QDateTime::currentDateTime();
            receipt.customerName = customer ? customer->customer_name : QString();
            for (int i = 0; i < cart.lines.size(); ++i) {
                receipt.lines.append(
                    {cart.lines.at(i).name, cart.lines.at(i).quantity, f.lineAmounts.value(i)});
            }
            receipt.subtotal = f.subtotal;
            receipt.discount = f.discounts;
            receipt.tax = f.tax;
            receipt.total = f.total;
            receipt.methodLabel = sales::receiptMethodLabel(payment.method, true);
            receipt.paid = pos::paidAmount(payment, f.total);
            // Change is only given for cash and is never negative: 50 received on a total of 42.5
            // gives 7.5.
            receipt.change = payment.method == QLatin1String("cash")
                                 ? std::max(payment.received - f.total, 0.0)
                                 : 0;
            receipt.loyaltyBlock = true;
            receipt.pointsUsed = points;
            receipt.pointsEarned = sale.loyaltyPointsEarned;
            if (customer) {
                // Read after the sale: the points just earned and spent are in it.
                if (const auto fresh = hooks::readCustomer(m_services, customer->id)) {
                    receipt.balance = fresh->loyalty_points;
                }
            }
            m_paymentModal->setSaving(false);
            m_paymentModal->close();
            // The cart is cleared before the receipt opens. The receipt holds its own copy of the
            // sale.
            clearCart();
            m_receiptModal->openWith(receipt);
            notify::success(i18n().t(QStringLiteral("counter.saleSaved")));
        },
        [this](const QString& error) {
            // On failure the cart and the dialog stay as they were, so the payment can be tried
            // again.
            m_paying = false;
            qWarning("Payment error: %s", qPrintable(error));
            m_paymentModal->setSaving(false);
            notify::error(i18n().t(QStringLiteral("counter.paymentError")));
        });
}

void POSPage::clearCart() {
    // Clearing the cart also drops the customer, the points and the open line editor, so the next
    // sale starts bare.
    m_cart = {};
    m_discountValue->clear();
    m_openEditor.clear();
    m_customer.reset();
    m_balance = 0;
    m_points = 0;
    rebuildLines();
    refreshCart();
}

void POSPage::holdCart(const QString& typedName) {
    if (m_cart.isEmpty()) {
        notify::error(i18n().t(QStringLiteral("counter.cartIsEmpty")));
        return;
    }
    HeldCart held;
    // The typed name is combined with the current time to give the held cart's name.
    held.name = pos::heldCartName(typedName, QTime::currentTime());
    if (m_customer) {
        held.customerId = m_customer->id;
        held.customerName = m_customer->customer_name;
    }
    // Only the lines, the customer and a non-empty note are held. The cart's global discount is
    // not part of the held cart.
    held.items = m_cart.lines;
    if (!m_cart.note.isEmpty()) {
        held.notes = m_cart.note;
    }
    m_holdModal->setSaving(true);
    whenFinished(
        this, hooks::useHoldCart(m_services, held),
        [this](const HeldCart&) {
            // Busy is switched off first, so closing is allowed again before close is called.
            m_holdModal->setSaving(false);
            readHeldCarts();
            clearCart();
            m_holdModal->close();
            m_holdModal->reset();
            notify::success(i18n().t(QStringLiteral("counter.cartHeld")));
        },
        [this](const QString& error) {
            // On error the dialog stays open with the typed name, so the hold can be tried again.
            m_holdModal->setSaving(false);
            qWarning("Hold cart error: %s", qPrintable(error));
            notify::error(error);
        });
}

void POSPage::resumeHeldCart(const HeldCart& held) {
    // The held cart replaces the cart's lines and note. The customer is looked up again from its
    // id.
    const auto resume = [this, held] {
        m_cart.lines = held.items;
        m_cart.note = held.notes.value_or(QString());
        m_openEditor.clear();
        if (held.customerId && !held.customerId->isEmpty()) {
            if (const auto found = hooks::readCustomer(m_services, *held.customerId)) {
                selectCustomer(found);
            }
        }
        rebuildLines();
        refreshCart();
        // The held cart is deleted only after its contents are loaded into the cart. Whether the
        // deletion works or fails, the list is reread and the dialog closed.
        whenFinished(
            this, hooks::useDeleteHeldCart(m_services, held.id),
            [this] {
                readHeldCarts();
                m_heldModal->close();
                notify::success(i18n().t(QStringLiteral("counter.cartResumed")));
            },
            [this](const QString& error) {
                qWarning("Error deleting held cart: %s", qPrintable(error));
                readHeldCarts();
                m_heldModal->close();
                notify::error(error);
            });
    };
    // An empty cart is replaced without asking. Otherwise resume runs only if the user confirms.
    if (m_cart.isEmpty()) {
        resume();
        return;
    }
    ui::dialogs::confirm(this, i18n().t(QStringLiteral("counter.replaceCart")), this,
                         [resume](bool yes) {
                             if (yes) {
                                 resume();
                             }
                         });
}

void POSPage::deleteHeldCart(const QString& id) {
    whenFinished(
        this, hooks::useDeleteHeldCart(m_services, id),
        [this] {
            readHeldCarts();
            notify::success(i18n().t(QStringLiteral("counter.cartDeleted")));
        },
        [](const QString& error) {
            qWarning("Error deleting held cart: %s", qPrintable(error));
            notify::error(error);
        });
}

void POSPage::readHeldCarts() {
    // If the read fails, the previous list is kept and shown again.
    if (auto held = hooks::readHeldCarts(m_services)) {
        m_held = std::move(*held);
    }
    m_heldModal->setCarts(m_held);
    m_heldBadge->setText(QString::number(m_held.size()));
    // The badge shows the count and hides at zero.
    m_heldBadge->setVisible(!m_held.isEmpty());
    // The accessible name carries the count too, e.g. "(3)", since the badge is not part of the
    // button.
    m_heldButton->setAccessibleName(
        i18n().t(QStringLiteral("counter.heldCarts")) +
        (m_held.isEmpty()
             ? QString()
             : QStringLiteral(" (") + QString::number(m_held.size()) + QLatin1Char(')')));
}

void POSPage::openDaySummary() {
    // If the summary cannot be read, nothing opens.
    if (const auto summary = hooks::readDailySummary(m_services)) {
        m_dayModal->openWith(*summary);
    }
}

void POSPage::setCartDiscountType(const QString& type) {
    // Pressing the active toggle switches the discount off; its value stays in the field.
    if (m_cart.discountType == type) {
        m_cart.discountType.reset();
    } else {
        m_cart.discountType = type;
        // The number already in the field is taken up, so switching from % to TND keeps 10 as 10
        // TND.
        m_cart.discountValue = pos::parseAmount(m_discountValue->text());
    }
    refreshCart();
    // When a discount type is active, the focus moves into its value field.
    if (m_cart.discountType) {
        m_discountValue->setFocus();
    }
}

void POSPage::rebuildLines() {
    for (pos::CartLineWidget* line : std::as_const(m_lineWidgets)) {
        line->hide();
        line->deleteLater(); // may be the sender of the click that got us here
    }
    m_lineWidgets.clear();
    // The new widgets are empty. Every caller follows with refreshCart, which fills them through
    // setLine.
    for (int i = 0; i < m_cart.lines.size(); ++i) {
        auto* widget = new pos::CartLineWidget;
        const QString id = m_cart.lines.at(i).id;
        // Each handler finds the line by id when the signal fires, because removing a line shifts
        // the index of the lines after it. It returns -1 once the line is gone.
        const auto indexOf = [this, id] {
            for (int k = 0; k < m_cart.lines.size(); ++k) {
                if (m_cart.lines.at(k).id == id) {
                    return k;
                }
            }
            return -1;
        };
        connect(widget, &pos::CartLineWidget::quantityRequested, this,
                [this, indexOf](qint64 quantity) {
                    const qsizetype before = m_cart.lines.size();
                    pos::setQuantity(m_cart, indexOf(), quantity);
                    // Widgets are rebuilt only if the line count changed, e.g. when a quantity of
                    // 0 removes the line.
                    if (m_cart.lines.size() != before) {
                        rebuildLines();
                    }
                    refreshCart();
                });
        connect(widget, &pos::CartLineWidget::removeRequested, this, [this, indexOf] {
            pos::setQuantity(m_cart, indexOf(), 0);
            rebuildLines();
            refreshCart();
        });
        connect(widget, &pos::CartLineWidget::editorToggled, this, [this, id] {
            // Only one editor is open at a time. Toggling the open line's editor closes it, and
            // toggling another line's editor moves it there.
            m_openEditor = m_openEditor == id ? QString() : id;
            for (pos::CartLineWidget* line : std::as_const(m_lineWidgets)) {
                line->setEditorOpen(line->lineId() == m_openEditor);
            }
        });
        connect(widget, &pos::CartLineWidget::discountChosen, this,
                [this, indexOf](const QString& type, double value) {
                    const int index = indexOf();
                    if (index < 0) {
                        return;
                    }
                    m_cart.lines[index].discountType = type;
                    m_cart.lines[index].discountValue = value;
                    // Choosing a discount closes every editor.
                    m_openEditor.clear();
                    for (pos::CartLineWidget* line : std::as_const(m_lineWidgets)) {
                        line->setEditorOpen(false);
                    }
                    refreshCart();
                });
        // Inserting before the last layout item keeps the trailing stretch at the end.
        m_lines->insertWidget(m_lines->count() - 1, widget);
        m_lineWidgets.append(widget);
        // Keeps the editor that was open before the rebuild open on the same line.
        widget->setEditorOpen(id == m_openEditor);
    }
}

void POSPage::refreshCustomer() {
    m_addCustomer->setVisible(!m_customer);
    m_customerRow->setVisible(m_customer.has_value());
    if (m_customer) {
        m_customerName->setText(m_customer->customer_name);
        // The balance label appears only when loyalty is enabled.
        m_customerPoints->setVisible(m_loyaltyEnabled);
        m_customerPoints->setText(QString::number(m_balance) +
                                  i18n().t(QStringLiteral("counter.pointsSuffix")));
    }
    const bool offered = m_loyaltyEnabled && m_customer && m_balance > 0;
    m_pointsRow->setVisible(offered);
    m_pointsBalance->setText(QStringLiteral("/ ") + QString::number(m_balance));
    // The field is not rewritten while the user types or while it has focus; editingFinished
    // writes it afterwards.
    if (!m_typingPoints && !m_pointsField->hasFocus()) {
        m_pointsField->setText(m_points > 0 ? QString::number(m_points) : QString());
    }
}

void POSPage::refreshCart() {
    const pos::CartFigures f = figures();
    m_cartTitle->setText(i18n().t(QStringLiteral("counter.cartCount")) +
                         QString::number(m_cart.lines.size()) + QLatin1Char(')'));
    m_holdButton->setVisible(!m_cart.isEmpty());
    m_clearButton->setVisible(!m_cart.isEmpty());
    m_linesStack->setCurrentIndex(m_cart.isEmpty() ? 1 : 0);
    // Both lists are bounded, and missing figures read as 0. Line widgets must match the cart's
    // lines by position.
    for (int i = 0; i < m_lineWidgets.size() && i < m_cart.lines.size(); ++i) {
        m_lineWidgets.at(i)->setLine(m_cart.lines.at(i), f.lineDiscounts.value(i),
                                     f.lineAmounts.value(i));
    }
    m_discountPercent->setChecked(m_cart.discountType == QLatin1String("percentage"));
    m_discountFixed->setChecked(m_cart.discountType == QLatin1String("fixed"));
    // The value field is shown only while a discount type is active.
    m_discountValue->setVisible(m_cart.discountType.has_value());
    refreshCustomer();
    m_subtotal->setText(money::format(f.subtotal));
    // Discounts under 0.005 count as none, so the discount title and value hide together.
    m_discountsLabel->setVisible(f.discounts > 0.005);
    m_discounts->setVisible(f.discounts > 0.005);
    m_discounts->setText(QStringLiteral("-") + money::format(f.discounts));
    m_tax->setText(money::format(f.tax));
    m_total->setText(money::format(f.total));
    m_pay->setText(i18n().t(QStringLiteral("counter.pay")) + money::format(f.total));
    m_pay->setAccessibleName(m_pay->text());
    m_pay->setEnabled(!m_cart.isEmpty());
    // An open payment dialog gets the new figures, e.g. after it asked for points, so its total
    // matches the cart.
    if (m_paymentModal->isOpen()) {
        m_paymentModal->setFigures(paymentFigures());
    }
}

} // namespace kelvaro::pages
