/*
 * Shows the customer list for the current search, a page at a time, in one card with a rule
 * between the rows. setSearch replaces the query observer, and each change it reports goes through
 * showResult into m_customers, then showPage rebuilds the visible rows. A stacked widget switches
 * between a loader (only before the first answer), the list and an empty state. Add and edit
 * buttons open a shared CustomerFormModal.
 */
#include "pages/customers/CustomersPage.h"

#include "components/ui/Avatar.h"
#include "components/ui/Card.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageLoader.h"
#include "components/ui/Pagination.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "hooks/QueryObserver.h"
#include "hooks/useCustomers.h"
#include "i18n/I18n.h"
#include "pages/customers/CustomerFormModal.h"
#include "store/Notices.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// A contact shown as a link: the text as typed, opening `url` with the system's handler.
QToolButton* contactLink(const QString& text, const QUrl& url, const char* objectName,
                         QWidget* parent) {
    auto* link = new QToolButton(parent);
    link->setObjectName(QLatin1String(objectName));
    // Phone numbers and addresses read left to right in every language: embedded as such, so
    // a right-to-left screen does not reorder "+216 20 111 222".
    link->setText(QChar(0x202A) + text + QChar(0x202C));
    link->setAccessibleName(text);
    link->setAutoRaise(true);
    ui::setButtonKind(link, ui::ButtonKind::Link);
    // The button is the connection's context, so the handler goes away with the row; the URL is
    // captured by value.
    QObject::connect(link, &QToolButton::clicked, link, [url] { QDesktopServices::openUrl(url); });
    return link;
}

QUrl contactUrl(const QString& scheme, const QString& address) {
    // Built from parts, so whatever was typed stays the address and never becomes another URL.
    QUrl url;
    url.setScheme(scheme);
    url.setPath(address);
    return url;
}

// The string under key, or an empty string when it is missing or not a string.
QString nonEmpty(const QJsonObject& customer, const char* key) {
    return customer.value(QLatin1String(key)).toString();
}

} // namespace

CustomersPage::CustomersPage(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("customersPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* header = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("customersTitle"));
    m_title->setTextFormat(Qt::PlainText);
    ui::setTextRole(m_title, ui::TextRole::PageTitle);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("addCustomerButton"));
    ui::setButtonKind(m_add, ui::ButtonKind::Primary);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_add);
    layout->addLayout(header);

    m_searchInput = new ui::SearchInput(this);
    m_searchInput->setObjectName(QStringLiteral("customerSearch"));
    layout->addWidget(m_searchInput);

    // Stack order: the loader at index 0 (used by index in showResult), then the list page, then
    // the empty state.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(new ui::PageLoader(m_stack));

    m_listPage = new QWidget(m_stack);
    auto* listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(8);
    // The rows sit in one card, a rule between each.
    auto* listCard = new ui::Card(m_listPage);
    listCard->layout()->setContentsMargins(0, 4, 0, 4);
    auto* scroll = new QScrollArea(listCard);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHolder = new QWidget(scroll);
    rowsHolder->setObjectName(QStringLiteral("customerRows"));
    m_rows = new QVBoxLayout(rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The trailing stretch keeps rows at the top; it must stay the last item, since rows are
    // inserted before it and showPage removes everything but it.
    m_rows->addStretch(1);
    scroll->setWidget(rowsHolder);
    listCard->body()->addWidget(scroll, 1);
    listLayout->addWidget(listCard, 1);
    m_pagination = new ui::Pagination(m_listPage);
    m_pagination->setObjectName(QStringLiteral("customerPagination"));
    listLayout->addWidget(m_pagination);
    m_stack->addWidget(m_listPage);

    m_empty = new ui::EmptyState(ui::symbols::Symbol::User, m_stack);
    m_emptyAdd = new QPushButton(m_empty);
    m_emptyAdd->setObjectName(QStringLiteral("emptyAddCustomerButton"));
    ui::setButtonKind(m_emptyAdd, ui::ButtonKind::Primary);
    m_empty->setAction(m_emptyAdd);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    m_form = new CustomerFormModal(m_services, this);

    connect(m_add, &QPushButton::clicked, m_form, &CustomerFormModal::openForCreate);
    connect(m_emptyAdd, &QPushButton::clicked, m_form, &CustomerFormModal::openForCreate);
    connect(m_searchInput, &ui::SearchInput::valueChanged, this, &CustomersPage::setSearch);
    // A page change only redraws from the list already held; no new query is made.
    connect(m_pagination, &ui::Pagination::pageChanged, this, [this](int page) {
        m_page = page;
        showPage();
    });

    retranslateUi();
    // Starts the first query with no search and shows the loader until it answers.
    setSearch(QString());
}

void CustomersPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void CustomersPage::retranslateUi() {
    const I18n& tr = i18n();
    m_title->setText(tr.t(QStringLiteral("customers.title")));
    m_add->setText(tr.t(QStringLiteral("customers.addCustomer")));
    m_add->setAccessibleName(m_add->text());
    m_emptyAdd->setText(m_add->text());
    m_emptyAdd->setAccessibleName(m_add->accessibleName());
    m_searchInput->setPlaceholder(tr.t(QStringLiteral("customers.searchCustomers")));
    m_empty->setTitle(tr.t(QStringLiteral("customers.noCustomers")));
    // The empty state tells the user to add a first customer when nothing is searched, and to try
    // a different search otherwise.
    m_empty->setDescription(m_search.isEmpty() ? tr.t(QStringLiteral("customers.addFirst"))
                                               : tr.t(QStringLiteral("customers.tryDifferent")));
    if (m_loaded) {
        // The rows carry translated edit buttons, so they are rebuilt.
        showPage(); // the rows' edit buttons
    }
}

