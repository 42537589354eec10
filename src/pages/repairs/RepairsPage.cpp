/*
 * Shows the repairs in one of two views: a board with one column per status, or a paged list. Both
 * views are narrowed by search text, status and dates. The constructor builds the widgets, and
 * watchSource picks the query observer, either every repair summary or only the overdue ones.
 * showData copies the observer's rows into m_all, and renarrow filters them into m_shown, then
 * refreshes the board columns and the current list page. A click, Enter or the Print key on a row
 * or card goes either to the detail route or to printRepair. printRepair records the repair id in
 * m_printing, places a spinner over its painted print button, reads the full repair order and
 * opens the ticket dialog. The event filter records the last mouse release so a click can be
 * tested against the painted print button's rectangle.
 */
#include "pages/repairs/RepairsPage.h"

#include "components/repair/RepairTicketModal.h"
#include "components/ui/Accessibility.h"
#include "components/ui/Badge.h"
#include "components/ui/EmptyState.h"
#include "components/ui/LoadingSpinner.h"
#include "components/ui/PageHeader.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Pagination.h"
#include "components/ui/RecordListModel.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/QueryObserver.h"
#include "hooks/useRepairs.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "store/Router.h"
#include "utils/Futures.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// Every board column gets this fixed width; with many statuses the board scroll area scrolls
// sideways.
constexpr int ColumnWidth = 264;
// Below this width the "New Repair" button shows only its symbol.
constexpr int NarrowWidth = 720;

