#pragma once

#include "hooks/Services.h"

#include <QJsonArray>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class EmptyState;
class Pagination;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

class CustomerFormModal;

// The customer register at /customers: search, the list in pages of 15, and the dialog to add
// a customer or edit one's contact details.
class CustomersPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageSize = 15;

    explicit CustomersPage(const Services& services, QWidget* parent = nullptr);

    CustomerFormModal* formModal() const { return m_form; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void setSearch(const QString& search);
    void showResult();
    void showPage();
    QWidget* makeRow(const QJsonObject& customer);

    Services m_services;
    QString m_search;
    int m_page = 1;
    bool m_loaded = false;
    QJsonArray m_customers;
    QString m_shownError;
    QPointer<hooks::QueryObserver> m_query;
    QLabel* m_title;
    QPushButton* m_add;
    ui::SearchInput* m_searchInput;
    QStackedWidget* m_stack;
    QWidget* m_listPage;
    QVBoxLayout* m_rows;
    ui::Pagination* m_pagination;
    ui::EmptyState* m_empty;
    QPushButton* m_emptyAdd;
    CustomerFormModal* m_form;
};

} // namespace kelvaro::pages
