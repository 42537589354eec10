#pragma once

#include "hooks/Services.h"
#include "pages/catalog/RecordTableModel.h"
#include "records/Product.h"
#include "records/ProductCategory.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QStackedWidget;

namespace kelvaro::ui {
class EmptyState;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages::catalog {

class CatalogTable;
class CategoryChips;
class CategoryFormModal;
class ProductFormModal;
class ThumbnailCache;

// Products and product categories: filters, category chips, the product table and their
// dialogs. The product list is read a slice per event and filtered in memory, so a shop of
// 20 000 products opens and narrows without holding up the interface.
class ProductsTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int SliceSize = 500;
    using Model = RecordTableModel<Product>;

    explicit ProductsTab(const Services& services, QWidget* parent = nullptr);

    // Reads the categories and the products again.
    void reload();
    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }

    Model* model() const { return m_model; }
    CatalogTable* table() const { return m_table; }
    ProductFormModal* productForm() const { return m_productForm; }
    CategoryFormModal* categoryForm() const { return m_categoryForm; }

signals:
    // Each time a full read of the lists has been shown.
    void loaded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void readNextSlice(quint64 generation);
    void showProducts();
    void applyFilter();
    void showTableOrEmpty();
    std::function<bool(const Product&)> categoryPredicate() const;
    void showCategories();
    void editProduct(int row);
    void deleteProduct(int row);
    void editCategory(const QString& id);
    void deleteCategory(const QString& id);

    Services m_services;
    bool m_canManage;
    bool m_loaded = false;
    bool m_loading = false;
    quint64 m_generation = 0;
    qint64 m_afterRow = 0;
    QList<Product> m_incoming;
    QStringList m_incomingFolded;
    QList<int> m_order; // m_incoming by name
    QList<ProductCategory> m_categories;
    QPushButton* m_addProduct;
    QPushButton* m_addCategory;
    QCheckBox* m_showInactive;
    ui::SearchInput* m_search;
    QComboBox* m_categoryFilter;
    CategoryChips* m_chips;
    QStackedWidget* m_stack;
    CatalogTable* m_table;
    ui::EmptyState* m_empty;
    Model* m_model;
    ThumbnailCache* m_thumbnails;
    ProductFormModal* m_productForm;
    CategoryFormModal* m_categoryForm;
};

} // namespace kelvaro::pages::catalog
