/*
 * Builds the defects tab: add buttons, an inactive toggle, a search box with a category filter,
 * category chips, and a stack that shows a loader, the defect table or an empty state. reload
 * reads categories and then defects, and refills the filter, chips and model. applyFilter then
 * narrows the model and picks the table or the empty state. The forms, chips and table actions all
 * lead back to reload after a save or delete, and the first reload happens when the tab is first
 * shown.
 */
#include "pages/catalog/DefectsTab.h"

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
#include "pages/catalog/DefectFormModal.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages::catalog {

namespace {

// Column indexes; their order must match the order of the columns passed to setColumns below.
enum Column { DefectColumn, CategoryColumn, TimeColumn, PriceColumn, ActionsColumn };

// Every column reports an inactive defect as dimmed and returns nothing for roles it does not
// handle.
QVariant dimmed(const Defect& d, int role) {
    return role == DimmedRole ? QVariant(!d.isActive) : QVariant();
}

} // namespace

DefectsTab::DefectsTab(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_canManage(canManageCatalog(services)) {
    setObjectName(QStringLiteral("defectsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    auto* controls = new QHBoxLayout;
    m_addDefect = new QPushButton(this);
    m_addDefect->setObjectName(QStringLiteral("addDefectButton"));
    ui::setButtonKind(m_addDefect, ui::ButtonKind::Primary);
    m_addCategory = new QPushButton(this);
    m_addCategory->setObjectName(QStringLiteral("addDefectCategoryButton"));
    m_addCategory->setIcon(ui::symbols::icon(QStringLiteral("tag"), ui::theme::Text, 16));
    m_showInactive = new QCheckBox(this);
    m_showInactive->setObjectName(QStringLiteral("showInactiveDefects"));
    controls->addWidget(m_addDefect);
    controls->addWidget(m_addCategory);
    controls->addStretch(1);
    controls->addWidget(m_showInactive);
    layout->addLayout(controls);
    // Without manage rights the add buttons are hidden; further down, chip editing and the row
    // actions are turned off as well.
    m_addDefect->setVisible(m_canManage);
    m_addCategory->setVisible(m_canManage);

    auto* filters = new QHBoxLayout;
    m_search = new ui::SearchInput(this);
    m_search->setObjectName(QStringLiteral("defectSearch"));
    m_categoryFilter = new QComboBox(this);
    m_categoryFilter->setObjectName(QStringLiteral("defectCategoryFilter"));
    m_categoryFilter->setMinimumWidth(220);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_categoryFilter);
    layout->addLayout(filters);

    m_chips = new CategoryChips(this);
    m_chips->setObjectName(QStringLiteral("defectCategoryChips"));
    m_chips->setEditable(m_canManage);
    layout->addWidget(m_chips);

    m_stack = new QStackedWidget(this);
    // The loader is added first, so the stack shows it until applyFilter runs after the first
    // load.
    m_stack->addWidget(new ui::PageLoader(m_stack));
    m_table = new CatalogTable(m_stack);
    m_table->setObjectName(QStringLiteral("defectTable"));
    m_model = new Model(m_table);
    // Search covers both the name and the description, joined by a control character rather than a
    // space.
    m_model->setSearchText([](const Defect& d) -> QString {
        return d.name + QChar(0x1f) + d.description.value_or(QString());
    });
    // Each column is a header-text lambda plus a cell lambda that takes the defect and a role;
    // roles a column does not handle fall through to dimmed.
    m_model->setColumns({
        {[] { return text("defect", "Panne"); },
         [](const Defect& d, int role) -> QVariant {
             switch (role) {
             case Qt::DisplayRole:
                 return d.name;
             case SecondaryTextRole:
                 return d.description.value_or(QString());
             case Qt::AccessibleTextRole:
                 // For a name A with description B, readers hear "A, B"; a defect without a
                 // description gives the name alone.
                 return d.description ? d.name + QStringLiteral(", ") + *d.description : d.name;
             }
             return dimmed(d, role);
         }},
        {[] { return text("category", "Catégorie"); },
         [](const Defect& d, int role) -> QVariant {
             // A defect with no category shows "-".
             return role == Qt::DisplayRole ? QVariant(d.categoryName.value_or(QStringLiteral("-")))
                                            : dimmed(d, role);
         }},
        {[] { return text("timeColumn", "Durée"); },
         [](const Defect& d, int role) -> QVariant {
             return role == Qt::DisplayRole ? QVariant(duration(d.estimatedTime)) : dimmed(d, role);
         }},
        {[] { return text("priceColumn", "Prix"); },
         [](const Defect& d, int role) -> QVariant {
             if (role == Qt::DisplayRole) {
                 // A price of zero or less shows "-" instead of a formatted amount.
                 return d.defaultPrice > 0 ? money::format(d.defaultPrice) : QStringLiteral("-");
             }
             return dimmed(d, role);
         }},
        {[] { return i18n().t(QStringLiteral("common.actions")); },
         [](const Defect&, int role) -> QVariant {
             // The actions cell has no display text because CatalogTable draws the buttons in it;
             // only screen readers get the two action names.
             return role == Qt::AccessibleTextRole
                        ? QVariant(i18n().t(QStringLiteral("common.edit")) + QStringLiteral(", ") +
                                   i18n().t(QStringLiteral("common.delete")))
                        : QVariant();
         }},
    });
    m_table->setModel(m_model);
    m_table->setActionsColumn(ActionsColumn);
    // Turns the row actions off for users who cannot manage the catalogue.
    m_table->setActionsEnabled(m_canManage);
    // The defect column takes the leftover width; the other columns have fixed pixel widths.
    m_table->horizontalHeader()->setSectionResizeMode(DefectColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(CategoryColumn, 190);
    m_table->setColumnWidth(TimeColumn, 100);
    m_table->setColumnWidth(PriceColumn, 110);
    m_stack->addWidget(m_table);
    m_empty = new ui::EmptyState(ui::symbols::Symbol::Wrench, m_stack);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    m_defectForm = new DefectFormModal(m_services, this);
    m_categoryForm = new CategoryFormModal(m_services, CategoryFormModal::Kind::Defect, this);

    // Both forms open empty for a new record; the defect form gets the categories cached by the
    // last reload.
    connect(m_addDefect, &QPushButton::clicked, this,
            [this] { m_defectForm->openFor(std::nullopt, m_categories); });
    connect(m_addCategory, &QPushButton::clicked, this,
            [this] { m_categoryForm->openFor(std::nullopt); });
    // Toggling inactive must read the defects again, since the read hook takes the flag;
    // refiltering alone would not be enough.
    connect(m_showInactive, &QCheckBox::toggled, this, &DefectsTab::reload);
    connect(m_search, &ui::SearchInput::valueChanged, this, &DefectsTab::applyFilter);
    connect(m_categoryFilter, &QComboBox::currentIndexChanged, this, &DefectsTab::applyFilter);
    connect(m_chips, &CategoryChips::editRequested, this, [this](const QString& id) {
        // Edit opens the category form only if the id is still among the cached categories. Defect
        // categories carry no description, so an empty one is passed.
        for (const DefectCategory& category : std::as_const(m_categories)) {
            if (category.id == id) {
                m_categoryForm->openFor(
                    CategoryFormModal::Category{category.id, category.name, QString()});
            }
        }
    });
    connect(m_chips, &CategoryChips::deleteRequested, this, &DefectsTab::deleteCategory);
    connect(m_table, &CatalogTable::editRequested, this,
            [this](int row) { m_defectForm->openFor(m_model->record(row), m_categories); });
    connect(m_table, &CatalogTable::deleteRequested, this, &DefectsTab::deleteDefect);
    // After a save the whole tab reloads, so new or renamed categories also reach the filter and
    // the chips.
    connect(m_defectForm, &FormModal::saved, this, &DefectsTab::reload);
    connect(m_categoryForm, &FormModal::saved, this, &DefectsTab::reload);
    retranslateUi();
}

void DefectsTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Loads lazily on the first show only; later loads come from reload calls.
    if (!m_loaded) {
        reload();
    }
}

void DefectsTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void DefectsTab::retranslateUi() {
    m_addDefect->setText(text("addDefect", "Ajouter panne"));
    m_addDefect->setAccessibleName(m_addDefect->text());
    m_addCategory->setText(text("addCategory", "Catégorie"));
    m_addCategory->setAccessibleName(m_addCategory->text());
    m_showInactive->setText(text("showInactive", "Afficher inactifs"));
    m_showInactive->setAccessibleName(m_showInactive->text());
    m_search->setPlaceholder(text("searchDefects", "Rechercher..."));
    m_categoryFilter->setAccessibleName(text("category", "Catégorie"));
    if (m_categoryFilter->count() > 0) {
        m_categoryFilter->setItemText(0, text("allCategories", "Toutes catégories"));
    }
    m_table->setAccessibleName(text("defects", "Pannes"));
    m_empty->setTitle(text("noDefects", "Aucune panne"));
    // Header and cell text come from translated strings, so the model is asked to refresh its
    // cells.
    m_model->refreshCells();
}

void DefectsTab::reload() {
    // Defects are read only if the categories were read. If either read fails, an error is shown
    // and the previous data and m_loaded stay as they were.
    const std::optional<QList<DefectCategory>> categories = hooks::readDefectCategories(m_services);
    std::optional<QList<Defect>> defects;
    if (categories) {
        defects = hooks::readLocalDefects(m_services, m_showInactive->isChecked());
    }
    if (!defects) {
        notify::error(text("loadError", "Erreur de chargement"));
        return;
    }
    m_categories = *categories;
    // The chosen category is kept by id across the rebuild. If it was deleted, findData gives -1
    // and max falls back to item 0, all categories.
    const QString selected = m_categoryFilter->currentData().toString();
    {
        // Blocks currentIndexChanged while the combo is emptied and refilled, so applyFilter does
        // not run on a half-built list; it runs once further down.
        const QSignalBlocker blocker(m_categoryFilter);
        m_categoryFilter->clear();
        m_categoryFilter->addItem(text("allCategories", "Toutes catégories"), QString());
        QList<CategoryChips::Chip> chips;
        for (const DefectCategory& category : std::as_const(m_categories)) {
            m_categoryFilter->addItem(category.name, category.id);
            chips.append({category.id, category.name});
        }
        m_categoryFilter->setCurrentIndex(std::max(0, m_categoryFilter->findData(selected)));
        m_chips->setChips(chips);
    }
    // Records are set before m_loaded becomes true and applyFilter runs, so the stack switches
    // with the new rows already in place.
    m_model->setRecords(std::move(*defects));
    m_loaded = true;
    applyFilter();
    emit loaded();
}

void DefectsTab::applyFilter() {
    const QString category = m_categoryFilter->currentData().toString();
    std::function<bool(const Defect&)> predicate;
    // An empty id means all categories and leaves the predicate empty.
    if (!category.isEmpty()) {
        // This compares an optional with a value, so a defect with no category never matches a
        // chosen id.
        predicate = [category](const Defect& d) { return d.categoryId == category; };
    }
    m_model->setFilter(m_search->value(), predicate);
    // Before the first load the loader stays visible, even if the filter changes.
    if (m_loaded) {
        m_stack->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_table)
                                                          : m_empty);
    }
}

