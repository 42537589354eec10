#pragma once

#include "components/repair/RepairTicketModal.h"
#include "hooks/Services.h"
#include "pages/repairs/RepairDelegates.h"
#include "pages/repairs/RepairsLogic.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class Badge;
class EmptyState;
class LoadingSpinner;
class PageHeader;
class Pagination;
class RecordListModel;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

// The repair list at "/repairs": the 50 newest repairs as a board with one column per status
// or as a list of ten per page, narrowed by text, status and booking dates; a print button
// on each repair reprints its ticket. With the query "filter=overdue" (the dashboard's link) it
// shows the overdue repairs instead. Rows and cards are painted by delegates over list models.
class RepairsPage : public QWidget {
    Q_OBJECT
public:
    enum class View { Board, List };

    explicit RepairsPage(const Services& services, const QString& query = {},
                         QWidget* parent = nullptr);

    View view() const { return m_view; }
    const repairs::Narrowing& narrowing() const { return m_narrowing; }
    int currentPage() const { return m_page; }
    bool overdueOnly() const { return m_overdueOnly; }
    // The narrowed repairs, in the order shown.
    const QList<QJsonObject>& shownRepairs() const { return m_shown; }
    // The open reprint dialog, if any.
    repair::RepairTicketModal* ticketModal() const { return m_ticket; }
    bool isPrinting(const QString& repairId) const { return m_printing.contains(repairId); }

public slots:
    // "filter=overdue" shows the overdue repairs; any other query all of them.
    void setRouteQuery(const QString& query);
    // Reads the repair in full and opens its reprint dialog; the button spins meanwhile.
    void printRepair(const QString& repairId);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoardColumn {
        QString status;
        QWidget* widget = nullptr;
        QLabel* title = nullptr;
        ui::Badge* count = nullptr;
        QListView* view = nullptr;
        ui::RecordListModel* model = nullptr;
        QLabel* empty = nullptr;
    };

    void retranslateUi();
    void setView(View view);
    void setOverdueOnly(bool overdueOnly);
    void watchSource();
    void showData();
    void buildColumns(const QStringList& statuses);
    void renarrow(bool backToFirstPage);
    void showBoard();
    void showPage();
    void setPage(int page);
    void activate(QAbstractItemView* view, const QModelIndex& index, bool printPressed);
    void openDetail(const QString& repairId);
    void placeSpinner();
    void finishPrint(const QString& repairId);
    void navigate(const QString& address);

    Services m_services;
    QPointer<hooks::QueryObserver> m_repairs;
    QPointer<hooks::QueryObserver> m_statuses;
    QList<QJsonObject> m_all;
    QList<QJsonObject> m_shown;
    QStringList m_statusList;
    repairs::Narrowing m_narrowing;
    View m_view = View::Board;
    int m_page = 1;
    bool m_overdueOnly = false;
    repairs::PrintingSet m_printing;
    QPoint m_lastRelease;
    QPointer<repair::RepairTicketModal> m_ticket;

    QStackedWidget* m_stack;
    ui::PageHeader* m_header;
    QPushButton* m_newRepair;
    ui::SearchInput* m_search;
    QToolButton* m_boardButton;
    QToolButton* m_listButton;
    QButtonGroup* m_viewGroup;
    QComboBox* m_status;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QPushButton* m_clearDates;
    QWidget* m_overdueBanner;
    QLabel* m_overdueText;
    QPushButton* m_showAll;
    QStackedWidget* m_views;
    QHBoxLayout* m_columnsLayout;
    QList<BoardColumn> m_columns;
    QListView* m_list;
    ui::RecordListModel* m_listModel;
    ui::Pagination* m_pagination;
    ui::EmptyState* m_empty;
    QPushButton* m_emptyNewRepair;
    ui::LoadingSpinner* m_spinner;
};

} // namespace kelvaro::pages
