#pragma once

#include "hooks/Services.h"
#include "pages/pos/PaymentModal.h"
#include "pages/pos/PosLogic.h"
#include "records/Customer.h"
#include "records/LoyaltyPlan.h"
#include "records/Sale.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace kelvaro::hooks {
class QueryObserver;
}

namespace kelvaro::ui {
class Badge;
class EmptyState;
class PageHeader;
class Pagination;
class RecordListModel;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pos {
class CalculatorModal;
class CartLineWidget;
class CustomerSearchModal;
class DaySummaryModal;
class HeldCartsModal;
class HoldCartModal;
class PagedListModel;
class PaymentModal;
class ReceiptModal;
} // namespace kelvaro::pos

namespace kelvaro::pages {

// The counter at /pos: the catalogue grid (local products and defects and the remote entries
// of the merged lists, 12 a page), the cart with line and cart discounts, the customer and the
// loyalty points, payment, held carts, the calculator and the day's figures, and the receipt.
// The whole counter works from the keyboard: the search field has the focus, Enter adds the
// first match (a scanned SKU adds its product), and Enter confirms the payment.
class POSPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageSize = 12;

    explicit POSPage(const Services& services, QWidget* parent = nullptr);

    const pos::Cart& cart() const { return m_cart; }
    pos::CartFigures figures() const;
    qint64 pointsToUse() const { return m_points; }
    const std::optional<Customer>& customer() const { return m_customer; }
    qint64 customerBalance() const { return m_balance; }
    const QList<HeldCart>& heldCarts() const { return m_held; }
    // The grid's whole catalogue after the type, category and search filters.
    ui::RecordListModel* catalogue() const { return m_catalogue; }

    // The actions behind the screen's controls.
    void addEntry(const QJsonObject& entry);
    void addFirstMatch(); // Enter in the search field
    void selectCustomer(const std::optional<Customer>& customer);
    void setPointsToUse(qint64 points);
    void useMaxPoints();
    void openPayment();
    void confirmPayment(const pos::Payment& payment);
    void holdCart(const QString& name);
    void resumeHeldCart(const HeldCart& cart);
    void deleteHeldCart(const QString& id);
    void clearCart();

    // The sale in progress (cart, customer, points), handed to the counter built again after a
    // language change so that a switch never empties a customer's cart.
    Q_INVOKABLE QVariant routeState() const;
    Q_INVOKABLE void setRouteState(const QVariant& state);

    pos::PaymentModal* paymentModal() const { return m_paymentModal; }
    pos::CustomerSearchModal* customerModal() const { return m_customerModal; }
    pos::HoldCartModal* holdModal() const { return m_holdModal; }
    pos::HeldCartsModal* heldCartsModal() const { return m_heldModal; }
    pos::CalculatorModal* calculatorModal() const { return m_calculatorModal; }
    pos::DaySummaryModal* daySummaryModal() const { return m_dayModal; }
    pos::ReceiptModal* receiptModal() const { return m_receiptModal; }
    void openDaySummary();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslateUi();
    QWidget* buildCatalogue();
    QWidget* buildCart();
    void rebuildEntries();
    void applyFilters();
    void setType(const QString& type);
    void setCategory(const QString& category);
    void setSearch(const QString& text);
    void refreshChips();
    void refreshGrid();
    void refreshCart();
    void refreshCustomer();
    void rebuildLines();
    void readHeldCarts();
    void setCartDiscountType(const QString& type);
    pos::PaymentModal::Figures paymentFigures() const;

    Services m_services;
    QPointer<hooks::QueryObserver> m_defects;
    QPointer<hooks::QueryObserver> m_items;
    QTimer m_rebuild;
    QList<QJsonObject> m_entries;
    QHash<QString, int> m_bySku; // lower-case SKU -> entry
    int m_entriesGeneration = 0;
    QString m_type = QStringLiteral("all");
    QString m_category = QStringLiteral("all");
    QList<std::pair<QString, int>> m_categories;

    pos::Cart m_cart;
    std::optional<Customer> m_customer;
    qint64 m_balance = 0;
    qint64 m_points = 0;
    bool m_loyaltyEnabled = false;
    LoyaltyRates m_rates;
    QList<HeldCart> m_held;
    QString m_openEditor; // the line whose discount editor is open
    bool m_paying = false;
    bool m_typingPoints = false;

    ui::PageHeader* m_header;
    QToolButton* m_calculatorButton;
    QToolButton* m_dayButton;
    QToolButton* m_heldButton;
    ui::Badge* m_heldBadge;
    QPushButton* m_typeAll;
    QPushButton* m_typeServices;
    QPushButton* m_typeProducts;
    QWidget* m_chipsArea;
    QHBoxLayout* m_chips;
    ui::SearchInput* m_search;
    QStackedWidget* m_gridStack;
    QListView* m_grid;
    ui::Pagination* m_pagination;
    ui::EmptyState* m_gridEmpty;
    ui::RecordListModel* m_catalogue;
    pos::PagedListModel* m_pageModel;

    QLabel* m_cartTitle;
    QToolButton* m_holdButton;
    QPushButton* m_clearButton;
    QPushButton* m_addCustomer;
    QWidget* m_customerRow;
    QLabel* m_customerName;
    QLabel* m_customerPoints;
    QToolButton* m_removeCustomer;
    QStackedWidget* m_linesStack;
    QVBoxLayout* m_lines;
    QList<pos::CartLineWidget*> m_lineWidgets;
    QPushButton* m_discountPercent;
    QPushButton* m_discountFixed;
    QLineEdit* m_discountValue;
    QWidget* m_pointsRow;
    QLineEdit* m_pointsField;
    QLabel* m_pointsBalance;
    QPushButton* m_pointsMax;
    QLabel* m_subtotal;
    QLabel* m_discountsLabel;
    QLabel* m_discounts;
    QLabel* m_tax;
    QLabel* m_total;
    QPushButton* m_pay;

    pos::PaymentModal* m_paymentModal;
    pos::CustomerSearchModal* m_customerModal;
    pos::HoldCartModal* m_holdModal;
    pos::HeldCartsModal* m_heldModal;
    pos::CalculatorModal* m_calculatorModal;
    pos::DaySummaryModal* m_dayModal;
    pos::ReceiptModal* m_receiptModal;
};

} // namespace kelvaro::pages
