#pragma once

#include "components/ui/Modal.h"
#include "db/repositories/Customer.h"
#include "hooks/Services.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;

namespace kelvaro::pos {

// "Rechercher un client": from 2 characters on, the ten first customers whose name, phone,
// e-mail or WhatsApp number holds the text.
class CustomerSearchModal : public ui::Modal {
    Q_OBJECT
public:
    CustomerSearchModal(const Services& services, QWidget* owner);

    void openSearch();

signals:
    void chosen(const kelvaro::Customer& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void choose(int row);

    Services m_services;
    QList<Customer> m_results;
    QLineEdit* m_query;
    QListWidget* m_list;
    QLabel* m_hint;
};

} // namespace kelvaro::pos
