/*
 * Declares the devices tab, which keeps the brand list from its last successful read, the table
 * model of device models, and the brand and model forms it opens. The accessors expose the model,
 * table and forms to callers, and loaded() tells them when a reload has finished.
 */
#pragma once

#include "hooks/Services.h"
#include "pages/catalog/RecordTableModel.h"
#include "records/DeviceBrand.h"
#include "records/DeviceModel.h"

#include <QWidget>

class QComboBox;
class QPushButton;
class QStackedWidget;

namespace kelvaro::ui {
class EmptyState;
class SearchInput;
} // namespace kelvaro::ui

namespace kelvaro::pages::catalog {

class BrandFormModal;
class CatalogTable;
class CategoryChips;
class ModelFormModal;

// Device brands (as chips with their model counts) and models of the local catalogue.
class DevicesTab : public QWidget {
    Q_OBJECT
public:
    using Model = RecordTableModel<DeviceModel>;

    // Services are copied into the widget. Management rights are decided once, from them, during
    // construction.
    explicit DevicesTab(const Services& services, QWidget* parent = nullptr);

    // Public so callers can force a re-read. It emits loaded() only when both reads succeed.
    void reload();
    // True after the first successful reload, and stays false while reads fail.
    bool isLoaded() const { return m_loaded; }
    Model* model() const { return m_model; }
    CatalogTable* table() const { return m_table; }
    BrandFormModal* brandForm() const { return m_brandForm; }
    ModelFormModal* modelForm() const { return m_modelForm; }

signals:
    // Emitted at the end of each successful reload, after the filter has been applied.
    void loaded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void applyFilter();
    void showBrands();
    void deleteBrand(const QString& id);
    void deleteModel(int row);

    Services m_services;
    bool m_canManage;
    bool m_loaded = false;
    // Brands from the last successful read. They feed the brand filter, the chips and the model
    // form's brand list.
    QList<DeviceBrand> m_brands;
    QPushButton* m_addModel;
    QPushButton* m_addBrand;
    ui::SearchInput* m_search;
    QComboBox* m_brandFilter;
    CategoryChips* m_chips;
    QStackedWidget* m_stack;
    CatalogTable* m_table;
    ui::EmptyState* m_empty;
    Model* m_model;
    BrandFormModal* m_brandForm;
    ModelFormModal* m_modelForm;
};

} // namespace kelvaro::pages::catalog
