/*
 * Builds the sourcing screen: a header over a stack whose first page is a spinner and whose second
 * holds a search field, a status filter and a body switching between the lines table and an
 * empty-state guide. watchOrders replaces the query observer whenever the text, status or limit
 * changes, and showData turns each answer's "lines" and "more" into the table model and the Show
 * more button. Clicks in the Actions column are matched against the delegate's button rectangles
 * using the release point the event filter records; the context menu and Return offer the same
 * actions.
 */
#include "pages/sourcing/SourcingPage.h"

#include "components/ui/Card.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/PageHeader.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/QueryObserver.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "pages/sourcing/ReceptionModal.h"
#include "pages/sourcing/SourcingTable.h"
#include "store/Router.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kelvaro::pages {

using sourcing::SourcingTableModel;

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent, ui::TextRole role) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ui::setTextRole(label, role);
    return label;
}

// The empty screen: what sourcing is for and how to start.
QWidget* emptyState(QWidget* parent, QPushButton** repairsButton) {
    // The Repairs button is handed out through repairsButton, which must point to writable
    // storage, so the constructor can connect it after building.
    auto* empty = new QWidget(parent);
    empty->setObjectName(QStringLiteral("sourcingEmpty"));
    auto* layout = new QVBoxLayout(empty);
    layout->setContentsMargins(0, 24, 0, 0);
    layout->setSpacing(12);
    auto* icon = new QLabel(empty);
    icon->setPixmap(
        ui::symbols::icon(ui::symbols::Symbol::Truck, ui::theme::Placeholder, 48).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = plainLabel(i18n().t(QStringLiteral("sourcingScreen.none")), empty,
                               ui::TextRole::SectionTitle);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    QLabel* text =
        plainLabel(i18n().t(QStringLiteral("sourcingScreen.noneLine")), empty, ui::TextRole::Muted);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);

    auto* how = new QWidget(empty);
    how->setObjectName(QStringLiteral("sourcingHowTo"));
    // The step lines below turn word wrap off, so each stays on one line, and this minimum keeps
    // the box at least 540 pixels wide.
    how->setMinimumWidth(540);
    ui::setSurface(how, ui::Surface::Alert);
    ui::setTone(how, ui::Tone::Info);
    auto* steps = new QVBoxLayout(how);
    steps->setContentsMargins(16, 12, 16, 12);
    steps->setSpacing(6);
    steps->addWidget(
        plainLabel(i18n().t(QStringLiteral("sourcingScreen.how")), how, ui::TextRole::Strong));
    // The first step is a plain part and a bold part on one row, with a stretch pushing both to
    // the start.
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    QLabel* start =
        plainLabel(i18n().t(QStringLiteral("sourcingScreen.step1")), how, ui::TextRole::Body);
    start->setWordWrap(false);
    first->addWidget(start);
    auto* bold = plainLabel(i18n().t(QStringLiteral("sourcingScreen.repairOrder")), how,
                            ui::TextRole::Strong);
    bold->setWordWrap(false);
    first->addWidget(bold);
    first->addStretch(1);
    steps->addLayout(first);
    for (const QString& step : {i18n().t(QStringLiteral("sourcingScreen.step2")),
                                i18n().t(QStringLiteral("sourcingScreen.step3")),
                                i18n().t(QStringLiteral("sourcingScreen.step4"))}) {
        QLabel* line = plainLabel(step, how, ui::TextRole::Body);
        line->setWordWrap(false);
        steps->addWidget(line);
    }
    layout->addWidget(how, 0, Qt::AlignHCenter);
    *repairsButton = new QPushButton(i18n().t(QStringLiteral("sourcingScreen.viewRepairs")), empty);
    (*repairsButton)->setObjectName(QStringLiteral("viewRepairs"));
    (*repairsButton)->setAccessibleName((*repairsButton)->text());
    ui::setButtonKind(*repairsButton, ui::ButtonKind::Primary);
    layout->addWidget(*repairsButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return empty;
}

} // namespace

