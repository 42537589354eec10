/*
 * Builds the sales history screen: a header with refresh and export buttons, four figure cards, a
 * filter card, and a stack that switches between a loading view, a paged tree list and an empty
 * state. Each filter change stores its value in a member, resets m_page to 1 and calls reload.
 * reload reads the totals, then readPage reads one page into SalesTreeModel and refreshes the
 * figures, the pagination and the stack. Clicks and keys on a sale row open its details under the
 * row or reprint its receipt. The export reads rows in timed chunks on this thread and writes the
 * file on a worker thread.
 */
#include "pages/sales/SalesHistoryPage.h"

#include "components/print/Receipt.h"
#include "components/ui/Card.h"
#include "components/ui/Dialogs.h"
#include "components/ui/EmptyState.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/PageHeader.h"
#include "components/ui/Pagination.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "hooks/useCustomers.h"
#include "hooks/useSales.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/sales/SaleDetailsWidget.h"
#include "pages/sales/SaleRowDelegate.h"
#include "pages/sales/SalesTreeModel.h"
#include "store/Notices.h"
#include "utils/AtomicFile.h"
#include "utils/Futures.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace kelvaro::pages {

namespace {

// Every period and payment choice uses this helper. They are checkable so that setPeriod and
// setPaymentFilter can show the current choice.
QPushButton* filterButton(const QString& text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(text);
    button->setCheckable(true);
    ui::setButtonKind(button, ui::ButtonKind::Secondary);
    return button;
}

// A date field that may be empty: its lowest date stands for "no date" and shows blank.
QDateEdit* optionalDateField(const char* name, const QString& accessibleName, QWidget* parent) {
    auto* field = new QDateEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setAccessibleName(accessibleName);
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum doubles as "no date": QDateEdit shows the special value text instead of the date
    // when the value equals the minimum, so the field looks blank.
    field->setMinimumDate(QDate(2000, 1, 1));
    field->setSpecialValueText(QStringLiteral(" "));
    // Starting at the minimum makes the field begin empty; picking 2000-01-01 itself also reads as
    // no date.
    field->setDate(field->minimumDate());
    return field;
}

QString dateText(const QDateEdit* field) {
    // An empty text tells periodRange to fall back to today for that bound.
    return field->date() == field->minimumDate() ? QString() : field->date().toString(Qt::ISODate);
}

} // namespace

