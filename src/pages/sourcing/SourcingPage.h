#pragma once

#include "hooks/Services.h"
#include "pages/sourcing/ReceptionModal.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QLabel;
class QStackedWidget;
class QTableView;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class PageHeader;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

namespace sourcing {
class SourcingTableModel;
} // namespace sourcing

// The sourcing screen at "/sourcing": every marketplace part sourced for a repair, newest
// first, narrowed by text and status; a line is marked shipped or received (the reception
// dialog sets its selling price, and the part joins the repair's products the first time).
// Its texts are fixed French ones.
class SourcingPage : public QWidget {
    Q_OBJECT
public:
    explicit SourcingPage(const Services& services, QWidget* parent = nullptr);

    sourcing::SourcingTableModel* model() const { return m_model; }
    // The open reception dialog, if any.
    sourcing::ReceptionModal* receptionModal() const { return m_reception; }

public slots:
    void markShipped(const QJsonObject& line);
    void openReception(const QJsonObject& line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Lines shown at first and added by each "Show more".
    static constexpr int PageSize = 200;

    void watchOrders();
    void showData();
    void showEmptyOrTable();
    void activate(const QModelIndex& index);
    void showMenu(const QPoint& position);
    void navigate(const QString& address);

    Services m_services;
    QPointer<hooks::QueryObserver> m_orders;
    int m_limit = PageSize;
    QPointer<sourcing::ReceptionModal> m_reception;
    QPoint m_lastRelease;

    QStackedWidget* m_stack;
    ui::PageHeader* m_header;
    ui::SearchInput* m_search;
    QComboBox* m_status;
    QStackedWidget* m_body;
    QTableView* m_table;
    sourcing::SourcingTableModel* m_model;
    QPushButton* m_more;
};

} // namespace kelvaro::pages
