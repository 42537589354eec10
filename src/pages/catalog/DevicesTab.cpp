/*
 * Shows the local catalogue's device brands as chips with model counts, and its device models in a
 * table that can be searched and filtered by brand, with forms to add, edit and delete both. The
 * constructor builds the widgets and column definitions once. The first showEvent calls reload(),
 * which reads brands and then models, rebuilds the brand filter and chips, and hands the models to
 * the table model. applyFilter() combines the search text with the chosen brand and switches the
 * stack between the table and the empty state. Deletes pass through a confirm dialog and an
 * asynchronous call, and each successful save or delete calls reload() again.
 */
#include "pages/catalog/DevicesTab.h"

#include "components/ui/Dialogs.h"
#include "components/ui/EmptyState.h"
#include "components/ui/PageLoader.h"
#include "components/ui/SearchInput.h"
#include "components/ui/Style.h"
#include "components/ui/Symbols.h"
#include "components/ui/Theme.h"
#include "hooks/useLocalCatalogue.h"
#include "i18n/I18n.h"
#include "pages/catalog/BrandFormModal.h"
#include "pages/catalog/CatalogAccess.h"
#include "pages/catalog/CatalogForms.h"
#include "pages/catalog/CatalogTable.h"
#include "pages/catalog/CategoryChips.h"
#include "pages/catalog/ModelFormModal.h"
#include "pages/common/DeviceTypeSymbol.h"
#include "store/Notices.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelvaro::pages::catalog {

namespace {

// Column indices in the order the setColumns list below defines them. ActionsColumn must stay the
// position of the fourth entry, because setActionsColumn, the resize mode and the column widths
// all use these values.
enum Column { ModelColumn, BrandColumn, TypeColumn, ActionsColumn };

// Looks up the key "devices.types.<type>" and passes the raw type as the default text, so a type
// with no entry is shown as its stored string.
QString typeText(const QString& type) {
    return i18n().t(QStringLiteral("devices.types.") + type, type);
}

} // namespace