// An empty field's calendar opens on the current month, not on the "no date" minimum.
class OpensOnToday : public QObject {
public:
    // The filter is parented to the field, so it is deleted along with the field.
    explicit OpensOnToday(QDateEdit* field)
        : QObject(field)
        , m_field(field) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only a field holding its minimum, the "no date" value, is moved to the current month; a
        // field holding a chosen date opens on that date.
        if (event->type() == QEvent::Show && m_field->date() == m_field->minimumDate()) {
            const QDate today = QDate::currentDate();
            m_field->calendarWidget()->setCurrentPage(today.year(), today.month());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDateEdit* m_field;
};

// A date field that may be empty: its lowest date stands for "no date" and shows blank.
QDateEdit* optionalDateField(const char* name, QWidget* parent) {
    auto* field = new QDateEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum is the "no date" value: dateOf turns it into a null QDate, so this day cannot be
    // chosen as a real bound.
    field->setMinimumDate(QDate(2000, 1, 1));
    // Qt shows the special value text whenever the date equals the minimum; a single space makes
    // the field look empty.
    field->setSpecialValueText(QStringLiteral(" "));
    field->setDate(field->minimumDate());
    field->calendarWidget()->installEventFilter(new OpensOnToday(field));
    return field;
}

QDate dateOf(const QDateEdit* field) {
    // A null QDate makes Narrowing::hasDates false, so the date range is ignored until both fields
    // hold a real date.
    return field->date() == field->minimumDate() ? QDate() : field->date();
}

QListView* recordView(QWidget* parent) {
    auto* view = new QListView(parent);
    view->setUniformItemSizes(true);
    view->setMouseTracking(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

QString idOf(const QModelIndex& index) {
    // A row with no record or no `name` gives an empty id, which activate ignores.
    return index.data(ui::RecordListModel::RecordRole)
        .toJsonObject()
        .value(QStringLiteral("name"))
        .toString();
}

// What a screen reader says for a repair: who, what, its state, when and how much.
QString describe(const QJsonObject& repair) {
    // The fields are joined with ", " in this order; missing fields leave empty parts between the
    // commas.
    return QStringList{repair.value(QStringLiteral("customer_name")).toString(),
                       repair.value(QStringLiteral("tracking_id")).toString(),
                       repair.value(QStringLiteral("device")).toString(),
                       repair.value(QStringLiteral("status")).toString(),
                       repairs::shortDate(repair),
                       repairs::totalWithDecimals(repair)}
        .join(QStringLiteral(", "));
}

} // namespace

// The stack's page 0 is the loader and page 1 is the content; the loader stays up until
// watchSource finds data. The `query` text is the route's query; "filter=overdue" starts the page
// in overdue-only mode.
RepairsPage::RepairsPage(const Services& services, const QString& query, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("repairsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    m_stack->addWidget(new ui::PageLoader(m_stack));
    auto* content = new QWidget(m_stack);
    m_stack->addWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    m_header = new ui::PageHeader(content);
    m_newRepair = new QPushButton(m_header);
    m_newRepair->setObjectName(QStringLiteral("newRepairButton"));
    m_newRepair->setIcon(ui::symbols::icon(ui::symbols::Symbol::Plus, ui::theme::White, 16));
    ui::setButtonKind(m_newRepair, ui::ButtonKind::Primary);
    m_header->addAction(m_newRepair);
    layout->addWidget(m_header);

    // Search, view switch, status and dates.
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(8);
    m_search = new ui::SearchInput(content);
    m_search->setObjectName(QStringLiteral("repairSearch"));
    toolbar->addWidget(m_search, 1);
    // A QButtonGroup is exclusive by default, so checking one view button unchecks the other.
    m_viewGroup = new QButtonGroup(this);
    const auto viewButton = [&](const char* name, const QString& symbol) {
        auto* button = new QToolButton(content);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setIcon(ui::symbols::icon(symbol, ui::theme::TextSecondary, 18));
        button->setIconSize(QSize(18, 18));
        button->setMinimumSize(36, 36);
        m_viewGroup->addButton(button);
        toolbar->addWidget(button);
        return button;
    };
    m_boardButton = viewButton("boardViewButton", QStringLiteral("columns"));
    m_listButton = viewButton("listViewButton", QStringLiteral("list"));
    m_boardButton->setChecked(true);
    m_status = new QComboBox(content);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    m_status->setMinimumWidth(180);
    toolbar->addWidget(m_status);
    m_start = optionalDateField("startDate", content);
    m_end = optionalDateField("endDate", content);
    toolbar->addWidget(m_start);
    auto* dash = new QLabel(QStringLiteral("-"), content);
    toolbar->addWidget(dash);
    toolbar->addWidget(m_end);
    m_clearDates = new QPushButton(content);
    m_clearDates->setObjectName(QStringLiteral("clearDates"));
    ui::setButtonKind(m_clearDates, ui::ButtonKind::Link);
    m_clearDates->hide();
    toolbar->addWidget(m_clearDates);
    layout->addLayout(toolbar);

    // Opened from the dashboard's overdue alert.
    m_overdueBanner = new QWidget(content);
    m_overdueBanner->setObjectName(QStringLiteral("overdueBanner"));
    ui::setSurface(m_overdueBanner, ui::Surface::Alert);
    ui::setTone(m_overdueBanner, ui::Tone::Warning);
    auto* overdueRow = new QHBoxLayout(m_overdueBanner);
    overdueRow->setContentsMargins(12, 8, 12, 8);
    m_overdueText = new QLabel(m_overdueBanner);
    m_overdueText->setTextFormat(Qt::PlainText);
    m_overdueText->setWordWrap(true);
    overdueRow->addWidget(m_overdueText, 1);
    m_showAll = new QPushButton(m_overdueBanner);
    m_showAll->setObjectName(QStringLiteral("showAllRepairs"));
    ui::setButtonKind(m_showAll, ui::ButtonKind::Link);
    overdueRow->addWidget(m_showAll);
    m_overdueBanner->hide();
    layout->addWidget(m_overdueBanner);

    m_views = new QStackedWidget(content);
    layout->addWidget(m_views, 1);

    // The board: one column per status, side by side, scrolling sideways.
    auto* boardScroll = new QScrollArea(m_views);
    boardScroll->setObjectName(QStringLiteral("repairBoard"));
    boardScroll->setWidgetResizable(true);
    boardScroll->setFrameShape(QFrame::NoFrame);
    auto* board = new QWidget(boardScroll);
    m_columnsLayout = new QHBoxLayout(board);
    m_columnsLayout->setContentsMargins(0, 0, 0, 0);
    m_columnsLayout->setSpacing(16);
    // The trailing stretch stays last: buildColumns inserts each column just before it, so the
    // columns pack to the left.
    m_columnsLayout->addStretch(1);
    boardScroll->setWidget(board);
    m_views->addWidget(boardScroll);

    // The list: ten rows a page.
    auto* listPage = new QWidget(m_views);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(12);
    m_list = recordView(listPage);
    m_list->setObjectName(QStringLiteral("repairList"));
    m_listModel = new ui::RecordListModel(this);
    m_listModel->setDisplay(describe);
    m_list->setModel(m_listModel);
    ui::hideRowsWhileHidden(m_list); // the board's cards and the list's rows are never both read
    // The delegate is given m_printing, the set of repair ids whose print read is running.
    m_list->setItemDelegate(new repairs::RepairRowDelegate(&m_printing, m_list));
    // The view gets key presses (Enter, Print), and its viewport gets the mouse releases and
    // resizes that the event filter handles.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    listLayout->addWidget(m_list, 1);
    m_empty = new ui::EmptyState(ui::symbols::Symbol::Wrench, listPage);
    m_empty->setObjectName(QStringLiteral("repairsEmpty"));
    m_emptyNewRepair = new QPushButton(m_empty);
    m_emptyNewRepair->setObjectName(QStringLiteral("emptyNewRepair"));
    ui::setButtonKind(m_emptyNewRepair, ui::ButtonKind::Primary);
    m_empty->setAction(m_emptyNewRepair);
    m_empty->hide();
    listLayout->addWidget(m_empty, 1);
    m_pagination = new ui::Pagination(listPage);
    m_pagination->setObjectName(QStringLiteral("repairPagination"));
    listLayout->addWidget(m_pagination);
    m_views->addWidget(listPage);

    // The spinner is a child of the page, not of any view, so placeSpinner maps the print button's
    // position into page coordinates.
    m_spinner = new ui::LoadingSpinner(ui::LoadingSpinner::Size::Sm, this);
    m_spinner->setObjectName(QStringLiteral("printSpinner"));
    m_spinner->hide();

    connect(m_newRepair, &QPushButton::clicked, this,
            [this] { navigate(QStringLiteral("/repairs/new")); });
    connect(m_emptyNewRepair, &QPushButton::clicked, this,
            [this] { navigate(QStringLiteral("/repairs/new")); });
    // With a router, the overdue filter is left to the new route's query; without one, it is
    // cleared here directly.
    connect(m_showAll, &QPushButton::clicked, this, [this] {
        navigate(QStringLiteral("/repairs"));
        if (m_services.router == nullptr) {
            setOverdueOnly(false);
        }
    });
    // Every change to search, status or dates returns the list to page 1.
    connect(m_search, &ui::SearchInput::valueChanged, this, [this](const QString& text) {
        m_narrowing.search = text;
        renarrow(true);
    });
    connect(m_boardButton, &QToolButton::clicked, this, [this] { setView(View::Board); });
    connect(m_listButton, &QToolButton::clicked, this, [this] { setView(View::List); });
    connect(m_status, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index 0 is the blank "all statuses" item, and -1 means the combo was cleared; both clear
        // the filter. The item data holds the raw status, because the visible text is a translated
        // label.
        m_narrowing.status = index <= 0 ? QString() : m_status->itemData(index).toString();
        renarrow(true);
    });
    // Both fields are read again on either change. The clear button shows when either date is set,
    // but narrowing uses the dates only when both are set.
    const auto datesChanged = [this] {
        m_narrowing.start = dateOf(m_start);
        m_narrowing.end = dateOf(m_end);
        m_clearDates->setVisible(m_narrowing.start.isValid() || m_narrowing.end.isValid());
        renarrow(true);
    };
    connect(m_start, &QDateEdit::dateChanged, this, datesChanged);
    connect(m_end, &QDateEdit::dateChanged, this, datesChanged);
    connect(m_clearDates, &QPushButton::clicked, this, [this] {
        // The blockers stop the two setDate calls from each running datesChanged; the narrowing is
        // cleared by hand and applied once.
        const QSignalBlocker blockStart(m_start);
        const QSignalBlocker blockEnd(m_end);
        m_start->setDate(m_start->minimumDate());
        m_end->setDate(m_end->minimumDate());
        m_narrowing.start = {};
        m_narrowing.end = {};
        m_clearDates->hide();
        renarrow(true);
    });
    connect(m_pagination, &ui::Pagination::pageChanged, this, &RepairsPage::setPage);
    // The viewport's filter stores the release position before the view emits clicked, and in the
    // viewport's coordinates, like visualRect; so m_lastRelease tells whether this click hit the
    // print button.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        activate(m_list, index,
                 repairs::RepairRowDelegate::printRect(m_list->visualRect(index),
                                                       m_list->layoutDirection())
                     .contains(m_lastRelease));
    });

    // Without a query cache or database, no observer is made, and watchSource returns early, so
    // the loader stays on screen.
    if (m_services.queryCache != nullptr && m_services.database != nullptr) {
        m_statuses = hooks::useRepairStatuses(m_services, this);
        connect(m_statuses, &hooks::QueryObserver::changed, this, &RepairsPage::showData);
    }
    // Set directly rather than through setOverdueOnly, which returns early when the value is
    // unchanged; watchSource then reads the matching source once.
    m_overdueOnly =
        QUrlQuery(query).queryItemValue(QStringLiteral("filter")) == QLatin1String("overdue");
    retranslateUi();
    watchSource();
}

