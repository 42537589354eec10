/*
 * Modal for picking a customer, with a query field, a result list and a hint label. Each text
 * change goes to search(). For two or more characters, search() hands the text to a
 * hooks::CustomerSearch over the database and hides the list and hint until an answer arrives.
 * Shorter text cancels any running search and shows the prompt hint. Answers are shown only when
 * they match the field's current text, and failures are logged and show no results. showResults
 * keeps up to ResultLimit Customer records in the same order as the list rows, so choose(row) can
 * map a row back to its customer.
 */
#include "pages/pos/CustomerSearchModal.h"

#include "components/ui/Style.h"
#include "hooks/CustomerSearch.h"
#include "i18n/I18n.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kelvaro::pos {

// With no database no searcher is created, and search() then always shows empty results with the
// hint.
CustomerSearchModal::CustomerSearchModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("customerSearchModal"));
    setTitle(i18n().t(QStringLiteral("counter.findCustomer")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    m_query = new QLineEdit(content);
    m_query->setObjectName(QStringLiteral("customerSearchField"));
    m_query->setPlaceholderText(i18n().t(QStringLiteral("counter.findCustomerHint")));
    m_query->setAccessibleName(m_query->placeholderText());
    m_query->installEventFilter(this);
    column->addWidget(m_query);
    m_list = new QListWidget(content);
    m_list->setObjectName(QStringLiteral("customerSearchResults"));
    m_list->setAccessibleName(i18n().t(QStringLiteral("counter.findCustomer")));
    m_list->setMinimumHeight(240);
    column->addWidget(m_list);
    m_hint = new QLabel(content);
    m_hint->setObjectName(QStringLiteral("customerSearchHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignCenter);
    ui::setTextRole(m_hint, ui::TextRole::Muted);
    column->addWidget(m_hint);
    setContent(content);

    // The register is searched in short stretches, so a keystroke never waits for the whole
    // table; only the answer for the text last typed is shown.
    if (m_services.database != nullptr) {
        m_searcher = new hooks::CustomerSearch(*m_services.database, this);
        connect(m_searcher, &hooks::CustomerSearch::answered, this,
                [this](const QString& text, const QJsonArray& customers) {
                    // Answers for earlier keystrokes that arrive late are dropped. An answer for
                    // "du" is ignored once the field reads "dup".
                    if (text == m_query->text()) {
                        showResults(customers);
                    }
                });
        connect(m_searcher, &hooks::CustomerSearch::failed, this,
                [this](const QString&, const QString& message) {
                    qWarning("Customer search error: %s", qPrintable(message));
                    showResults({});
                });
    }
    // Each keystroke restarts the search with the whole current text.
    connect(m_query, &QLineEdit::textChanged, this, &CustomerSearchModal::search);
    // Activation and click both lead to choose(). If the field held text, choose() clears it,
    // which reruns search() and empties m_results, so a second call for the same row falls outside
    // the range and returns.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
}

// Only key presses in the query field are handled. With an empty list, Down and Enter fall through
// to the Modal filter.
bool CustomerSearchModal::eventFilter(QObject* watched, QEvent* event) {
    // Down moves from the field into the results; Enter takes the first result.
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down && m_list->count() > 0) {
            m_list->setFocus();
            m_list->setCurrentRow(0);
            return true;
        }
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->count() > 0) {
            choose(0);
            return true;
        }
    }
    return ui::Modal::eventFilter(watched, event);
}

// Clearing an already empty field emits no textChanged, so search is called directly to reset the
// list and hint either way.
void CustomerSearchModal::openSearch() {
    m_query->clear();
    search(QString());
    open();
    m_query->setFocus();
}

bool CustomerSearchModal::isSearching() const {
    // False when no database was given.
    return m_searcher != nullptr && m_searcher->isRunning();
}

void CustomerSearchModal::search(const QString& text) {
    // Both the records and the rows are cleared first, so stale results never stay visible while a
    // search runs.
    m_results.clear();
    m_list->clear();
    if (text.size() >= 2 && m_searcher != nullptr) {
        m_hint->hide();
        m_list->hide();
        m_searcher->search(text);
        return;
    }
    if (m_searcher != nullptr) {
        m_searcher->cancel();
    }
    showResults({});
}

void CustomerSearchModal::showResults(const QJsonArray& customers) {
    m_results.clear();
    m_list->clear();
    for (const QJsonValue& value : customers) {
        // Stops at ResultLimit customers and ignores the rest of the answer.
        if (m_results.size() == ResultLimit) {
            break;
        }
        const QJsonObject record = value.toObject();
        Customer customer;
        customer.id = record.value(QStringLiteral("id")).toString();
        customer.customer_name = record.value(QStringLiteral("customer_name")).toString();
        // The phone and email are taken only when they are strings, so a null or missing value
        // leaves the optional empty.
        if (const QJsonValue phone = record.value(QStringLiteral("mobile_no")); phone.isString()) {
            customer.mobile_no = phone.toString();
        }
        if (const QJsonValue email = record.value(QStringLiteral("email_id")); email.isString()) {
            customer.email_id = email.toString();
        }
        m_results.append(customer);
        // Mobile is preferred, then email. With neither, the row shows the name alone; otherwise
        // it shows the name, a dash and the contact.
        const QString contact = customer.mobile_no.value_or(customer.email_id.value_or(QString()));
        auto* item = new QListWidgetItem(contact.isEmpty() ? customer.customer_name
                                                           : customer.customer_name +
                                                                 QStringLiteral(" — ") + contact,
                                         m_list);
        item->setData(Qt::AccessibleTextRole, item->text());
    }
    // The query length chooses the hint: at two or more characters, no match was found; below
    // that, the user is asked to type two.
    m_hint->setText(m_query->text().size() >= 2 ? i18n().t(QStringLiteral("counter.noCustomer"))
                                                : i18n().t(QStringLiteral("counter.typeTwo")));
    m_hint->setVisible(m_results.isEmpty());
    m_list->setVisible(!m_results.isEmpty());
}

void CustomerSearchModal::choose(int row) {
    if (row < 0 || row >= m_results.size()) {
        return;
    }
    // The customer is copied before close() and clear(), because clearing the field can rerun
    // search() and empty m_results.
    const Customer customer = m_results.at(row);
    close();
    m_query->clear();
    emit chosen(customer);
}

} // namespace kelvaro::pos
