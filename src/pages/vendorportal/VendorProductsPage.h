#pragma once

#include "components/marketplace/MarketplaceContext.h"

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace kelvaro {
struct Services;
}

namespace kelvaro::ui {
class RecordListModel;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages {

class VendorProductModal;

// `/vendor/products`: the shop's own offers, ten per page from the server, searched by name or
// SKU (500 ms after the last keystroke), with the dialog that adds and changes them and a
// confirmed delete. Enter on a row changes it, Delete deletes it.
class VendorProductsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageSize = 10;
    static constexpr int SearchDelayMs = 500;

    explicit VendorProductsPage(const Services& services, QWidget* parent = nullptr);
    explicit VendorProductsPage(const marketplace::MarketplaceContext& context,
                                QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    int page() const { return m_page; }
    int pageCount() const { return m_pages; }
    void setPage(int page);
    ui::RecordListModel* offers() const { return m_offers; }
    QListView* offerView() const { return m_view; }
    VendorProductModal* modal() const { return m_modal; }

    void addOffer();
    void changeOffer(const QJsonObject& offer);
    // Asks for confirmation, then deletes.
    void deleteOffer(const QJsonObject& offer);

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void applyToken();
    void load();
    void showState();

    marketplace::MarketplaceContext m_context;
    marketplace::TokenChange m_token;
    bool m_loading = false;
    quint64 m_generation = 0;
    int m_page = 1;
    int m_pages = 1;
    QString m_search;

    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_loader;
    QWidget* m_content;
    ui::SearchInput* m_searchInput;
    QTimer* m_searchTimer;
    QWidget* m_table;
    QListView* m_view;
    ui::RecordListModel* m_offers;
    QLabel* m_empty;
    QWidget* m_pager;
    QLabel* m_pageLabel;
    QToolButton* m_previous;
    QToolButton* m_next;
    VendorProductModal* m_modal = nullptr;
};

} // namespace kelvaro::pages