void RepairsPage::navigate(const QString& address) {
    if (m_services.router != nullptr) {
        m_services.router->navigate(address);
    }
}

void RepairsPage::setRouteQuery(const QString& query) {
    // Only the `filter` item counts; any other query text switches overdue mode off.
    setOverdueOnly(QUrlQuery(query).queryItemValue(QStringLiteral("filter")) ==
                   QLatin1String("overdue"));
}

void RepairsPage::setOverdueOnly(bool overdueOnly) {
    // The same mode keeps the current observer and page, so nothing is read again.
    if (overdueOnly == m_overdueOnly) {
        return;
    }
    m_overdueOnly = overdueOnly;
    m_page = 1;
    watchSource();
}

void RepairsPage::watchSource() {
    m_overdueBanner->setVisible(m_overdueOnly);
    if (m_services.queryCache == nullptr || m_services.database == nullptr) {
        return;
    }
    // Deleting the previous observer also removes its connection to showData; on the first call
    // m_repairs is null and the delete does nothing.
    delete m_repairs;
    // The overdue repairs are read from the 100 newest, as the dashboard counts them.
    m_repairs = m_overdueOnly ? hooks::useOverdueRepairs(m_services, this)
                              : hooks::useRepairSummaries(m_services, this);
    connect(m_repairs, &hooks::QueryObserver::changed, this, &RepairsPage::showData);
    // Shows at once what the new observer already holds, or the loader while it is pending.
    showData();
}

