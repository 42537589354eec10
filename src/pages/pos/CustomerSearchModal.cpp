#include "pages/pos/CustomerSearchModal.h"

#include "components/ui/Style.h"
#include "db/repositories/CustomerRepository.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kelvaro::pos {

CustomerSearchModal::CustomerSearchModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("customerSearchModal"));
    setTitle(QStringLiteral("Rechercher un client"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    m_query = new QLineEdit(content);
    m_query->setObjectName(QStringLiteral("customerSearchField"));
    m_query->setPlaceholderText(QStringLiteral("Nom, téléphone ou email..."));
    m_query->setAccessibleName(m_query->placeholderText());
    m_query->installEventFilter(this);
    column->addWidget(m_query);
    m_list = new QListWidget(content);
    m_list->setObjectName(QStringLiteral("customerSearchResults"));
    m_list->setAccessibleName(QStringLiteral("Rechercher un client"));
    m_list->setMinimumHeight(240);
    column->addWidget(m_list);
    m_hint = new QLabel(content);
    m_hint->setObjectName(QStringLiteral("customerSearchHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignCenter);
    ui::setTextRole(m_hint, ui::TextRole::Muted);
    column->addWidget(m_hint);
    setContent(content);

    connect(m_query, &QLineEdit::textChanged, this, &CustomerSearchModal::search);
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
}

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

void CustomerSearchModal::openSearch() {
    m_query->clear();
    search(QString());
    open();
    m_query->setFocus();
}

void CustomerSearchModal::search(const QString& text) {
    m_results.clear();
    m_list->clear();
    if (text.size() >= 2) {
        try {
            m_results = CustomerRepository(*m_services.database).search(text, 10);
        } catch (const std::exception& e) {
            qWarning("Customer search error: %s", e.what());
        }
    }
    for (const Customer& customer : std::as_const(m_results)) {
        const QString contact = customer.mobile_no.value_or(customer.email_id.value_or(QString()));
        auto* item = new QListWidgetItem(contact.isEmpty() ? customer.customer_name
                                                           : customer.customer_name +
                                                                 QStringLiteral(" — ") + contact,
                                         m_list);
        item->setData(Qt::AccessibleTextRole, item->text());
    }
    m_hint->setText(text.size() >= 2 ? QStringLiteral("Aucun client trouvé")
                                     : QStringLiteral("Tapez au moins 2 caractères"));
    m_hint->setVisible(m_results.isEmpty());
    m_list->setVisible(!m_results.isEmpty());
}

void CustomerSearchModal::choose(int row) {
    if (row < 0 || row >= m_results.size()) {
        return;
    }
    const Customer customer = m_results.at(row);
    close();
    m_query->clear();
    emit chosen(customer);
}

} // namespace kelvaro::pos
