#pragma once

#include "components/marketplace/MarketplaceContext.h"
#include "components/marketplace/MarketplaceFormat.h"
#include "components/marketplace/OfferCardDelegate.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelvaro::ui {
class Badge;
class RecordListModel;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::marketplace {

class CartDrawer;

// The marketplace search panel: free text, filters, sort and pages over the server's offers,
// a comparison of up to three offers, the cart drawer, and buttons that put an offer into the
// cart or the wish list. Used on the marketplace screen (with its title and cart button) and,
// without title and with "Sélectionner" on each result, wherever an offer is picked for a
// repair: connect offerSelected.
//
// Searches are debounced by 500 ms; paging fetches at once. Each request carries a number, and
// an answer to anything but the latest request is dropped, so the results always match the
// filters shown.
class MarketplaceSearch : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool showTitle = true;
        // Each result carries "Sélectionner", which emits offerSelected with the offer.
        bool selectable = false;
    };

    static constexpr int DebounceMs = 500;
    static constexpr int MaxCompared = 3;

    explicit MarketplaceSearch(const MarketplaceContext& context, QWidget* parent = nullptr);
    MarketplaceSearch(const MarketplaceContext& context, Options options,
                      QWidget* parent = nullptr);

    SearchFilters filters() const { return m_filters; }
    // Sets every filter control and restarts the debounce (tests, callers with a preset text).
    void setFilters(const SearchFilters& filters);
    int currentPage() const { return m_page; }
    int pageCount() const { return m_pages; }
    const QList<QJsonObject>& results() const { return m_results; }
    const QStringList& compared() const { return m_compared; }
    bool isLoading() const { return m_loading; }

    // Adds the offer to the comparison (the oldest goes past three) or removes it when there.
    void toggleCompare(const QString& offerId);
    // Fetches a page now (the page buttons do).
    void fetchPage(int page);
    void openCart();
    void openDetail(const QJsonObject& offer);
    void openComparison();

    QListView* resultView() const { return m_view; }
    OfferCardDelegate* delegate() const { return m_delegate; }
    CartDrawer* cartDrawer() const { return m_drawer; }

signals:
    // "Sélectionner" was pressed on an offer (only with Options::selectable).
    void offerSelected(const QJsonObject& offer);
    // A search answer was shown (its offers are in results()).
    void resultsShown();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void retranslateUi();
    void applyToken();
    void loadBrands();
    void readControls();
    void scheduleSearch();
    void showResults();
    void showPlaceholders();
    void updatePages();
    void updateTray();
    void updateCartBadge();
    void onCardPressed(OfferCardDelegate::Part part, const QJsonObject& offer);
    void toggleWishlist(const QJsonObject& offer);
    void addToCart(const QJsonObject& offer);
    void showContextMenu(const QPoint& pos);

    MarketplaceContext m_context;
    Options m_options;
    SearchFilters m_filters;
    QString m_lastToken;
    bool m_syncing = false; // controls being set from code
    int m_page = 1;
    int m_pages = 1;
    int m_total = 0;
    bool m_loading = false;
    quint64 m_generation = 0; // the latest request's number
    QList<QJsonObject> m_results;
    QStringList m_compared;
    QTimer m_debounce;

    QStackedWidget* m_stack;
    QWidget* m_prompt;
    QWidget* m_content;
    QLabel* m_title = nullptr;
    QToolButton* m_cartButton = nullptr;
    ui::Badge* m_cartBadge = nullptr;
    ui::SearchInput* m_text;
    QComboBox* m_brand;
    QComboBox* m_category;
    QComboBox* m_quality;
    QLineEdit* m_minPrice;
    QLineEdit* m_maxPrice;
    QLabel* m_priceError;
    QCheckBox* m_inStock;
    QComboBox* m_sort;
    QPushButton* m_reset;
    QList<QLabel*> m_filterLabels;
    QLabel* m_count;
    QLabel* m_empty;
    QListView* m_view;
    ui::RecordListModel* m_model;
    OfferCardDelegate* m_delegate;
    QWidget* m_pager;
    QToolButton* m_previous;
    QToolButton* m_next;
    QList<QToolButton*> m_pageButtons;
    QFrame* m_tray;
    QHBoxLayout* m_trayItems;
    QPushButton* m_compareButton;
    QToolButton* m_trayClose;
    CartDrawer* m_drawer;
};

} // namespace kelvaro::marketplace
