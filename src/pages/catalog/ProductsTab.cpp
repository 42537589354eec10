/*
 * Shows the product list and its categories with filters, category chips, a table and the add and
 * edit forms. A read starts in reload. It bumps m_generation and reads the categories at once.
 * Then readNextSlice reads products SliceSize at a time, one slice per event-loop pass, and merges
 * each slice into a name order held in m_incoming, m_incomingFolded and m_order. showProducts then
 * hands the ordered records to the model. Search text and the category filter narrow the loaded
 * records in memory through applyFilter. The inactive toggle, deletions and saved forms start a
 * new read. showEvent starts the first read if none has finished or is running.
 */
#include "pages/catalog/ProductsTab.h"

#include "components/ui/Dialogs.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageLoader.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/catalog/CatalogAccess.h"
#include "pages/catalog/CatalogForms.h"
#include "pages/catalog/CatalogTable.h"
#include "pages/catalog/CategoryChips.h"
#include "pages/catalog/CategoryFormModal.h"
#include "pages/catalog/ProductFormModal.h"
#include "pages/catalog/ThumbnailCache.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <numeric>

namespace kelvaro::pages::catalog {

namespace {

// Column indices, in the same order as the list passed to setColumns; the header sizing and the
// actions column rely on that order.
enum Column { ProductColumn, SkuColumn, CategoryColumn, PriceColumn, StockColumn, ActionsColumn };

// An absent or empty value shows as "-".
QString dash(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

// A service never counts as low. Stock equal to the minimum does: 5 in stock with a minimum of 5
// is low.
bool lowOnStock(const Product& product) {
    return !product.isService && product.stock <= product.minStock;
}

} // namespace

ProductsTab::ProductsTab(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_canManage(canManageCatalog(services)) {
    setObjectName(QStringLiteral("productsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    auto* controls = new QHBoxLayout;
    m_addProduct = new QPushButton(this);
    m_addProduct->setObjectName(QStringLiteral("addProductButton"));
    ui::setButtonKind(m_addProduct, ui::ButtonKind::Primary);
    m_addCategory = new QPushButton(this);
    m_addCategory->setObjectName(QStringLiteral("addProductCategoryButton"));
    m_addCategory->setIcon(ui::symbols::icon(QStringLiteral("tag"), ui::theme::Text, 16));
    m_showInactive = new QCheckBox(this);
    m_showInactive->setObjectName(QStringLiteral("showInactiveProducts"));
    controls->addWidget(m_addProduct);
    controls->addWidget(m_addCategory);
    controls->addStretch(1);
    controls->addWidget(m_showInactive);
    layout->addLayout(controls);
    // The two add buttons, chip editing and the table's actions all follow m_canManage, which is
    // read once at construction.
    m_addProduct->setVisible(m_canManage);
    m_addCategory->setVisible(m_canManage);

    auto* filters = new QHBoxLayout;
    m_search = new ui::SearchInput(this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_categoryFilter = new QComboBox(this);
    m_categoryFilter->setObjectName(QStringLiteral("productCategoryFilter"));
    m_categoryFilter->setMinimumWidth(220);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_categoryFilter);
    layout->addLayout(filters);

    m_chips = new CategoryChips(this);
    m_chips->setObjectName(QStringLiteral("productCategoryChips"));
    m_chips->setEditable(m_canManage);
    layout->addWidget(m_chips);

    m_stack = new QStackedWidget(this);
    // Index 0 of the stack is the loader, shown only until the first read has finished; the table
    // and the empty state follow it.
    m_stack->addWidget(new ui::PageLoader(m_stack));
    m_table = new CatalogTable(m_stack);
    m_table->setObjectName(QStringLiteral("productTable"));
    m_model = new Model(m_table);
    m_thumbnails = new ThumbnailCache(
        [services = m_services](const QString& id) {
            return hooks::readProductPicture(services, id);
        },
        36, this);
    // Must stay the same as the key readNextSlice folds for each product, because the model
    // receives those precomputed keys. The U+001F separator keeps the end of the name and the
    // start of the SKU from forming one run of text.
    m_model->setSearchText([](const Product& p) -> QString {
        return p.name + QChar(0x1f) + p.sku.value_or(QString());
    });
    m_model->setColumns({
        {[] { return text("product", "Produit"); },
         [this](const Product& p, int role) -> QVariant {
             switch (role) {
             case Qt::DisplayRole:
             case Qt::AccessibleTextRole:
                 return p.name;
             case TagRole:
                 return p.isService ? text("service", "Service") : QVariant();
             // When the cache has no picture for the product, a box symbol is shown instead,
             // Primary for services and Muted otherwise.
             case Qt::DecorationRole: {
                 const QPixmap picture = m_thumbnails->thumbnail(p.id);
                 if (!picture.isNull()) {
                     return picture;
                 }
                 return ui::symbols::icon(QStringLiteral("box"),
                                          p.isService ? ui::theme::Primary : ui::theme::Muted, 20);
             }
             // Inactive products are drawn dimmed in each data column.
             case DimmedRole:
                 return !p.isActive;
             }
             return {};
         }},
        {[] { return QStringLiteral("SKU"); },
         [](const Product& p, int role) -> QVariant {
             if (role == Qt::DisplayRole) {
                 return dash(p.sku);
             }
             return role == DimmedRole ? QVariant(!p.isActive) : QVariant();
         }},
        {[] { return text("category", "Catégorie"); },
         [](const Product& p, int role) -> QVariant {
             if (role == Qt::DisplayRole) {
                 return dash(p.categoryName);
             }
             return role == DimmedRole ? QVariant(!p.isActive) : QVariant();
         }},
        {[] { return text("price", "Prix"); },
         [](const Product& p, int role) -> QVariant {
             if (role == Qt::DisplayRole) {
                 return money::format(p.price);
             }
             return role == DimmedRole ? QVariant(!p.isActive) : QVariant();
         }},
        {[] { return text("stock", "Stock"); },
         [](const Product& p, int role) -> QVariant {
             switch (role) {
             case Qt::DisplayRole:
             case Qt::AccessibleTextRole:
                 // Services carry no stock, so they show "-".
                 return p.isService ? QStringLiteral("-") : QString::number(p.stock);
             case Qt::ForegroundRole:
                 return lowOnStock(p) ? QVariant(QBrush(ui::theme::Danger)) : QVariant();
             case Qt::DecorationRole:
                 return lowOnStock(p) ? QVariant(ui::symbols::icon(QStringLiteral("warning"),
                                                                   ui::theme::Danger, 16))
                                      : QVariant();
             case DimmedRole:
                 return !p.isActive;
             }
             return {};
         }},
        {[] { return i18n().t(QStringLiteral("common.actions")); },
         [](const Product&, int role) -> QVariant {
             return role == Qt::AccessibleTextRole
                        ? QVariant(i18n().t(QStringLiteral("common.edit")) + QStringLiteral(", ") +
                                   i18n().t(QStringLiteral("common.delete")))
                        : QVariant();
         }},
    });
    m_table->setModel(m_model);
    m_table->setActionsColumn(ActionsColumn);
    m_table->setActionsEnabled(m_canManage);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(ProductColumn, QHeaderView::Stretch);
    // The product column takes the spare width. The others start at the fixed widths below and can
    // be resized.
    for (const int column : {SkuColumn, CategoryColumn, PriceColumn, StockColumn}) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    }
    m_table->setColumnWidth(SkuColumn, 150);
    m_table->setColumnWidth(CategoryColumn, 170);
    m_table->setColumnWidth(PriceColumn, 110);
    m_table->setColumnWidth(StockColumn, 90);
    m_stack->addWidget(m_table);
    m_empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_stack);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    m_productForm = new ProductFormModal(m_services, this);
    m_categoryForm = new CategoryFormModal(m_services, CategoryFormModal::Kind::Product, this);

    // Redraws the cells when the cache signals ready, so a newly available thumbnail replaces the
    // symbol.
    connect(m_thumbnails, &ThumbnailCache::ready, m_model, &Model::refreshCells);
    connect(m_addProduct, &QPushButton::clicked, this,
            [this] { m_productForm->openFor(std::nullopt, m_categories); });
    connect(m_addCategory, &QPushButton::clicked, this,
            [this] { m_categoryForm->openFor(std::nullopt); });
    // Inactive products are chosen at read time (the flag goes to readProductSlice), so toggling
    // needs a new read. Search and category only refilter the records already loaded.
    connect(m_showInactive, &QCheckBox::toggled, this, &ProductsTab::reload);
    connect(m_search, &ui::SearchInput::valueChanged, this, &ProductsTab::applyFilter);
    connect(m_categoryFilter, &QComboBox::currentIndexChanged, this, &ProductsTab::applyFilter);
    connect(m_chips, &CategoryChips::editRequested, this, &ProductsTab::editCategory);
    connect(m_chips, &CategoryChips::deleteRequested, this, &ProductsTab::deleteCategory);
    connect(m_table, &CatalogTable::editRequested, this, &ProductsTab::editProduct);
    connect(m_table, &CatalogTable::deleteRequested, this, &ProductsTab::deleteProduct);
    // Either form saving starts a full reload, categories included, since product rows show their
    // category's name.
    connect(m_productForm, &FormModal::saved, this, &ProductsTab::reload);
    connect(m_categoryForm, &FormModal::saved, this, &ProductsTab::reload);
    retranslateUi();
}

void ProductsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reads lazily on the first show. Later shows reuse the list until something calls reload.
    if (!m_loaded && !m_loading) {
        reload();
    }
}

void ProductsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void ProductsTab::retranslateUi() {
    m_addProduct->setText(text("addProduct", "Ajouter produit"));
    m_addProduct->setAccessibleName(m_addProduct->text());
    m_addCategory->setText(text("addCategory", "Catégorie"));
    m_addCategory->setAccessibleName(m_addCategory->text());
    m_showInactive->setText(text("showInactive", "Afficher inactifs"));
    m_showInactive->setAccessibleName(m_showInactive->text());
    m_search->setPlaceholder(text("searchProducts", "Rechercher..."));
    m_categoryFilter->setAccessibleName(text("category", "Catégorie"));
    // Item 0 is the all-categories entry, which showCategories adds first. The check covers the
    // time before any categories have been read.
    if (m_categoryFilter->count() > 0) {
        m_categoryFilter->setItemText(0, text("allCategories", "Toutes catégories"));
    }
    m_table->setAccessibleName(text("products", "Produits"));
    m_empty->setTitle(text("noProducts", "Aucun produit"));
    // Makes the model ask again for header and cell text in the new language.
    m_model->refreshCells();
}

void ProductsTab::reload() {
    // Bumping the generation first abandons any slice chain still pending from an earlier reload,
    // even if the category read below fails.
    const quint64 generation = ++m_generation;
    m_loading = true;
    const std::optional<QList<ProductCategory>> categories =
        hooks::readProductCategories(m_services);
    // On failure the current table stays as it is. m_loading is cleared, so showEvent can try
    // again if nothing has loaded yet.
    if (!categories) {
        notify::error(text("loadError", "Erreur de chargement"));
        m_loading = false;
        return;
    }
    m_categories = *categories;
    showCategories();
    m_afterRow = 0;
    m_incoming.clear();
    m_incomingFolded.clear();
    m_order.clear();
    // Later reloads keep the current table on screen until the new list replaces it; only the
    // first read shows the loader.
    if (!m_loaded) {
        m_stack->setCurrentIndex(0);
    }
    readNextSlice(generation);
}

void ProductsTab::readNextSlice(quint64 generation) {
    if (generation != m_generation) {
        return; // a newer read took over
    }
    const std::optional<QList<Product>> read =
        hooks::readProductSlice(m_services, m_showInactive->isChecked(), m_afterRow, SliceSize);
    // A failed slice leaves the records read so far unshown; the next reload clears them.
    if (!read) {
        notify::error(text("loadError", "Erreur de chargement"));
        m_loading = false;
        return;
    }
    const QList<Product>& slice = *read;
    // Each slice is merged into the name order as it arrives, so the last event only moves
    // records into place.
    const int start = int(m_incoming.size());
    for (const Product& product : std::as_const(slice)) {
        m_incomingFolded.append(ui::RecordListModel::fold(product.name + QChar(0x1f) +
                                                          product.sku.value_or(QString())));
    }
    m_incoming.append(slice);
    // The new records' positions in m_incoming: with 500 already held, they are 500 to 999.
    QList<int> arrived(slice.size());
    std::iota(arrived.begin(), arrived.end(), start);
    auto byName = [this](int a, int b) {
        // The engine's order: text compared code unit by code unit.
        return QString::compare(m_incoming.at(a).name, m_incoming.at(b).name) < 0;
    };
    // Sorted the same way as m_order so std::merge can combine them. On equal names std::merge
    // takes from m_order first, so earlier slices come first. Example: m_order [0,1] holds Apple
    // and Pear, and a slice brings 2 Banana and 3 Apple. The slice sorts to [3,2] and merges to
    // [0,3,2,1].
    std::stable_sort(arrived.begin(), arrived.end(), byName);
    QList<int> merged;
    merged.reserve(m_order.size() + arrived.size());
    std::merge(m_order.begin(), m_order.end(), arrived.begin(), arrived.end(),
               std::back_inserter(merged), byName);
    m_order = std::move(merged);
    // A short slice, an empty one included, ends the read. 1 200 products take slices of 500, 500
    // and 200; exactly 1 000 take a third, empty read.
    if (slice.size() == SliceSize) {
        // The rest on the next pass of the event loop, so the interface stays live.
        QTimer::singleShot(0, this, [this, generation] { readNextSlice(generation); });
        return;
    }
    showProducts();
}

void ProductsTab::showProducts() {
    QList<Product> products;
    QStringList folded;
    products.reserve(m_order.size());
    folded.reserve(m_order.size());
    // Moves each record out in name order. The moved-from entries are cleared just after.
    for (const int i : std::as_const(m_order)) {
        products.append(std::move(m_incoming[i]));
        folded.append(std::move(m_incomingFolded[i]));
    }
    m_incoming.clear();
    m_incomingFolded.clear();
    m_order.clear();
    // Empties the thumbnail cache, so pictures are fetched again for the new list rather than kept
    // from the previous read.
    m_thumbnails->clear();
    // The current search text and category filter apply to the new records at once.
    m_model->setRecords(std::move(products), std::move(folded), m_search->value(),
                        categoryPredicate());
    m_loaded = true;
    m_loading = false;
    showTableOrEmpty();
    emit loaded();
}

std::function<bool(const Product&)> ProductsTab::categoryPredicate() const {
    const QString category = m_categoryFilter->currentData().toString();
    // The all-categories entry carries an empty id and gets an empty function instead of a
    // predicate.
    if (category.isEmpty()) {
        return {};
    }
    return [category](const Product& p) { return p.categoryId == category; };
}

void ProductsTab::showTableOrEmpty() {
    // Until the first read has finished, the loader stays in front.
    if (m_loaded) {
        m_stack->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_table)
                                                          : m_empty);
    }
}