SourcingPage::SourcingPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("sourcingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    // Every text of this screen is a fixed French one.
    m_header = new ui::PageHeader(this);
    m_header->setTitle(i18n().t(QStringLiteral("repairScreen.sourcingTitle")));
    m_header->setSubtitle(i18n().t(QStringLiteral("sourcingScreen.subtitle")));
    layout->addWidget(m_header);

    // Index 0 is the loading row and index 1 the content; showData switches to 1 once data first
    // arrives and nothing here switches back.
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    auto* loading = new QWidget(m_stack);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addStretch(1);
    loadingRow->addWidget(new ui::LoadingSpinner(ui::LoadingSpinner::Size::Sm, loading));
    QLabel* loadingText = plainLabel(i18n().t(QStringLiteral("sourcingScreen.loading")), loading,
                                     ui::TextRole::Muted);
    loadingText->setObjectName(QStringLiteral("sourcingLoading"));
    loadingText->setWordWrap(false);
    loadingRow->addWidget(loadingText);
    loadingRow->addStretch(1);
    m_stack->addWidget(loading);

    auto* content = new QWidget(m_stack);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(12);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    m_search = new ui::SearchInput(content);
    m_search->setObjectName(QStringLiteral("sourcingSearch"));
    m_search->setPlaceholder(i18n().t(QStringLiteral("sourcingScreen.search")));
    m_search->setAccessibleName(i18n().t(QStringLiteral("sourcingScreen.search")));
    toolbar->addWidget(m_search, 1);
    m_status = new QComboBox(content);
    m_status->setObjectName(QStringLiteral("sourcingStatus"));
    m_status->setAccessibleName(i18n().t(QStringLiteral("common.status")));
    m_status->setMinimumWidth(180);
    // Each item's data is the status value handed to the query; the first item carries an empty
    // string, passed as is for all statuses.
    m_status->addItem(i18n().t(QStringLiteral("sourcingScreen.allStatuses")), QString());
    m_status->addItem(i18n().t(QStringLiteral("sourcingScreen.ordered")),
                      QStringLiteral("Ordered"));
    m_status->addItem(i18n().t(QStringLiteral("sourcingScreen.shipped")),
                      QStringLiteral("Shipped"));
    m_status->addItem(i18n().t(QStringLiteral("sourcingScreen.received")),
                      QStringLiteral("Received"));
    m_status->addItem(i18n().t(QStringLiteral("sourcingScreen.cancelled")),
                      QStringLiteral("Cancelled"));
    toolbar->addWidget(m_status);
    contentLayout->addLayout(toolbar);

    // Index 0 is the table pane and 1 the empty state, as showEmptyOrTable relies on.
    m_body = new QStackedWidget(content);
    m_table = new QTableView(m_body);
    m_table->setObjectName(QStringLiteral("sourcingTable"));
    m_table->setAccessibleName(i18n().t(QStringLiteral("repairScreen.sourcingTitle")));
    m_model = new SourcingTableModel(this);
    m_table->setModel(m_model);
    m_table->setItemDelegate(new sourcing::SourcingDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMouseTracking(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows take a fixed height from the delegate and cannot be resized by the user.
    m_table->verticalHeader()->setDefaultSectionSize(sourcing::SourcingDelegate::RowHeight);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(SourcingTableModel::Part, QHeaderView::Stretch);
    header->resizeSection(SourcingTableModel::Date, 130);
    header->resizeSection(SourcingTableModel::Repair, 110);
    header->resizeSection(SourcingTableModel::SupplierPrice, 150);
    header->resizeSection(SourcingTableModel::SellingPrice, 120);
    header->resizeSection(SourcingTableModel::Status, 110);
    header->resizeSection(SourcingTableModel::Actions, 230);
    // The viewport filter records where each mouse release happened, which activate needs to tell
    // the action buttons apart; the table filter turns Return and Enter into the line's menu.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    auto* tablePane = new QWidget(m_body);
    auto* tableColumn = new QVBoxLayout(tablePane);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(8);
    tableColumn->addWidget(m_table, 1);
    m_more = new QPushButton(tablePane);
    m_more->setObjectName(QStringLiteral("sourcingMore"));
    ui::setButtonKind(m_more, ui::ButtonKind::Secondary);
    m_more->setText(i18n().t(QStringLiteral("common.showMore"), QStringLiteral("Show more")));
    m_more->setAccessibleName(m_more->text());
    m_more->hide();
    tableColumn->addWidget(m_more, 0, Qt::AlignHCenter);
    m_body->addWidget(tablePane);
    // Set by emptyState before it is connected below.
    QPushButton* viewRepairs = nullptr;
    m_body->addWidget(emptyState(m_body, &viewRepairs));
    contentLayout->addWidget(m_body, 1);
    m_stack->addWidget(content);

    // A new search or status reads its own first page; the lines shown stay until it answers.
    connect(m_search, &ui::SearchInput::valueChanged, this, [this] {
        m_limit = PageSize;
        watchOrders();
    });
    connect(m_status, &QComboBox::currentIndexChanged, this, [this] {
        m_limit = PageSize;
        watchOrders();
    });
    connect(m_more, &QPushButton::clicked, this, [this] {
        // Show more widens the same query rather than fetching a separate page, e.g. a limit of
        // 200, then 400, then 600.
        m_limit += PageSize;
        watchOrders();
    });
    connect(viewRepairs, &QPushButton::clicked, this,
            [this] { navigate(QStringLiteral("/repairs")); });
    // The viewport filter sees the release before the view emits clicked, so m_lastRelease already
    // holds this click's point when activate runs.
    connect(m_table, &QTableView::clicked, this, &SourcingPage::activate);
    connect(m_table, &QWidget::customContextMenuRequested, this, &SourcingPage::showMenu);

    // Starts the first query with PageSize lines.
    watchOrders();
}

void SourcingPage::watchOrders() {
    // Without a cache or database no observer exists; showData then returns at once, leaving the
    // loader shown and Show more disabled.
    if (m_services.queryCache == nullptr || m_services.database == nullptr) {
        showData();
        return;
    }
    // Deleting the old observer drops its changed connection, so an answer for a superseded search
    // cannot overwrite newer lines; deleting a null QPointer does nothing.
    delete m_orders;
    m_orders = hooks::useMarketplaceOrders(m_services, this, m_search->value().trimmed(),
                                           m_status->currentData().toString(), m_limit);
    connect(m_orders, &hooks::QueryObserver::changed, this, &SourcingPage::showData);
    // Called at once so data the new observer already holds is shown without waiting for changed;
    // while it is pending with no data, the previous lines stay.
    showData();
}

void SourcingPage::navigate(const QString& address) {
    if (m_services.router != nullptr) {
        m_services.router->navigate(address);
    }
}

void SourcingPage::showData() {
    if (!m_orders || (m_orders->isPending() && !m_orders->hasData())) {
        // The loader only before the first answer; later the previous lines stay meanwhile.
        m_more->setEnabled(false);
        return;
    }
    // An error is only logged; data the observer still holds is shown, and with none the model is
    // emptied and the empty state appears.
    if (m_orders->isError()) {
        qWarning("Error loading sourcing orders: %s", qPrintable(m_orders->error()));
    }
    QList<QJsonObject> lines;
    bool more = false;
    if (m_orders->hasData()) {
        const QJsonObject page = m_orders->data<QJsonObject>();
        for (const QJsonValue& line : page.value(QStringLiteral("lines")).toArray()) {
            lines.append(line.toObject());
        }
        // A missing "more" reads as false and hides the button.
        more = page.value(QStringLiteral("more")).toBool();
    }
    m_model->setLines(std::move(lines));
    m_more->setVisible(more);
    // A pending query disabled it, so Show more cannot be pressed again before an answer arrives.
    m_more->setEnabled(true);
    m_stack->setCurrentIndex(1);
    showEmptyOrTable();
}

void SourcingPage::showEmptyOrTable() {
    m_body->setCurrentIndex(m_model->rowCount() > 0 ? 0 : 1);
}

void SourcingPage::activate(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    const QJsonObject line = m_model->line(index.row());
    // The Repair column opens that repair: a repair_id "R-12" goes to "/repairs/R-12".
    if (index.column() == SourcingTableModel::Repair) {
        navigate(QStringLiteral("/repairs/") + line.value(QStringLiteral("repair_id")).toString());
        return;
    }
    if (index.column() != SourcingTableModel::Actions) {
        return;
    }
    // The delegate recomputes the button rectangles of this cell; the one holding the recorded
    // release point picks the action, and a click between buttons does nothing.
    for (const auto& [action, rect] : sourcing::SourcingDelegate::buttons(
             line, m_table->visualRect(index), m_table->font(), m_table->layoutDirection())) {
        if (rect.contains(m_lastRelease)) {
            // Any action other than Receive is handled as marking shipped.
            action == sourcing::Action::Receive ? openReception(line) : markShipped(line);
            return;
        }
    }
}

void SourcingPage::showMenu(const QPoint& position) {
    const QModelIndex index = m_table->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    const QJsonObject line = m_model->line(index.row());
    auto* menu = new QMenu(this);
    // The menu deletes itself when closed; popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(i18n().t(QStringLiteral("sourcingScreen.openRepair")), this, [this, line] {
        navigate(QStringLiteral("/repairs/") + line.value(QStringLiteral("repair_id")).toString());
    });
    // Only the actions actionsFor allows for this line follow the Open repair entry, which is
    // always there.
    for (sourcing::Action action : sourcing::actionsFor(line)) {
        menu->addAction(sourcing::actionText(action), this, [this, action, line] {
            action == sourcing::Action::Receive ? openReception(line) : markShipped(line);
        });
    }
    menu->popup(m_table->viewport()->mapToGlobal(position));
}