SalesHistoryPage::SalesHistoryPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("salesHistoryPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    m_header = new ui::PageHeader(this);
    m_header->setTitle(i18n().t(QStringLiteral("salesHistory.title")));
    m_refresh = new QToolButton(m_header);
    m_refresh->setObjectName(QStringLiteral("salesRefresh"));
    m_refresh->setText(QStringLiteral("↻"));
    m_refresh->setToolTip(i18n().t(QStringLiteral("salesHistory.refresh")));
    m_refresh->setAccessibleName(i18n().t(QStringLiteral("salesHistory.refresh")));
    m_refresh->setFocusPolicy(Qt::StrongFocus);
    m_export = new QPushButton(i18n().t(QStringLiteral("salesHistory.export")), m_header);
    m_export->setObjectName(QStringLiteral("salesExport"));
    m_export->setToolTip(i18n().t(QStringLiteral("salesHistory.exportCsv")));
    m_export->setAccessibleName(i18n().t(QStringLiteral("salesHistory.export")));
    m_export->setAccessibleDescription(i18n().t(QStringLiteral("salesHistory.exportCsv")));
    ui::setButtonKind(m_export, ui::ButtonKind::Primary);
    m_header->addAction(m_refresh);
    m_header->addAction(m_export);
    layout->addWidget(m_header);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(16);
    // Each call adds a card with stretch 1, so the four cards share the row's width equally. It
    // returns the value label, which readPage fills with a formatted amount.
    const auto figure = [&](const QString& title, const char* name) {
        auto* card = new ui::Card(this);
        auto* t = new QLabel(title, card);
        t->setTextFormat(Qt::PlainText);
        ui::setTextRole(t, ui::TextRole::Muted);
        auto* value = new QLabel(card);
        value->setObjectName(QLatin1String(name));
        value->setTextFormat(Qt::PlainText);
        ui::setTextRole(value, ui::TextRole::Amount);
        card->body()->addWidget(t);
        card->body()->addWidget(value);
        figures->addWidget(card, 1);
        return value;
    };
    m_totalFigure = figure(i18n().t(QStringLiteral("salesHistory.totalSales")), "salesTotalFigure");
    m_cashFigure = figure(i18n().t(QStringLiteral("values.method.cash")), "salesCashFigure");
    m_cardFigure = figure(i18n().t(QStringLiteral("values.method.card")), "salesCardFigure");
    m_discountFigure = figure(i18n().t(QStringLiteral("counter.discounts")), "salesDiscountFigure");
    layout->addLayout(figures);

    auto* filters = new ui::Card(this);
    m_searchInput = new ui::SearchInput(filters);
    m_searchInput->setObjectName(QStringLiteral("salesSearch"));
    m_searchInput->setPlaceholder(i18n().t(QStringLiteral("salesHistory.search")));
    filters->body()->addWidget(m_searchInput);
    auto* periods = new QHBoxLayout;
    auto* periodGroup = new QButtonGroup(filters);
    // The list order must match the first four enum values, because setPeriod checks button i when
    // int(period) equals i.
    const QList<std::tuple<QString, const char*, sales::Period>> periodChoices{
        {i18n().t(QStringLiteral("salesHistory.today")), "periodToday", sales::Period::Today},
        {i18n().t(QStringLiteral("salesHistory.yesterday")), "periodYesterday",
         sales::Period::Yesterday},
        {i18n().t(QStringLiteral("salesHistory.days7")), "periodWeek", sales::Period::Week},
        {i18n().t(QStringLiteral("salesHistory.days30")), "periodMonth", sales::Period::Month},
    };
    for (const auto& [text, name, period] : periodChoices) {
        auto* button = filterButton(text, name, filters);
        periodGroup->addButton(button);
        periods->addWidget(button);
        m_periodButtons.append(button);
        // Copied into a plain local so the lambda captures an ordinary value rather than a
        // structured binding.
        const sales::Period chosen = period;
        connect(button, &QPushButton::clicked, this, [this, chosen] { setPeriod(chosen); });
    }
    m_more = filterButton(i18n().t(QStringLiteral("salesHistory.more")), "periodMore", filters);
    periods->addWidget(m_more);
    periods->addStretch(1);
    filters->body()->addLayout(periods);

    m_extended = new QWidget(filters);
    m_extended->setObjectName(QStringLiteral("salesExtendedFilters"));
    auto* extended = new QHBoxLayout(m_extended);
    extended->setContentsMargins(0, 0, 0, 0);
    m_start = optionalDateField("salesStartDate", i18n().t(QStringLiteral("salesHistory.from")),
                                m_extended);
    m_end =
        optionalDateField("salesEndDate", i18n().t(QStringLiteral("salesHistory.to")), m_extended);
    auto* arrow = new QLabel(QStringLiteral("→"), m_extended);
    extended->addWidget(m_start);
    extended->addWidget(arrow);
    extended->addWidget(m_end);
    extended->addSpacing(24);
    auto* paymentLabel = new QLabel(i18n().t(QStringLiteral("salesHistory.payment")), m_extended);
    paymentLabel->setTextFormat(Qt::PlainText);
    extended->addWidget(paymentLabel);
    auto* methodGroup = new QButtonGroup(m_extended);
    // Same order as the list in setPaymentFilter, which picks the checked button by position. The
    // empty method stands for no payment filter.
    const QList<std::tuple<QString, const char*, QString>> methods{
        {i18n().t(QStringLiteral("common.all")), "methodAll", QString()},
        {i18n().t(QStringLiteral("values.method.cash")), "methodCash", QStringLiteral("cash")},
        {i18n().t(QStringLiteral("values.method.card")), "methodCard", QStringLiteral("card")},
        {i18n().t(QStringLiteral("values.method.split")), "methodSplit", QStringLiteral("split")},
    };
    for (const auto& [text, name, method] : methods) {
        auto* button = filterButton(text, name, m_extended);
        methodGroup->addButton(button);
        extended->addWidget(button);
        m_methodButtons.append(button);
        const QString chosen = method;
        connect(button, &QPushButton::clicked, this, [this, chosen] { setPaymentFilter(chosen); });
    }
    extended->addStretch(1);
    filters->body()->addWidget(m_extended);
    // Starts hidden; the "more" button toggles it.
    m_extended->hide();
    layout->addWidget(filters);

    // Stack pages are added in this order: 0 loading, 1 list with pagination, 2 empty state.
    // readPage selects pages by these indexes, so the order must stay.
    m_stack = new QStackedWidget(this);
    auto* loading = new QWidget(m_stack);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ui::LoadingSpinner(ui::LoadingSpinner::Size::Md, loading), 0,
                             Qt::AlignHCenter);
    auto* loadingText = new QLabel(i18n().t(QStringLiteral("common.loading")), loading);
    loadingText->setTextFormat(Qt::PlainText);
    ui::setTextRole(loadingText, ui::TextRole::Muted);
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    m_stack->addWidget(loading);

    auto* listPage = new QWidget(m_stack);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    m_model = new sales::SalesTreeModel(this);
    m_list = new QTreeView(listPage);
    m_list->setObjectName(QStringLiteral("salesList"));
    m_list->setAccessibleName(i18n().t(QStringLiteral("salesHistory.title")));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(0);
    m_list->setItemsExpandable(false);
    m_list->setExpandsOnDoubleClick(false);
    m_list->setUniformRowHeights(false);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setItemDelegate(new sales::SaleRowDelegate(m_list));
    m_list->setModel(m_model);
    // The viewport filter records where the mouse was released, which the clicked handler tests
    // against the print button. The view's own filter handles the keys.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    listColumn->addWidget(m_list, 1);
    m_pagination = new ui::Pagination(listPage);
    m_pagination->setObjectName(QStringLiteral("salesPagination"));
    listColumn->addWidget(m_pagination);
    m_stack->addWidget(listPage);
    m_empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_stack);
    m_empty->setObjectName(QStringLiteral("salesEmpty"));
    m_empty->setTitle(i18n().t(QStringLiteral("salesHistory.none")));
    m_empty->setDescription(i18n().t(QStringLiteral("salesHistory.noneInPeriod")));
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    connect(m_refresh, &QToolButton::clicked, this, &SalesHistoryPage::reload);
    connect(m_export, &QPushButton::clicked, this, &SalesHistoryPage::exportCsv);
    connect(m_searchInput, &ui::SearchInput::valueChanged, this, &SalesHistoryPage::setSearch);
    connect(m_more, &QPushButton::clicked, this, [this] {
        // Only the panel's visibility toggles. The button's checked state is reset to whether the
        // custom period is on, overriding the toggle a click gives a checkable button.
        m_extended->setVisible(!m_extended->isVisible());
        m_more->setChecked(m_period == sales::Period::Custom);
    });
    // Both dates are reread on any change, so editing one end keeps the other end's current value.
    const auto customChanged = [this] { setCustomRange(dateText(m_start), dateText(m_end)); };
    connect(m_start, &QDateEdit::dateChanged, this, customChanged);
    connect(m_end, &QDateEdit::dateChanged, this, customChanged);
    connect(m_pagination, &ui::Pagination::pageChanged, this, &SalesHistoryPage::setPage);
    connect(m_list, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // Child indexes are the details rows; clicks there are left to the embedded widget.
        if (index.parent().isValid()) {
            return; // inside the details
        }
        const QRect rect = m_list->visualRect(index);
        // The viewport's release event reaches the filter before the view emits clicked, so
        // m_lastRelease holds this click's position. It is in viewport coordinates, the same space
        // as visualRect.
        if (sales::SaleRowDelegate::printRect(rect, m_list->layoutDirection())
                .contains(m_lastRelease)) {
            reprint(index.row());
        } else {
            toggleDetails(index.row());
        }
    });

    // Starts with the first period and the first payment choice shown as checked.
    m_periodButtons.first()->setChecked(true);
    m_methodButtons.first()->setChecked(true);
    retranslateUi();
    // The first read runs once the screen is up, so the loading state shows meanwhile.
    QTimer::singleShot(0, this, &SalesHistoryPage::reload);
}

void SalesHistoryPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        // Only the count subtitle depends on the language hook here.
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

bool SalesHistoryPage::eventFilter(QObject* watched, QEvent* event) {
    // Only records the position; the event still goes on to the view, so clicked is emitted as
    // usual.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        m_lastRelease = static_cast<QMouseEvent*>(event)->position().toPoint();
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_list->currentIndex();
        // Only top-level sale rows react; keys on a details row fall through to the view.
        if (current.isValid() && !current.parent().isValid()) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                key->key() == Qt::Key_Space) {
                toggleDetails(current.row());
                // Returning true consumes the key, so the view does not also act on it.
                return true;
            }
            if (key->matches(QKeySequence::Print)) {
                reprint(current.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SalesHistoryPage::retranslateUi() {
    // Every text of this screen is a fixed French text; the count line is rebuilt with data.
    m_header->setSubtitle(sales::countLine(m_figures.count));
}

SalesFilter SalesHistoryPage::filter() const {
    // Computed from the clock on each call, so a read made after midnight uses the new day.
    const auto [start, end] =
        sales::periodRange(m_period, QDateTime::currentDateTime(), m_customStart, m_customEnd);
    return {start, end, m_method, m_search};
}

void SalesHistoryPage::setPeriod(sales::Period period) {
    m_period = period;
    m_page = 1;
    for (int i = 0; i < m_periodButtons.size(); ++i) {
        // Custom's value is 4, past the last of the four buttons, so choosing it unchecks them
        // all.
        m_periodButtons.at(i)->setChecked(int(period) == i);
    }
    m_more->setChecked(period == sales::Period::Custom);
    reload();
}

void SalesHistoryPage::setCustomRange(const QString& start, const QString& end) {
    m_customStart = start;
    m_customEnd = end;
    // The four period buttons let go: the custom range is on.
    for (QPushButton* button : std::as_const(m_periodButtons)) {
        // An exclusive QButtonGroup will not let its checked button be unchecked directly. Turning
        // exclusivity off for the call allows clearing it.
        button->group()->setExclusive(false);
        button->setChecked(false);
        button->group()->setExclusive(true);
    }
    // setPeriod then resets the page and reloads.
    setPeriod(sales::Period::Custom);
}

void SalesHistoryPage::setPaymentFilter(const QString& method) {
    m_method = method;
    m_page = 1;
    const QStringList order{QString(), QStringLiteral("cash"), QStringLiteral("card"),
                            QStringLiteral("split")};
    for (int i = 0; i < m_methodButtons.size(); ++i) {
        // Matched by value: an empty method checks "all", and a method not in the list leaves none
        // checked.
        m_methodButtons.at(i)->setChecked(order.at(i) == method);
    }
    reload();
}

void SalesHistoryPage::setSearch(const QString& text) {
    m_search = text;
    m_page = 1;
    reload();
}

void SalesHistoryPage::setPage(int page) {
    // Only the page changes, so the figures are not reread.
    m_page = page;
    readPage();
}

void SalesHistoryPage::reload() {
    // The figures cover the whole filter, not one page. Their count decides the number of pages in
    // readPage.
    const std::optional<SalesFigures> figures = hooks::readSalesFigures(m_services, filter());
    if (!figures) {
        // The list keeps what it showed.
        notify::error(i18n().t(QStringLiteral("salesHistory.loadError")));
        return;
    }
    m_figures = *figures;
    m_loaded = true;
    readPage();
}

void SalesHistoryPage::readPage() {
    // Ceiling division. With a page size of 20, 45 sales give (45 + 19) / 20 = 3 pages.
    const int pages = int((m_figures.count + PageSize - 1) / PageSize);
    // Keeps m_page within 1..pages. With zero sales pages is 0 and the page stays 1. A narrower
    // filter pulls a high page number back into range.
    m_page = std::clamp(m_page, 1, std::max(pages, 1));
    const std::optional<QList<Sale>> read =
        hooks::readSalesPage(m_services, filter(), PageSize, (m_page - 1) * PageSize);
    if (!read) {
        notify::error(i18n().t(QStringLiteral("salesHistory.loadError")));
        return;
    }
    const QList<Sale>& sales = *read;
    m_model->setSales(sales);
    m_totalFigure->setText(money::format(m_figures.total));
    m_cashFigure->setText(money::format(m_figures.cash));
    m_cardFigure->setText(money::format(m_figures.card));
    m_discountFigure->setText(money::format(m_figures.discount));
    retranslateUi();
    m_pagination->setPages(m_page, pages, int(m_figures.count), PageSize);
    // The loading view at index 0 stays until the first successful page read switches to the list
    // or the empty state.
    m_stack->setCurrentIndex(sales.isEmpty() ? 2 : 1);
    // A sale still open stays open on the page that shows it.
    const int expandedRow = m_model->rowOf(m_expanded);
    if (expandedRow >= 0) {
        // Cleared first so that toggleDetails opens the details; it closes them when m_expanded
        // already equals the sale's id.
        m_expanded.clear();
        toggleDetails(expandedRow);
    }
}

QList<SaleItem> SalesHistoryPage::itemsOf(const Sale& sale) {
    // Items are cached per sale id. A failed read caches nothing, so it is retried next time, and
    // the caller gets an empty list.
    auto found = m_items.constFind(sale.id);
    if (found != m_items.cend()) {
        return *found;
    }
    const std::optional<QList<SaleItem>> items = hooks::readSaleItems(m_services, sale.id);
    if (!items) {
        notify::error(i18n().t(QStringLiteral("salesHistory.loadError")));
        return {};
    }
    m_items.insert(sale.id, *items); // kept for the rest of the visit
    return *items;
}

void SalesHistoryPage::toggleDetails(int row) {
    // Rows outside the model, for example from a callback that captured a row number, are ignored.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const Sale& sale = m_model->sale(row);
    const QModelIndex index = m_model->index(row, 0);
    // One sale open at a time.
    const int previous = m_model->rowOf(m_expanded);
    if (previous >= 0) {
        const QModelIndex open = m_model->index(previous, 0);
        // The open sale's details are detached from its first child row and the row is collapsed
        // before anything else.
        m_list->setIndexWidget(m_model->index(0, 0, open), nullptr);
        m_list->collapse(open);
    }
    // Clicking the sale that was open only closes it.
    if (m_expanded == sale.id) {
        m_expanded.clear();
        return;
    }
    // On a failed read the details still open, with an empty item list.
    const QList<SaleItem> items = itemsOf(sale);
    m_expanded = sale.id;
    auto* details = new sales::SaleDetailsWidget(sale, items);
    connect(details, &sales::SaleDetailsWidget::printRequested, this,
            [this, row] { reprint(row); });
    // The details live in the sale's first child row, which the delegate sizes to the widget.
    // doItemsLayout re-measures the rows so the new height shows at once.
    m_list->setIndexWidget(m_model->index(0, 0, index), details);
    m_list->expand(index);
    m_list->doItemsLayout();
}

sales::ReceiptData SalesHistoryPage::reprintData(int row) {
    const Sale& sale = m_model->sale(row);
    std::optional<Customer> customer;
    // A missing or empty id means no customer was attached, so nothing is read.
    if (sale.customerId && !sale.customerId->isEmpty()) {
        // The customer as the register holds them now; gone, the receipt names nobody.
        customer = hooks::readCustomer(m_services, *sale.customerId);
    }
    return sales::reprintData(sale, itemsOf(sale), customer);
}

void SalesHistoryPage::reprint(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // The receipt is built from the stored sale, its items and the customer as read now, then sent
    // to print with this page as parent.
    print::printReceipt(sales::saleReceipt(reprintData(row)), this);
}

void SalesHistoryPage::exportCsv() {
    // A click while an export is running is ignored.
    if (m_exporting) {
        return;
    }
    // Suggests the UTC-dated file name. An empty path is treated as a cancelled dialog.
    ui::dialogs::chooseSaveFile(this, i18n().t(QStringLiteral("salesHistory.exportCsv")),
                                sales::exportFileName(), QStringLiteral("CSV (*.csv)"), this,
                                [this](const QString& path) {
                                    if (!path.isEmpty()) {
                                        exportTo(path);
                                    }
                                });
}

void SalesHistoryPage::exportTo(const QString& path) {
    m_exporting = true;
    ui::setBusy(m_export, true);
    // The filter is captured once here, so filter changes made during the export do not alter the
    // rows it reads.
    m_exportRun = ExportRun{path, filter(), {}, {}};
    continueExport();
}

// The rows are read in chunks for a few milliseconds per pass of the event loop (the database
// belongs to this thread); the text is made and written on a worker thread. The rows read so
// far stay in one member list, never shared with a queued call, so appending never copies them.
void SalesHistoryPage::continueExport() {
    ExportRun& run = m_exportRun;
    const QString path = run.path;
    QElapsedTimer pass;
    pass.start();
    qsizetype chunkSize = ExportChunk;
    // Loops while each chunk is full and the pass is under its time budget; a short chunk marks
    // the end of the data. Example: with 500 per chunk, reads of 500, 500 and 120 stop after the
    // third.
    while (chunkSize == ExportChunk && pass.elapsed() < ExportPassMs) {
        const std::optional<QList<Sale>> chunk =
            hooks::readSalesAfter(m_services, run.filter, ExportChunk, run.cursor);
        if (!chunk) {
            // -1 tells a failed read apart from any real chunk size, including an empty last
            // chunk.
            chunkSize = -1;
            break;
        }
        chunkSize = chunk->size();
        run.rows.append(*chunk);
    }
    if (chunkSize < 0) {
        // Resetting the run drops the rows read so far, so a later export starts from nothing.
        m_exportRun = {};
        m_exporting = false;
        ui::setBusy(m_export, false);
        notify::error(i18n().t(QStringLiteral("salesHistory.loadError")));
        emit exportFinished(path, false);
        return;
    }
    if (chunkSize == ExportChunk) {
        // A full chunk means more rows may remain. The next pass is queued so the event loop can
        // paint and handle input between passes.
        QTimer::singleShot(0, this, &SalesHistoryPage::continueExport);
        return;
    }
    // Moves the rows out of the member and into the worker lambda, so the list is not copied and
    // the member is already empty when the worker starts.
    QList<Sale> read = std::exchange(run.rows, {});
    m_exportRun = {};
    QFuture<QString> written = QtConcurrent::run([path, rows = std::move(read)] {
        QByteArray csv = sales::csvHeader();
        // Reserves about 96 bytes per sale to reduce reallocations; it is an estimate, not a
        // limit.
        csv.reserve(csv.size() + rows.size() * 96);
        for (const Sale& sale : rows) {
            // The line feed goes before each line, so the file never ends with one, and with no
            // rows it holds only the header.
            csv += '\n';
            csv += sales::csvLine(sale);
        }
        // The worker's result is an error text; empty means the file was written.
        return writeFileAtomically(path, csv);
    });
    // Both handlers clear m_exporting and the busy state before reporting, so a new export can
    // start after either outcome.
    whenFinished(
        this, written,
        [this, path](const QString& error) {
            m_exporting = false;
            ui::setBusy(m_export, false);
            // A non-empty result is shown as it is, both in the log and in the notice.
            if (!error.isEmpty()) {
                qWarning("Error exporting sales: %s", qPrintable(error));
                notify::error(error);
                emit exportFinished(path, false);
                return;
            }
            notify::success(i18n().t(QStringLiteral("salesHistory.exported")));
            emit exportFinished(path, true);
        },
        [this, path](const QString& error) {
            m_exporting = false;
            ui::setBusy(m_export, false);
            qWarning("Error exporting sales: %s", qPrintable(error));
            notify::error(error);
            emit exportFinished(path, false);
        });
}

} // namespace kelvaro::pages
