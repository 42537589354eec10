/*
 * Lets the repair intake choose its customer, either from a list of existing customers or by
 * typing in a new one's name, phone and email. Every widget writes into the shared RepairStore
 * through its setters, and the store's changed signal runs sync, which redraws the mode buttons,
 * the typed fields and the chosen-customer card from the store's state. The list has two sources.
 * A useCustomers query serves short or empty search texts, and a CustomerSearch serves longer ones
 * when a database is present. search picks one, and both end in showRecords. A failure from either
 * is noticed once, through the shared m_shownError.
 */
#include "pages/intake/CustomerStep.h"

#include "components/ui/Card.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "hooks/CustomerSearch.h"
#include "hooks/QueryObserver.h"
#include "hooks/useCustomers.h"
#include "i18n/I18n.h"
#include "pages/intake/RecordListView.h"
#include "store/Notices.h"
#include "store/RepairStore.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages::intake {

namespace {

// Shorter texts list the newest customers, as useCustomers does.
constexpr int MinSearchLength = 2;

// Reads a string member. A missing or non-string member gives an empty string.
QString field(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

// Plain-text labels, so a customer's name or phone is shown as typed and is not read as markup.
QLabel* plainLabel(QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (name != nullptr) {
        label->setObjectName(QLatin1String(name));
    }
    return label;
}

// QLineEdit::setText moves the cursor to the end and clears undo, so the text is written only when
// the store holds something else. While the user types, the store echoes the same text and the
// field is left alone.
void setIfDifferent(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) {
        edit->setText(text);
    }
}

} // namespace