// Builds the controls row, the filters row, the chips and a stack whose pages are, in order, a
// loader, the table and the empty state. The translated texts are set only at the end, by
// retranslateUi(), once every widget it touches exists.
DevicesTab::DevicesTab(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_canManage(canManageCatalog(services)) {
    setObjectName(QStringLiteral("devicesTab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(12);

    auto* controls = new QHBoxLayout;
    m_addModel = new QPushButton(this);
    m_addModel->setObjectName(QStringLiteral("addModelButton"));
    ui::setButtonKind(m_addModel, ui::ButtonKind::Primary);
    m_addBrand = new QPushButton(this);
    m_addBrand->setObjectName(QStringLiteral("addBrandButton"));
    m_addBrand->setIcon(ui::symbols::icon(QStringLiteral("tag"), ui::theme::Text, 16));
    controls->addWidget(m_addModel);
    controls->addWidget(m_addBrand);
    controls->addStretch(1);
    layout->addLayout(controls);
    // Hidden, not just disabled, when the user cannot manage. reload() separately disables Add
    // model while no brand exists.
    m_addModel->setVisible(m_canManage);
    m_addBrand->setVisible(m_canManage);

    auto* filters = new QHBoxLayout;
    m_search = new ui::SearchInput(this);
    m_search->setObjectName(QStringLiteral("modelSearch"));
    m_brandFilter = new QComboBox(this);
    m_brandFilter->setObjectName(QStringLiteral("modelBrandFilter"));
    m_brandFilter->setMinimumWidth(220);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_brandFilter);
    layout->addLayout(filters);

    m_chips = new CategoryChips(this);
    m_chips->setObjectName(QStringLiteral("brandChips"));
    m_chips->setEditable(m_canManage);
    layout->addWidget(m_chips);

    m_stack = new QStackedWidget(this);
    // Page 0, so QStackedWidget shows the loader until the first successful reload lets
    // applyFilter() switch pages.
    m_stack->addWidget(new ui::PageLoader(m_stack));
    m_table = new CatalogTable(m_stack);
    m_table->setObjectName(QStringLiteral("modelTable"));
    m_model = new Model(m_table);
    // Search runs over the name and brand together, joined by one non-printing character. A model
    // with no brand contributes only its name.
    m_model->setSearchText([](const DeviceModel& m) -> QString {
        return m.name + QChar(0x1f) + m.brandName.value_or(QString());
    });
    // Each column pairs a header lambda with a cell lambda. The cell lambda returns an empty
    // QVariant for any role it does not handle, and the header is computed rather than stored so
    // it can follow the current language.
    m_model->setColumns({
        {[] { return text("model", "Modèle"); },
         [](const DeviceModel& m, int role) -> QVariant {
             if (role == Qt::DisplayRole) {
                 return m.name;
             }
             // The model column also carries an icon chosen from the device type, drawn in the
             // muted theme colour.
             return role == Qt::DecorationRole
                        ? QVariant(
                              ui::symbols::icon(deviceTypeSymbol(m.deviceType), ui::theme::Muted))
                        : QVariant();
         }},
        {[] { return text("brand", "Marque"); },
         [](const DeviceModel& m, int role) -> QVariant {
             // Models without a brand show "-" rather than an empty cell.
             return role == Qt::DisplayRole ? QVariant(m.brandName.value_or(QStringLiteral("-")))
                                            : QVariant();
         }},
        {[] { return text("type", "Type"); },
         [](const DeviceModel& m, int role) -> QVariant {
             return role == Qt::DisplayRole ? QVariant(typeText(m.deviceType)) : QVariant();
         }},
        {[] { return i18n().t(QStringLiteral("common.actions")); },
         [](const DeviceModel&, int role) -> QVariant {
             return role == Qt::AccessibleTextRole
                        ? QVariant(i18n().t(QStringLiteral("common.edit")) + QStringLiteral(", ") +
                                   i18n().t(QStringLiteral("common.delete")))
                        : QVariant();
         }},
    });
    m_table->setModel(m_model);
    m_table->setActionsColumn(ActionsColumn);
    // When the user cannot manage, the actions column is kept but its actions are turned off.
    m_table->setActionsEnabled(m_canManage);
    // The model name takes the remaining width, and brand and type stay at a fixed 200 pixels
    // each.
    m_table->horizontalHeader()->setSectionResizeMode(ModelColumn, QHeaderView::Stretch);
    m_table->setColumnWidth(BrandColumn, 200);
    m_table->setColumnWidth(TypeColumn, 200);
    m_stack->addWidget(m_table);
    m_empty = new ui::EmptyState(ui::symbols::Symbol::Inbox, m_stack);
    m_stack->addWidget(m_empty);
    layout->addWidget(m_stack, 1);

    m_brandForm = new BrandFormModal(m_services, this);
    m_modelForm = new ModelFormModal(m_services, this);

    connect(m_addModel, &QPushButton::clicked, this, [this] {
        // A new model is preselected under the first brand, or under no brand when the list is
        // empty.
        m_modelForm->openFor(std::nullopt, m_brands,
                             m_brands.isEmpty() ? QString() : m_brands.first().id);
    });
    connect(m_addBrand, &QPushButton::clicked, this,
            [this] { m_brandForm->openFor(std::nullopt); });
    connect(m_search, &ui::SearchInput::valueChanged, this, &DevicesTab::applyFilter);
    connect(m_brandFilter, &QComboBox::currentIndexChanged, this, &DevicesTab::applyFilter);
    connect(m_chips, &CategoryChips::editRequested, this, [this](const QString& id) {
        // Finds the brand by id among the brands from the last reload and opens the brand form
        // with that record.
        for (const DeviceBrand& brand : std::as_const(m_brands)) {
            if (brand.id == id) {
                m_brandForm->openFor(brand);
            }
        }
    });
    connect(m_chips, &CategoryChips::deleteRequested, this, &DevicesTab::deleteBrand);
    // Editing passes the row's record and the current brand list, so the form's brand combo
    // matches what the chips show.
    connect(m_table, &CatalogTable::editRequested, this,
            [this](int row) { m_modelForm->openFor(m_model->record(row), m_brands); });
    connect(m_table, &CatalogTable::deleteRequested, this, &DevicesTab::deleteModel);
    // Either form's successful save re-reads everything, so chip counts, the brand filter and the
    // table stay consistent with the store.
    connect(m_brandForm, &FormModal::saved, this, &DevicesTab::reload);
    connect(m_modelForm, &FormModal::saved, this, &DevicesTab::reload);
    retranslateUi();
}

// Loads lazily on first show. m_loaded is set only by a successful reload, so after a failed read
// the next show tries again.
void DevicesTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_loaded) {
        reload();
    }
}

// Retranslates before passing the event on to the base class.
void DevicesTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

// Re-applies every visible string. Item 0 of the brand filter is the "all brands" entry added by
// reload(); only its text is replaced, so its empty data, which means no brand filter, stays.
void DevicesTab::retranslateUi() {
    m_addModel->setText(text("addModel", "Ajouter modèle"));
    m_addModel->setAccessibleName(m_addModel->text());
    m_addBrand->setText(text("addBrand", "Marque"));
    m_addBrand->setAccessibleName(m_addBrand->text());
    m_search->setPlaceholder(text("searchDevices", "Rechercher..."));
    m_brandFilter->setAccessibleName(text("brand", "Marque"));
    if (m_brandFilter->count() > 0) {
        m_brandFilter->setItemText(0, text("allBrands", "Toutes marques"));
    }
    m_table->setAccessibleName(text("devices", "Appareils"));
    // With no brands at all, the empty state asks the user to add a brand first, because a model
    // cannot be created without one.
    m_empty->setTitle(m_brands.isEmpty() ? text("addBrandFirst", "Ajoutez une marque d'abord")
                                         : text("noModels", "Aucun modèle"));
    // Refreshes the cells so the header and type texts are produced again in the new language.
    m_model->refreshCells();
}

