#pragma once

#include "hooks/Services.h"
#include "i18n/Money.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace kelvaro {
class RepairStore;
namespace hooks {
class QueryObserver;
}
namespace ui {
class Card;
class Modal;
class SearchInput;
} // namespace ui
} // namespace kelvaro

namespace kelvaro::pages::intake {

class RecordListView;

// Step 4: the services of each device, the parts and products, the priority, notes, the
// pricing summary and the advance.
class ServicesStep : public QWidget {
    Q_OBJECT
public:
    ServicesStep(const Services& services, RepairStore& store, QWidget* parent = nullptr);

    // The message of a field holding a refused value (a negative price, an advance that is
    // not a number of 0 or more), empty when every field is accepted.
    QString inputError() const;

    // A marketplace offer picked in the search panel becomes a product line.
    void addMarketplaceOffer(const QJsonObject& offer);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void sync();
    void syncTabs();
    void syncServiceRows();
    void syncProductRows();
    void syncPriorities();
    void syncSummaries();
    void showDefects();
    void showItems();
    void showPriorities();
    void toggleDefect(const QJsonObject& defect);
    void setProductsShown(bool shown);
    void openMarketplace();
    void advanceEdited(const QString& text);
    void showPriceRefusals();

    Services m_services;
    RepairStore& m_store;
    QPointer<hooks::QueryObserver> m_defects;
    QPointer<hooks::QueryObserver> m_items;
    QPointer<hooks::QueryObserver> m_priorities;
    QList<int> m_tabEntries;
    QString m_serviceRowsFor;
    QString m_productRowsFor;
    bool m_productsShown = false;
    // Service rows of the current entry whose typed price was refused, by row.
    QMap<int, money::Refusal> m_priceRefusals;
    QString m_priceError; // the first of them, as creating reports it
    QString m_advanceError;

    QTabBar* m_tabs;
    ui::Card* m_servicesCard;
    ui::SearchInput* m_serviceSearch;
    RecordListView* m_serviceList;
    QLabel* m_noServices;
    ui::Card* m_selectedServicesCard;
    QVBoxLayout* m_serviceRows;
    QLabel* m_priceErrorLabel;
    ui::Card* m_allServicesCard;
    QVBoxLayout* m_allServicesRows;

    ui::Card* m_productsCard;
    QPushButton* m_marketplace;
    QPushButton* m_toggleProducts;
    QWidget* m_picker;
    ui::SearchInput* m_productSearch;
    RecordListView* m_productList;
    QLabel* m_noProducts;
    ui::Card* m_selectedProductsCard;
    QVBoxLayout* m_productRows;
    struct ProductRow {
        QLabel* price;
        QLabel* quantity;
        QLabel* amount;
    };
    QList<ProductRow> m_productRowWidgets;

    ui::Card* m_priorityCard;
    QWidget* m_priorityButtons;
    QList<QPushButton*> m_priorityList;

    ui::Card* m_notesCard;
    QPlainTextEdit* m_notes;

    ui::Card* m_pricingCard;
    QVBoxLayout* m_pricingRows;

    ui::Card* m_advanceCard;
    QLabel* m_advanceLabel;
    QLineEdit* m_advance;
    QLabel* m_advanceSuffix;
    QLabel* m_methodLabel;
    QPushButton* m_cash;
    QPushButton* m_card;
    QLabel* m_balance;
    QLabel* m_advanceErrorLabel;

    ui::Modal* m_marketplaceModal = nullptr;
};

} // namespace kelvaro::pages::intake