void SourcingPage::markShipped(const QJsonObject& line) {
    // Nothing is refreshed here: the changed line appears only when the observer reports a change,
    // and a failure is only logged.
    whenFinished(
        this,
        hooks::useUpdateMarketplaceOrder(m_services, line.value(QStringLiteral("id")).toString(),
                                         QStringLiteral("Shipped")),
        [] {},
        [](const QString& error) { qWarning("Failed to update order: %s", qPrintable(error)); });
}

void SourcingPage::openReception(const QJsonObject& line) {
    // Any previous dialog is deleted first, so at most one exists; the QPointer is already null
    // once a closed dialog has been deleted.
    delete m_reception;
    m_reception = new sourcing::ReceptionModal(m_services, line, this);
    // closed schedules the dialog's own deletion, which also clears m_reception.
    connect(m_reception, &ui::Modal::closed, m_reception, &QObject::deleteLater);
    m_reception->open();
}

bool SourcingPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // Kept in viewport coordinates, the same as visualRect, so activate compares them
        // directly; the release itself is not consumed.
        m_lastRelease = static_cast<QMouseEvent*>(event)->position().toPoint();
    }
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_table->currentIndex();
        if (current.isValid() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // The keyboard reaches the line's actions through its menu.
            showMenu(m_table->visualRect(current).center());
            // Returning true consumes the key so the view does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvaro::pages
