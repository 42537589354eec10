#pragma once

#include "components/ui/Modal.h"
#include "hooks/Services.h"
#include "records/Customer.h"

#include <QList>

class QJsonArray;
class QLabel;
class QLineEdit;
class QListWidget;

namespace kelvaro::hooks {
class CustomerSearch;
}

namespace kelvaro::pos {

// "Rechercher un client": from 2 characters on, the ten first customers whose name, phone,
// e-mail or WhatsApp number holds the text.
class CustomerSearchModal : public ui::Modal {
    Q_OBJECT
public:
    CustomerSearchModal(const Services& services, QWidget* owner);

    // The counter lists the first ten matches.
    static constexpr int ResultLimit = 10;

    void openSearch();
    // Whether a search is under way (its answer not shown yet).
    bool isSearching() const;

signals:
    void chosen(const kelvaro::Customer& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void showResults(const QJsonArray& customers);
    void choose(int row);

    Services m_services;
    hooks::CustomerSearch* m_searcher = nullptr;
    QList<Customer> m_results;
    QLineEdit* m_query;
    QListWidget* m_list;
    QLabel* m_hint;
};

} // namespace kelvaro::pos