// Reads brands first and reads models only if that succeeded. If either read fails, an error is
// shown and the previous brands, records and m_loaded stay as they were.
void DevicesTab::reload() {
    const std::optional<QList<DeviceBrand>> brands = hooks::readLocalBrands(m_services);
    std::optional<QList<DeviceModel>> read;
    if (brands) {
        read = hooks::readLocalModels(m_services);
    }
    if (!read) {
        notify::error(text("loadError", "Erreur de chargement"));
        return;
    }
    m_brands = *brands;
    QList<DeviceModel> models = std::move(*read);
    // Models per brand id. For example, two models under brand A and none under B give chips "A
    // (2)" and "B (0)", since counts.value() returns 0 for a missing key.
    QHash<QString, int> counts;
    for (const DeviceModel& model : std::as_const(models)) {
        ++counts[model.brandId];
    }
    // Remembers the chosen brand by id, so the selection survives the rebuild below.
    const QString selected = m_brandFilter->currentData().toString();
    {
        // Blocks currentIndexChanged while the combo is cleared and refilled, so applyFilter()
        // does not run many times against the old records. It runs once at the end instead.
        const QSignalBlocker blocker(m_brandFilter);
        m_brandFilter->clear();
        m_brandFilter->addItem(text("allBrands", "Toutes marques"), QString());
        QList<CategoryChips::Chip> chips;
        for (const DeviceBrand& brand : std::as_const(m_brands)) {
            m_brandFilter->addItem(brand.name, brand.id);
            chips.append({brand.id, brand.name + QStringLiteral(" (") +
                                        QString::number(counts.value(brand.id)) +
                                        QLatin1Char(')')});
        }
        // If the remembered brand no longer exists, findData returns -1 and max() falls back to
        // index 0, "all brands".
        m_brandFilter->setCurrentIndex(std::max(0, m_brandFilter->findData(selected)));
        m_chips->setChips(chips);
    }
    // A model needs a brand, so Add model stays disabled until at least one brand exists.
    m_addModel->setEnabled(!m_brands.isEmpty());
    // m_loaded is set only after the records are in place, and applyFilter() runs after it,
    // because applyFilter() switches the stack only once loaded.
    m_model->setRecords(std::move(models));
    m_loaded = true;
    // Runs after m_brands is replaced, so the empty-state title reflects whether brands now exist.
    retranslateUi();
    applyFilter();
    emit loaded();
}

// The empty id of "all brands" leaves the predicate as an empty std::function, so only the search
// text filters.
void DevicesTab::applyFilter() {
    const QString brand = m_brandFilter->currentData().toString();
    std::function<bool(const DeviceModel&)> predicate;
    if (!brand.isEmpty()) {
        predicate = [brand](const DeviceModel& m) { return m.brandId == brand; };
    }
    m_model->setFilter(m_search->value(), predicate);
    // Before the first load, the stack stays on the loader even if filtering is triggered.
    if (m_loaded) {
        // The cast gives both branches of the conditional one pointer type.
        m_stack->setCurrentWidget(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_table)
                                                          : m_empty);
    }
}

// Refuses to delete a brand while any record held by the table model has that brand id, and shows
// an error without asking for confirmation.
void DevicesTab::deleteBrand(const QString& id) {
    for (const DeviceModel& model : m_model->records()) {
        if (model.brandId == id) {
            notify::error(text("brandHasModels", "Cette marque a des modèles associés"));
            return;
        }
    }
    // Confirmation is asynchronous. The callback receives the answer and does nothing on "no".
    ui::dialogs::confirm(this, text("confirmDelete", "Confirmer la suppression ?"), this,
                         [this, id](bool yes) {
                             if (!yes) {
                                 return;
                             }
                             // The delete is asynchronous and tied to this widget. On success the
                             // tab reloads; on failure the message is logged and a generic error
                             // is shown.
                             whenFinished(
                                 this, hooks::useDeleteLocalBrand(m_services, id),
                                 [this] {
                                     notify::success(text("brandDeleted", "Marque supprimée"));
                                     reload();
                                 },
                                 [](const QString& message) {
                                     qWarning("Error deleting brand: %s", qPrintable(message));
                                     notify::error(text("deleteError", "Erreur de suppression"));
                                 });
                         });
}

void DevicesTab::deleteModel(int row) {
    // The id is taken before the dialog opens, so the model deleted is the one the row held when
    // the action was chosen.
    const QString id = m_model->record(row).id;
    ui::dialogs::confirm(this, text("confirmDelete", "Confirmer la suppression ?"), this,
                         [this, id](bool yes) {
                             if (!yes) {
                                 return;
                             }
                             whenFinished(
                                 this, hooks::useDeleteLocalModel(m_services, id),
                                 [this] {
                                     notify::success(text("modelDeleted", "Modèle supprimé"));
                                     reload();
                                 },
                                 [](const QString& message) {
                                     qWarning("Error deleting model: %s", qPrintable(message));
                                     notify::error(text("deleteError", "Erreur de suppression"));
                                 });
                         });
}

} // namespace kelvaro::pages::catalog