void RepairsPage::showData() {
    // Columns are built once, at the first successful status read; later status results do not
    // rebuild the board.
    if (m_statuses && m_statuses->isSuccess() && m_columns.isEmpty()) {
        QStringList statuses;
        for (const QJsonValue& status : m_statuses->data<QJsonArray>()) {
            statuses.append(status.toString());
        }
        buildColumns(statuses);
    }
    // A missing or pending source shows the loader. An error without data shows the content with
    // no repairs, plus a warning.
    if (!m_repairs || m_repairs->isPending()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    m_all.clear();
    if (m_repairs->hasData()) {
        const QJsonArray data = m_repairs->data<QJsonArray>();
        m_all.reserve(data.size());
        for (const QJsonValue& repair : data) {
            m_all.append(repair.toObject());
        }
    }
    if (m_repairs->isError()) {
        qWarning("Error loading repairs: %s", qPrintable(m_repairs->error()));
    }
    // false keeps the current page, which renarrow clamps to the new page count.
    renarrow(false);
}

void RepairsPage::buildColumns(const QStringList& statuses) {
    m_statusList = statuses;
    {
        // The blocker keeps the refill from emitting currentIndexChanged, which would clear the
        // status filter and reset the page. Item 0 is left blank here; retranslateUi gives it its
        // text.
        const QSignalBlocker block(m_status);
        m_status->clear();
        m_status->addItem(QString());
        for (const QString& status : statuses) {
            m_status->addItem(labels::status(status), status);
        }
    }
    QWidget* board = m_columnsLayout->parentWidget();
    for (const QString& status : statuses) {
        BoardColumn column;
        column.status = status;
        column.widget = new QWidget(board);
        column.widget->setObjectName(QStringLiteral("boardColumn"));
        column.widget->setProperty("status", status);
        column.widget->setFixedWidth(ColumnWidth);
        ui::setSurface(column.widget, ui::Surface::Subtle);
        auto* layout = new QVBoxLayout(column.widget);
        layout->setContentsMargins(8, 10, 8, 8);
        layout->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        column.title = new QLabel(labels::status(status), column.widget);
        column.title->setObjectName(QStringLiteral("columnTitle"));
        column.title->setTextFormat(Qt::PlainText);
        ui::setTextRole(column.title, ui::TextRole::Strong);
        head->addWidget(column.title, 1);
        column.count = new ui::Badge(QStringLiteral("0"), ui::Tone::Neutral, column.widget);
        column.count->setObjectName(QStringLiteral("columnCount"));
        head->addWidget(column.count);
        layout->addLayout(head);
        column.view = recordView(column.widget);
        column.view->setObjectName(QStringLiteral("columnCards"));
        column.view->setAccessibleName(status);
        column.view->setFrameShape(QFrame::NoFrame);
        column.model = new ui::RecordListModel(column.view);
        column.model->setDisplay(describe);
        column.view->setModel(column.model);
        ui::hideRowsWhileHidden(column.view);
        column.view->setItemDelegate(new repairs::RepairCardDelegate(&m_printing, column.view));
        column.view->installEventFilter(this);
        column.view->viewport()->installEventFilter(this);
        layout->addWidget(column.view, 1);
        column.empty = new QLabel(column.widget);
        column.empty->setObjectName(QStringLiteral("columnEmpty"));
        column.empty->setTextFormat(Qt::PlainText);
        column.empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        ui::setTextRole(column.empty, ui::TextRole::Muted);
        layout->addWidget(column.empty, 1);
        QListView* view = column.view;
        // Each column's lambda captures its own view, so a click is tested against that view's
        // card geometry.
        connect(view, &QListView::clicked, this, [this, view](const QModelIndex& index) {
            activate(view, index,
                     repairs::RepairCardDelegate::printRect(view->visualRect(index),
                                                            view->layoutDirection())
                         .contains(m_lastRelease));
        });
        // count() - 1 places the column before the trailing stretch, keeping the columns in the
        // order of the statuses.
        m_columnsLayout->insertWidget(m_columnsLayout->count() - 1, column.widget);
        m_columns.append(column);
    }
    // Called again so the new columns' empty texts, their accessible descriptions and combo item 0
    // get their translated text.
    retranslateUi();
}

void RepairsPage::renarrow(bool backToFirstPage) {
    m_shown = repairs::narrow(m_all, m_narrowing);
    if (backToFirstPage) {
        m_page = 1;
    }
    // Keeps the page in range after the list shrinks: on page 3 of 3, a filter that leaves 2 pages
    // moves to page 2.
    m_page = std::min(m_page, repairs::pageCount(m_shown.size()));
    showBoard();
    showPage();
}

void RepairsPage::showBoard() {
    for (BoardColumn& column : m_columns) {
        QList<QJsonObject> cards;
        for (const QJsonObject& repair : m_shown) {
            // A repair whose status has no column is left off the board, though it still appears
            // in the list.
            if (repair.value(QStringLiteral("status")).toString() == column.status) {
                cards.append(repair);
            }
        }
        column.count->setText(QString::number(cards.size()));
        column.view->setVisible(!cards.isEmpty());
        column.empty->setVisible(cards.isEmpty());
        // With a status filter only that status's column stays.
        column.widget->setVisible(m_narrowing.status.isEmpty() ||
                                  m_narrowing.status == column.status || !cards.isEmpty());
        // The records move into the model only after their count has been used for the badge and
        // visibility.
        column.model->setRecords(std::move(cards));
    }
    placeSpinner();
}

void RepairsPage::showPage() {
    const QList<QJsonObject> rows = repairs::pageOf(m_shown, m_page);
    m_listModel->setRecords(rows);
    m_list->setVisible(!rows.isEmpty());
    m_empty->setVisible(rows.isEmpty());
    m_pagination->setPages(m_page, repairs::pageCount(m_shown.size()), int(m_shown.size()),
                           repairs::ItemsPerPage);
    // The pagination hides itself for a single page.
    if (rows.isEmpty()) {
        m_pagination->hide();
    }
    // Called again so the empty state's description follows whether filters are set.
    retranslateUi();
    placeSpinner();
}

void RepairsPage::setPage(int page) {
    // The page from the pagination is clamped, so a page beyond the last one shows the last page.
    m_page = std::clamp(page, 1, repairs::pageCount(m_shown.size()));
    showPage();
}

void RepairsPage::setView(View view) {
    m_view = view;
    (view == View::Board ? m_boardButton : m_listButton)->setChecked(true);
    m_views->setCurrentIndex(view == View::Board ? 0 : 1);
    placeSpinner();
}

void RepairsPage::activate(QAbstractItemView* view, const QModelIndex& index, bool printPressed) {
    Q_UNUSED(view);
    const QString id = idOf(index);
    if (id.isEmpty()) {
        return;
    }
    if (printPressed) {
        printRepair(id);
    } else {
        openDetail(id);
    }
}

void RepairsPage::openDetail(const QString& repairId) {
    navigate(QStringLiteral("/repairs/") + repairId);
}

void RepairsPage::printRepair(const QString& repairId) {
    // A repair already being read is skipped, so a second press during the read does not start
    // another one.
    if (repairId.isEmpty() || m_printing.contains(repairId) || m_services.database == nullptr) {
        return;
    }
    m_printing.insert(repairId);
    placeSpinner();
    // The read runs once the spinner is up.
    QTimer::singleShot(0, this, [this, repairId] {
        whenFinished(
            this, hooks::readRepairOrder(m_services, repairId),
            [this, repairId](const QJsonObject& repair) {
                // The id leaves m_printing before the dialog opens, so the spinner is gone once
                // the ticket shows.
                finishPrint(repairId);
                delete m_ticket;
                m_ticket = new repair::RepairTicketModal(repair, this);
                // Closing the dialog forgets the repair.
                connect(m_ticket, &ui::Modal::closed, m_ticket, &QObject::deleteLater);
                m_ticket->open();
            },
            [this, repairId](const QString& error) {
                qWarning("Error loading repair for print: %s", qPrintable(error));
                // On failure the id is also removed, so the print button can be pressed again.
                finishPrint(repairId);
            });
    });
}

void RepairsPage::finishPrint(const QString& repairId) {
    m_printing.remove(repairId);
    placeSpinner();
}

void RepairsPage::placeSpinner() {
    // The spinner is hidden first, and stays hidden when nothing is printing or no visible row
    // holds the repair.
    m_spinner->hide();
    if (m_printing.isEmpty()) {
        return;
    }
    // The spinner stands over the print button of the first repair being read, where shown.
    const QString id = *m_printing.cbegin();
    QList<QListView*> views;
    if (m_view == View::List) {
        views.append(m_list);
    } else {
        for (const BoardColumn& column : m_columns) {
            views.append(column.view);
        }
    }
    for (QListView* view : views) {
        const auto* model = static_cast<ui::RecordListModel*>(view->model());
        if (model == nullptr) {
            continue; // hidden: it holds no rows
        }
        // Every row of every view is searched; in the board a repair appears in at most one
        // column, since each column holds one status.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->record(row).value(QStringLiteral("name")).toString() != id) {
                continue;
            }
            const QRect item = view->visualRect(model->index(row));
            const QRect button =
                view == m_list
                    ? repairs::RepairRowDelegate::printRect(item, view->layoutDirection())
                    : repairs::RepairCardDelegate::printRect(item, view->layoutDirection());
            // visualRect is in viewport coordinates, so the button's centre is mapped into page
            // coordinates, where the spinner lives.
            const QPoint centre = view->viewport()->mapTo(this, button.center());
            const QSize size = m_spinner->sizeHint();
            m_spinner->setGeometry(
                QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
            m_spinner->raise();
            // A hidden view, such as an empty list or a hidden column, leaves the spinner placed
            // but not shown.
            m_spinner->setVisible(view->isVisible());
        }
    }
    // Every view's viewport is repainted so its delegate draws again with the current m_printing.
    for (QListView* shown : views) {
        shown->viewport()->update();
    }
}