CustomerStep::CustomerStep(const Services& services, RepairStore& store, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_store(store) {
    setObjectName(QStringLiteral("customerStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* card = new ui::Card(this);
    m_title = plainLabel(card, "customerStepTitle");
    ui::setTextRole(m_title, ui::TextRole::SectionTitle);
    card->body()->addWidget(m_title);

    auto* modes = new QHBoxLayout;
    m_existing = new QPushButton(card);
    m_existing->setObjectName(QStringLiteral("existingCustomerButton"));
    m_new = new QPushButton(card);
    m_new->setObjectName(QStringLiteral("newCustomerButton"));
    // Both buttons are checkable without a button group; sync checks exactly one of them from the
    // store's isNewCustomer.
    for (QPushButton* button : {m_existing, m_new}) {
        button->setCheckable(true);
        modes->addWidget(button, 1);
    }
    card->body()->addLayout(modes);

    // Page 0 is the search list and page 1 the typed form; sync picks the page by this order.
    m_modes = new QStackedWidget(card);
    auto* existing = new QWidget(m_modes);
    auto* existingLayout = new QVBoxLayout(existing);
    existingLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new ui::SearchInput(existing);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    existingLayout->addWidget(m_search);
    m_list = new RecordListView(existing);
    m_list->setObjectName(QStringLiteral("customerList"));
    // Each row shows the customer_name over the mobile_no.
    m_list->setLines([](const QJsonObject& c) { return field(c, "customer_name"); },
                     [](const QJsonObject& c) { return field(c, "mobile_no"); });
    // A row is marked when its name member equals that of the store's chosen customer. With no
    // customer chosen, nothing is marked.
    m_list->setChosen([this](const QJsonObject& c) {
        return m_store.state().customer &&
               field(*m_store.state().customer, "name") == field(c, "name");
    });
    m_list->setVisibleRows(6);
    existingLayout->addWidget(m_list);
    m_noCustomers = plainLabel(existing, "noCustomers");
    ui::setTextRole(m_noCustomers, ui::TextRole::Muted);
    m_noCustomers->hide();
    existingLayout->addWidget(m_noCustomers);
    m_modes->addWidget(existing);

    auto* typed = new QWidget(m_modes);
    auto* form = new QFormLayout(typed);
    form->setContentsMargins(0, 0, 0, 0);
    m_name = new QLineEdit(typed);
    m_name->setObjectName(QStringLiteral("newCustomerName"));
    m_phone = new QLineEdit(typed);
    m_phone->setObjectName(QStringLiteral("newCustomerPhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_email = new QLineEdit(typed);
    m_email->setObjectName(QStringLiteral("newCustomerEmail"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_nameLabel = plainLabel(typed);
    m_phoneLabel = plainLabel(typed);
    m_emailLabel = plainLabel(typed);
    form->addRow(m_nameLabel, m_name);
    form->addRow(m_phoneLabel, m_phone);
    form->addRow(m_emailLabel, m_email);
    m_modes->addWidget(typed);
    card->body()->addWidget(m_modes);
    layout->addWidget(card);

    m_chosen = new ui::Card(this);
    m_chosen->setObjectName(QStringLiteral("chosenCustomer"));
    m_chosenName = plainLabel(m_chosen, "chosenCustomerName");
    ui::setTextRole(m_chosenName, ui::TextRole::Strong);
    m_chosenPhone = plainLabel(m_chosen, "chosenCustomerPhone");
    m_chosenEmail = plainLabel(m_chosen, "chosenCustomerEmail");
    for (QLabel* label : {m_chosenName, m_chosenPhone, m_chosenEmail}) {
        m_chosen->body()->addWidget(label);
    }
    layout->addWidget(m_chosen);
    layout->addStretch(1);

    connect(m_existing, &QPushButton::clicked, this, [this] { m_store.setIsNewCustomer(false); });
    connect(m_new, &QPushButton::clicked, this, [this] { m_store.setIsNewCustomer(true); });
    // Without a database there is no typed search, so in search every text, however long, goes to
    // useCustomers.
    if (m_services.database != nullptr) {
        m_searcher = new hooks::CustomerSearch(*m_services.database, this);
        connect(m_searcher, &hooks::CustomerSearch::answered, this,
                [this](const QString&, const QJsonArray& customers) { showRecords(customers); });
        connect(m_searcher, &hooks::CustomerSearch::failed, this,
                [this](const QString&, const QString& message) {
                    // Shares m_shownError with showCustomers, so the same message is noticed once,
                    // whichever source reports it.
                    if (message != m_shownError) {
                        m_shownError = message;
                        notify::error(message);
                    }
                });
    }
    connect(m_search, &ui::SearchInput::valueChanged, this, &CustomerStep::search);
    connect(m_list, &RecordListView::picked, this,
            [this](const QJsonObject& customer) { m_store.setCustomer(customer); });
    // textEdited fires only for user edits, not for the setText in sync, so writing to the store
    // here does not loop back.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_store.setCustomerName(text); });
    connect(m_phone, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_store.setCustomerPhone(text); });
    connect(m_email, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_store.setCustomerEmail(text); });
    connect(&m_store, &RepairStore::changed, this, &CustomerStep::sync);

    // Texts first, then the newest customers for an empty search, then whatever state the store
    // already holds.
    retranslateUi();
    search(QString());
    sync();
}

// A chosen customer is enough in either mode. Otherwise new mode needs a name and a phone that are
// not blank after trimming: name "Ana" with phone "  " is not done. Email is never required.
bool CustomerStep::isDone(const RepairStore& store) {
    const NewRepairState& s = store.state();
    return s.customer.has_value() || (s.isNewCustomer && !s.customerName.trimmed().isEmpty() &&
                                      !s.customerPhone.trimmed().isEmpty());
}

void CustomerStep::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void CustomerStep::retranslateUi() {
    const I18n& tr = i18n();
    m_title->setText(tr.t(QStringLiteral("newRepair.customer.title")));
    m_existing->setText(tr.t(QStringLiteral("newRepair.customer.existingCustomer")));
    m_new->setText(tr.t(QStringLiteral("newRepair.customer.newCustomer")));
    m_search->setPlaceholder(tr.t(QStringLiteral("newRepair.customer.searchCustomers")));
    m_list->setAccessibleName(tr.t(QStringLiteral("newRepair.customer.selectCustomer")));
    m_noCustomers->setText(tr.t(QStringLiteral("newRepair.customer.noCustomers")));
    const QString name = tr.t(QStringLiteral("newRepair.customer.customerName"));
    const QString phone = tr.t(QStringLiteral("newRepair.customer.phoneNumber"));
    const QString email = tr.t(QStringLiteral("newRepair.customer.email"));
    // The asterisk marks the two fields that isDone requires.
    m_nameLabel->setText(name + QStringLiteral(" *"));
    m_phoneLabel->setText(phone + QStringLiteral(" *"));
    m_emailLabel->setText(email);
    m_name->setPlaceholderText(name);
    m_phone->setPlaceholderText(phone);
    m_email->setPlaceholderText(email);
    m_name->setAccessibleName(name);
    m_phone->setAccessibleName(phone);
    m_email->setAccessibleName(email);
    m_nameLabel->setBuddy(m_name);
    m_phoneLabel->setBuddy(m_phone);
    m_emailLabel->setBuddy(m_email);
    for (QPushButton* button : {m_existing, m_new}) {
        button->setAccessibleName(button->text());
    }
}

void CustomerStep::search(const QString& text) {
    const QString typed = text.trimmed();
    // The old list query is dropped on both paths. Its QPointer turns null, so showCustomers does
    // nothing until a new query exists. " ab " trims to "ab", two characters, and goes to the
    // searcher; "a" gets a useCustomers query.
    delete m_query;
    // A typed search over a large register runs in short stretches; the previous list stays
    // until its answer comes, and an older search's answer never comes.
    if (m_searcher != nullptr && typed.size() >= MinSearchLength) {
        m_searcher->search(typed);
        return;
    }
    if (m_searcher != nullptr) {
        // Cancels a pending typed search so its answer cannot replace the list the new query is
        // about to show.
        m_searcher->cancel();
    }
    m_query = hooks::useCustomers(m_services, typed, this);
    connect(m_query, &hooks::QueryObserver::changed, this, &CustomerStep::showCustomers);
    // Called at once so a query that already holds data fills the list without waiting for
    // changed.
    showCustomers();
}

void CustomerStep::showCustomers() {
    if (!m_query) {
        return;
    }
    if (m_query->isError() && m_query->error() != m_shownError) {
        m_shownError = m_query->error(); // once per failure, not on every change
        notify::error(m_shownError);
    }
    if (!m_query->hasData()) {
        return; // the previous list stays until the new search answers
    }
    showRecords(m_query->data<QJsonArray>());
}

// A non-object element becomes an empty object. The empty hint follows the row count after the
// records are set, so an empty answer shows it and any row hides it.
void CustomerStep::showRecords(const QJsonArray& found) {
    QList<QJsonObject> customers;
    customers.reserve(found.size());
    for (const QJsonValue& value : found) {
        customers.append(value.toObject());
    }
    m_list->records()->setRecords(std::move(customers));
    m_noCustomers->setVisible(m_list->records()->rowCount() == 0);
}

// Rebuilds the whole view from the store on every change. The field writes are guarded, so a store
// change from typing leaves the cursor where it is.
void CustomerStep::sync() {
    const NewRepairState& s = m_store.state();
    m_existing->setChecked(!s.isNewCustomer);
    m_new->setChecked(s.isNewCustomer);
    m_modes->setCurrentIndex(s.isNewCustomer ? 1 : 0);
    setIfDifferent(m_name, s.customerName);
    setIfDifferent(m_phone, s.customerPhone);
    setIfDifferent(m_email, s.customerEmail);
    // The card shows only when a customer is chosen. Its email line hides when that customer has
    // no email_id.
    m_chosen->setVisible(s.customer.has_value());
    if (s.customer) {
        m_chosenName->setText(field(*s.customer, "customer_name"));
        m_chosenPhone->setText(field(*s.customer, "mobile_no"));
        const QString email = field(*s.customer, "email_id");
        m_chosenEmail->setText(email);
        m_chosenEmail->setVisible(!email.isEmpty());
    }
    // The chosen predicate reads the store, so the marks are redrawn after every change.
    m_list->refreshMarks();
}

} // namespace kelvaro::pages::intake
