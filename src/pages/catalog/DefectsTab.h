/*
 * Declares the defects tab, whose model is a RecordTableModel of Defect records. Its accessors
 * hand out the model, the table and both forms, and loaded is emitted after each successful
 * reload.
 */
#pragma once

#include "hooks/Services.h"
#include "pages/catalog/RecordTableModel.h"
#include "records/Defect.h"
#include "records/DefectCategory.h"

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
class DefectFormModal;

// Defects (the repair services with their prices and durations) and defect categories.
class DefectsTab : public QWidget {
    Q_OBJECT
public:
    using Model = RecordTableModel<Defect>;

    explicit DefectsTab(const Services& services, QWidget* parent = nullptr);

    void reload();
    // False until the first reload succeeds.
    bool isLoaded() const { return m_loaded; }
    Model* model() const { return m_model; }
    CatalogTable* table() const { return m_table; }
    DefectFormModal* defectForm() const { return m_defectForm; }
    CategoryFormModal* categoryForm() const { return m_categoryForm; }

signals:
    void loaded();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslateUi();
    void applyFilter();
    void deleteDefect(int row);
    void deleteCategory(const QString& id);

    Services m_services;
    // Read once at construction; the add buttons, chip editing and row actions all follow it.
    bool m_canManage;
    bool m_loaded = false;
    // Categories from the last successful reload, used to fill the defect form's combo and to find
    // a chip's category for editing.
    QList<DefectCategory> m_categories;
    QPushButton* m_addDefect;
    QPushButton* m_addCategory;
    QCheckBox* m_showInactive;
    ui::SearchInput* m_search;
    QComboBox* m_categoryFilter;
    CategoryChips* m_chips;
    QStackedWidget* m_stack;
    CatalogTable* m_table;
    ui::EmptyState* m_empty;
    Model* m_model;
    DefectFormModal* m_defectForm;
    CategoryFormModal* m_categoryForm;
};

} // namespace kelvaro::pages::catalog