bool RepairsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // The position is taken in the watched object's coordinates; for clicks that object is the
        // viewport, which matches visualRect.
        m_lastRelease = static_cast<QMouseEvent*>(event)->position().toPoint();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* view = qobject_cast<QListView*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter opens the current repair and the Print key prints it; both are consumed so the
        // view does not act on them as well.
        if (view != nullptr && view->currentIndex().isValid()) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                openDetail(idOf(view->currentIndex()));
                return true;
            }
            if (key->matches(QKeySequence::Print)) {
                printRepair(idOf(view->currentIndex()));
                return true;
            }
        }
    }
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
        // Deferred to the next event-loop turn so the views' geometry has settled before the
        // spinner is placed.
        QTimer::singleShot(0, this, &RepairsPage::placeSpinner);
    }
    return QWidget::eventFilter(watched, event);
}

void RepairsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void RepairsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    retranslateUi();
    placeSpinner();
}

void RepairsPage::retranslateUi() {
    const I18n& tr = i18n();
    m_header->setTitle(tr.t(QStringLiteral("repairs.title")));
    const QString newRepair = tr.t(QStringLiteral("repairs.newRepair"));
    // Before the first layout, the width is 0 and the text shows. Below NarrowWidth only the
    // symbol shows, while the tooltip and accessible name keep the text.
    m_newRepair->setText(width() > 0 && width() < NarrowWidth ? QString() : newRepair);
    m_newRepair->setToolTip(newRepair);
    m_newRepair->setAccessibleName(newRepair);
    m_emptyNewRepair->setText(newRepair);
    m_emptyNewRepair->setAccessibleName(newRepair);
    m_search->setPlaceholder(tr.t(QStringLiteral("repairs.searchRepairs")));
    m_search->setAccessibleName(tr.t(QStringLiteral("repairs.searchRepairs")));
    m_boardButton->setToolTip(i18n().t(QStringLiteral("board.kanban")));
    m_boardButton->setAccessibleName(m_boardButton->toolTip());
    m_listButton->setToolTip(i18n().t(QStringLiteral("board.list")));
    m_listButton->setAccessibleName(m_listButton->toolTip());
    if (m_status->count() > 0) {
        m_status->setItemText(0, tr.t(QStringLiteral("repairs.allStatus")));
    }
    m_status->setAccessibleName(tr.t(QStringLiteral("common.status")));
    m_start->setAccessibleName(tr.t(QStringLiteral("repairs.dateFrom"), QStringLiteral("From")));
    m_end->setAccessibleName(tr.t(QStringLiteral("repairs.dateTo"), QStringLiteral("To")));
    m_clearDates->setText(i18n().t(QStringLiteral("board.clearDates")));
    m_clearDates->setAccessibleName(m_clearDates->text());
    m_overdueText->setText(tr.t(QStringLiteral("repairs.overdueOnly")));
    m_showAll->setText(tr.t(QStringLiteral("repairs.showAll")));
    m_showAll->setAccessibleName(m_showAll->text());
    m_list->setAccessibleName(tr.t(QStringLiteral("repairs.title")));
    // The painted print buttons are named where a screen reader looks: on their list, with the
    // key that presses them for the current repair.
    const QString printKey = QKeySequence(QKeySequence::Print).toString(QKeySequence::NativeText);
    m_list->setAccessibleDescription(repairs::rowPrintText() + QStringLiteral(": ") + printKey);
    for (const BoardColumn& column : m_columns) {
        column.empty->setText(i18n().t(QStringLiteral("board.noRepairs")));
        column.view->setAccessibleDescription(repairs::cardPrintText() + QStringLiteral(": ") +
                                              printKey);
    }
    m_empty->setTitle(tr.t(QStringLiteral("repairs.noRepairs")));
    // Only search and status count as filters for this text; a date range alone still shows the
    // "create first" hint.
    const bool filtered = !m_narrowing.search.isEmpty() || !m_narrowing.status.isEmpty();
    m_empty->setDescription(tr.t(filtered ? QStringLiteral("repairs.adjustFilters")
                                          : QStringLiteral("repairs.createFirst")));
}

} // namespace kelvaro::pages