// Any new search goes back to page 1 and refreshes the empty-state text before the new observer
// starts.
void CustomersPage::setSearch(const QString& search) {
    m_search = search;
    m_page = 1;
    retranslateUi();
    // Deleting the previous observer also drops its connection, so an earlier search cannot answer
    // into this page.
    delete m_query;
    m_query = hooks::useCustomers(m_services, m_search, this);
    connect(m_query, &hooks::QueryObserver::changed, this, &CustomersPage::showResult);
    // Called at once so an observer that already holds data or an error is shown without waiting
    // for changed.
    showResult();
}

void CustomersPage::showResult() {
    if (!m_query) {
        return;
    }
    if (m_query->hasData()) {
        m_loaded = true;
        m_shownError.clear();
        m_customers = m_query->data<QJsonArray>();
    } else if (m_query->isError()) {
        m_loaded = true;
        m_customers = {};
        // The same error is notified once, however often changed fires; data clears the memory, so
        // a later repeat is announced again.
        if (m_query->error() != m_shownError) {
            m_shownError = m_query->error();
            notify::error(m_shownError);
        }
    } else if (!m_loaded) {
        m_stack->setCurrentIndex(0); // the first load
        return;
    } else {
        return; // a new search runs: the previous list stays until it answers
    }
    showPage();
}

void CustomersPage::showPage() {
    const int total = int(m_customers.size());
    // Returns before the clamp, since with zero pages the range 1..0 would be empty.
    if (total == 0) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // Rounds up: were PageSize 20, 45 customers make (45 + 19) / 20 = 3 pages, and page 3 shows
    // indices 40 to 44.
    const int pages = (total + PageSize - 1) / PageSize;
    // Keeps the page valid when a new answer is shorter, for example after a narrower search.
    m_page = std::clamp(m_page, 1, pages);
    // Every old row and rule is deleted together with its children, leaving only the stretch.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const int first = (m_page - 1) * PageSize;
    for (int i = first; i < std::min(total, first + PageSize); ++i) {
        // Rules go between rows only, never above the first.
        if (i > first) {
            auto* rule = new QFrame;
            rule->setFixedHeight(1);
            ui::setSurface(rule, ui::Surface::Divider);
            m_rows->insertWidget(m_rows->count() - 1, rule);
        }
        // Inserting into the layout makes the unparented row a child of rowsHolder.
        m_rows->insertWidget(m_rows->count() - 1, makeRow(m_customers.at(i).toObject()));
    }
    // The pagination gets the current page, the page count, the total and the page size.
    m_pagination->setPages(m_page, pages, total, PageSize);
    m_stack->setCurrentWidget(m_listPage);
}

// Builds one row: avatar, name, the phone and email links that are present, and an edit button.
QWidget* CustomersPage::makeRow(const QJsonObject& customer) {
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("customerRow"));
    row->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    const QString name = nonEmpty(customer, "customer_name");
    auto* avatar = new ui::Avatar(40, row);
    avatar->setName(name);
    layout->addWidget(avatar);

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* nameLabel = new QLabel(name, row);
    nameLabel->setObjectName(QStringLiteral("customerName"));
    nameLabel->setTextFormat(Qt::PlainText);
    ui::setTextRole(nameLabel, ui::TextRole::Strong);
    // Aligned by the layout, so a Latin name in a right-to-left screen stays on the leading side.
    text->addWidget(nameLabel, 0, Qt::AlignLeft);
    auto* contacts = new QHBoxLayout;
    contacts->setSpacing(16);
    // A contact is shown only when it is non-empty, so a customer with neither shows just the
    // name.
    if (const QString phone = nonEmpty(customer, "mobile_no"); !phone.isEmpty()) {
        contacts->addWidget(
            contactLink(phone, contactUrl(QStringLiteral("tel"), phone), "customerPhone", row));
    }
    if (const QString email = nonEmpty(customer, "email_id"); !email.isEmpty()) {
        contacts->addWidget(
            contactLink(email, contactUrl(QStringLiteral("mailto"), email), "customerEmail", row));
    }
    contacts->addStretch(1);
    text->addLayout(contacts);
    layout->addLayout(text, 1);

    auto* edit = new QToolButton(row);
    edit->setObjectName(QStringLiteral("editCustomerButton"));
    edit->setText(i18n().t(QStringLiteral("common.edit")));
    // The customer's name is added so each edit button is announced distinctly.
    edit->setAccessibleName(edit->text() + QLatin1Char(' ') + name);
    ui::setButtonKind(edit, ui::ButtonKind::Secondary);
    // The customer object is copied into the handler, so the form opens with the data the row was
    // built from.
    connect(edit, &QToolButton::clicked, this, [this, customer] { m_form->openForEdit(customer); });
    layout->addWidget(edit);
    return row;
}

} // namespace kelvaro::pages