void DefectsTab::deleteDefect(int row) {
    // The id is taken now, because by the time the confirmation is answered the row may point to
    // another defect.
    const QString id = m_model->record(row).id;
    ui::dialogs::confirm(this, text("confirmDelete", "Confirmer la suppression ?"), this,
                         [this, id](bool yes) {
                             if (!yes) {
                                 return;
                             }
                             // On success the tab reloads; on failure the message goes to the log
                             // and the user sees a generic error.
                             whenFinished(
                                 this, hooks::useDeleteLocalDefect(m_services, id),
                                 [this] {
                                     notify::success(text("defectDeleted", "Panne supprimée"));
                                     reload();
                                 },
                                 [](const QString& message) {
                                     qWarning("Error deleting defect: %s", qPrintable(message));
                                     notify::error(text("deleteError", "Erreur de suppression"));
                                 });
                         });
}

void DefectsTab::deleteCategory(const QString& id) {
    ui::dialogs::confirm(this, text("confirmDeleteCategory", "Supprimer cette catégorie ?"), this,
                         [this, id](bool yes) {
                             if (!yes) {
                                 return;
                             }
                             // Same flow as deleting a defect; the reload refreshes the chips, the
                             // filter and the category names shown in the table.
                             whenFinished(
                                 this, hooks::useDeleteDefectCategory(m_services, id),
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