void ProductsTab::applyFilter() {
    m_model->setFilter(m_search->value(), categoryPredicate());
    showTableOrEmpty();
}

void ProductsTab::showCategories() {
    const QString selected = m_categoryFilter->currentData().toString();
    // Blocks the combo's signals while it is rebuilt, so clear and addItem do not run applyFilter
    // on a half-built list.
    const QSignalBlocker blocker(m_categoryFilter);
    m_categoryFilter->clear();
    m_categoryFilter->addItem(text("allCategories", "Toutes catégories"), QString());
    QList<CategoryChips::Chip> chips;
    for (const ProductCategory& category : std::as_const(m_categories)) {
        m_categoryFilter->addItem(category.name, category.id);
        chips.append({category.id, category.name});
    }
    // Keeps the previous selection by id. If that category is gone, findData gives -1 and the
    // selection falls back to all categories. The table follows when showProducts applies
    // categoryPredicate.
    m_categoryFilter->setCurrentIndex(std::max(0, m_categoryFilter->findData(selected)));
    m_chips->setChips(chips);
}

void ProductsTab::editProduct(int row) {
    m_productForm->openFor(m_model->record(row), m_categories);
}

void ProductsTab::deleteProduct(int row) {
    // Takes the id now rather than keeping the row, so the confirmation acts on the same product
    // even if the table is refiltered or reloaded before the answer.
    const QString id = m_model->record(row).id;
    ui::dialogs::confirm(this, text("confirmDelete", "Confirmer la suppression ?"), this,
                         [this, id](bool yes) {
                             if (!yes) {
                                 return;
                             }
                             // On success the lists are read again. On failure the message is
                             // logged, an error notice shows and the list stays unchanged.
                             whenFinished(
                                 this, hooks::useDeleteProduct(m_services, id),
                                 [this] {
                                     notify::success(text("productDeleted", "Produit supprimé"));
                                     reload();
                                 },
                                 [](const QString& message) {
                                     qWarning("Error deleting product: %s", qPrintable(message));
                                     notify::error(text("deleteError", "Erreur de suppression"));
                                 });
                         });
}

void ProductsTab::editCategory(const QString& id) {
    // An id not among the categories read opens nothing.
    for (const ProductCategory& category : std::as_const(m_categories)) {
        if (category.id == id) {
            m_categoryForm->openFor(CategoryFormModal::Category{
                category.id, category.name, category.description.value_or(QString())});
            return;
        }
    }
}

void ProductsTab::deleteCategory(const QString& id) {
    // Same flow as deleteProduct, for a category. Success reloads both the categories and the
    // products.
    ui::dialogs::confirm(this, text("confirmDeleteCategory", "Supprimer cette catégorie ?"), this,
                         [this, id](bool yes) {
                             if (!yes) {
                                 return;
                             }
                             whenFinished(
                                 this, hooks::useDeleteProductCategory(m_services, id),
                                 [this] {
                                     notify::success(
                                         text("categoryDeleted", "Catégorie supprimée"));
                                     reload();
                                 },
                                 [](const QString& message) {
                                     qWarning("Error deleting category: %s", qPrintable(message));
                                     notify::error(text("deleteError", "Erreur de suppression"));
                                 });
                         });
}

} // namespace kelvaro::pages::catalog
