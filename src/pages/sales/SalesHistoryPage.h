#pragma once

#include "hooks/Services.h"
#include "pages/sales/SaleReceipt.h"
#include "pages/sales/SalesHistoryLogic.h"
#include "records/Sale.h"

#include <QHash>
#include <QPoint>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeView;

namespace kelvaro::ui {
class EmptyState;
class PageHeader;
class Pagination;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::sales {
class SalesTreeModel;
}

namespace kelvaro::pages {

// The sales of a period at /sales: figures over the selection, filters, the list 20 sales a
// page (read a page at a time), each sale's details and lines, its receipt reprinted, and the
// selection exported as CSV. Reads only.
class SalesHistoryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageSize = 20;
    static constexpr int ExportChunk = 100;
    static constexpr int ExportPassMs = 6;

    explicit SalesHistoryPage(const Services& services, QWidget* parent = nullptr);

    void setPeriod(sales::Period period);
    void setCustomRange(const QString& start, const QString& end);
    void setPaymentFilter(const QString& method); // empty: "Tous"
    void setSearch(const QString& text);
    void setPage(int page);
    void reload();

    SalesFilter filter() const;
    const SalesFigures& figures() const { return m_figures; }
    sales::SalesTreeModel* model() const { return m_model; }
    int page() const { return m_page; }
    // Opens or closes a sale's details (its lines are read the first time).
    void toggleDetails(int row);
    QString expandedSale() const { return m_expanded; }
    // What the print button of a row prints.
    sales::ReceiptData reprintData(int row);
    void reprint(int row);
    // Asks where to save, then writes the selection off the interface thread.
    void exportCsv();
    void exportTo(const QString& path);

signals:
    void exportFinished(const QString& path, bool ok);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslateUi();
    void readPage();
    void continueExport();
    // The sale's lines, read once per visit; none (with a notice) when they could not be read.
    QList<SaleItem> itemsOf(const Sale& sale);

    Services m_services;
    sales::Period m_period = sales::Period::Today;
    QString m_customStart;
    QString m_customEnd;
    QString m_method;
    QString m_search;
    int m_page = 1;
    SalesFigures m_figures;
    QString m_expanded;
    QHash<QString, QList<SaleItem>> m_items;
    QPoint m_lastRelease;
    bool m_loaded = false;
    bool m_exporting = false;
    // The export under way: where it writes, what it reads and the rows read so far.
    struct ExportRun {
        QString path;
        SalesFilter filter;
        SalesCursor cursor;
        QList<Sale> rows;
    };
    ExportRun m_exportRun;

    ui::PageHeader* m_header;
    QToolButton* m_refresh;
    QPushButton* m_export;
    QLabel* m_totalFigure;
    QLabel* m_cashFigure;
    QLabel* m_cardFigure;
    QLabel* m_discountFigure;
    ui::SearchInput* m_searchInput;
    QList<QPushButton*> m_periodButtons;
    QPushButton* m_more;
    QWidget* m_extended;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QList<QPushButton*> m_methodButtons;
    QStackedWidget* m_stack;
    QTreeView* m_list;
    sales::SalesTreeModel* m_model;
    ui::Pagination* m_pagination;
    ui::EmptyState* m_empty;
};

} // namespace kelvaro::pages
