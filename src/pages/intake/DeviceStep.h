#pragma once

#include "hooks/Services.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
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
} // namespace ui
} // namespace kelvaro

namespace kelvaro::pages::intake {

class RecordListView;

// Step 2: the devices the customer leaves, each with its type, brand, model, serial number and
// password; new models can be added to the catalogue on the spot, and a device can always be
// typed in, with or without a brand. An empty brand list says how to fill it.
class DeviceStep : public QWidget {
    Q_OBJECT
public:
    DeviceStep(const Services& services, RepairStore& store, QWidget* parent = nullptr);

    // At least one device entry has its model.
    static bool isDone(const RepairStore& store);

    ui::Modal* newModelModal() const { return m_modelModal; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslateUi();
    void sync();
    void syncTabs();
    void syncSummary();
    void queryBrands(const QString& type);
    void queryModels(const QString& type, const QString& brand);
    void showBrands();
    void showModels();
    void openNewModel(bool brandFirst = false);
    void createModel();
    void loadStarterCatalogue();
    void syncEmptyHints();

    Services m_services;
    RepairStore& m_store;
    QPointer<hooks::QueryObserver> m_brandsQuery;
    QPointer<hooks::QueryObserver> m_modelsQuery;
    std::optional<QString> m_queriedType;
    std::optional<std::pair<QString, QString>> m_queriedModels;
    bool m_creatingModel = false;
    bool m_loadingStarter = false;

    QLabel* m_title;
    QPushButton* m_addDevice;
    QTabBar* m_tabs;
    QLabel* m_typeLabel;
    QList<QPushButton*> m_typeButtons;
    QWidget* m_brandArea;
    QLabel* m_brandLabel;
    QPushButton* m_typeDevice;
    RecordListView* m_brands;
    QWidget* m_noBrands;
    QLabel* m_noBrandsText;
    QPushButton* m_loadStarter;
    QPushButton* m_addBrand;
    QWidget* m_modelArea;
    QLabel* m_modelLabel;
    RecordListView* m_models;
    QLabel* m_noModels;
    QPushButton* m_addModel;
    QWidget* m_detailsArea;
    QLabel* m_serialLabel;
    QLineEdit* m_serial;
    QLabel* m_passwordLabel;
    QLineEdit* m_password;
    ui::Card* m_summary;
    QVBoxLayout* m_summaryRows;

    ui::Modal* m_modelModal;
    QLabel* m_modelBrandLabel;
    QLineEdit* m_modelBrand;
    QLabel* m_modelNameLabel;
    QLineEdit* m_modelName;
    QLabel* m_modelTypeLabel;
    QComboBox* m_modelType;
    QPushButton* m_createModel;
};

} // namespace kelvaro::pages::intake
